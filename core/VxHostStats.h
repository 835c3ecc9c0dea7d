#ifndef VX_CORE_VXHOSTSTATS_H
#define VX_CORE_VXHOSTSTATS_H

#include "core/VxMacAddress.h"
#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;

// One load sample of a host: its MAC address and load, memory and swap, each split into
// user and system share. Carried as message content and not interpreted here.
//
// Record, in this order in both forms: MAC address 1 (nested record, "mac_address"),
// then int32 fields 2 to 7: "user_load", "system_load", "user_memory",
// "system_memory", "user_swap", "system_swap".
class VxHostStats : public VxPack {
public:
    VxHostStats()
        : _user_load(0),
          _system_load(0),
          _user_memory(0),
          _system_memory(0),
          _user_swap(0),
          _system_swap(0) {}
    VxHostStats(const VxHostStats& other) : VxPack() { copy(other); }
    VxHostStats& operator=(const VxHostStats& other) {
        copy(other);
        return *this;
    }
    ~VxHostStats() override {}

    int type() override;
    VxString typeXML() override;
    void copy(const VxHostStats& other);

    const VxMacAddress& macaddress() const { return _macaddress; }
    void macaddress(const VxMacAddress& address) { _macaddress = address; }
    int user_load() const { return _user_load; }
    int user_load(int v) { return _user_load = v; }
    int system_load() const { return _system_load; }
    int system_load(int v) { return _system_load = v; }
    int user_memory() const { return _user_memory; }
    int user_memory(int v) { return _user_memory = v; }
    int system_memory() const { return _system_memory; }
    int system_memory(int v) { return _system_memory = v; }
    int user_swap() const { return _user_swap; }
    int user_swap(int v) { return _user_swap = v; }
    int system_swap() const { return _system_swap; }
    int system_swap(int v) { return _system_swap = v; }

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxMacAddress _macaddress;
    int _user_load;
    int _system_load;
    int _user_memory;
    int _system_memory;
    int _user_swap;
    int _system_swap;
};

#endif
