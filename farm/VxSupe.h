#ifndef VX_FARM_VXSUPE_H
#define VX_FARM_VXSUPE_H

#include "core/VxAddress.h"
#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"
#include "job/VxState.h"

class VxFieldTable;

// One supervisor of the farm as the supervisor-information request describes it: host
// name, address, state, farm domain and region, id, flags, a total count and the time of
// its last synchronisation.
class VxSupe : public VxPack {
public:
    VxSupe() : _flags(0), _id(-1), _total(0) {}
    VxSupe(const VxSupe& other) : VxSupe() { copy(other); }
    VxSupe& operator=(const VxSupe& other) { return copy(other); }
    VxSupe& copy(const VxSupe& other);
    // Keeps every value: a supervisor's description is only ever replaced whole.
    void clear() {}

    const VxString& name() const { return _name; }
    void name(const VxString& name) { _name = name; }
    const VxString& domain() const { return _domain; }
    void domain(const VxString& domain) { _domain = domain; }
    const VxString& region() const { return _region; }
    void region(const VxString& region) { _region = region; }
    const VxState& state() const { return _state; }
    void state(const VxState& state) { _state = state; }
    const VxAddress& address() const { return _address; }
    void address(const VxAddress& address) { _address = address; }
    int flags() const { return _flags; }
    void flags(int flags) { _flags = flags; }
    int id() const { return _id; }
    void id(int id) { _id = id; }
    int total() const { return _total; }
    void total(int total) { _total = total; }
    const VxTime& lastsync() const { return _lastsync; }
    void lastsync(const VxTime& time) { _lastsync = time; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _name;
    VxString _domain;
    VxString _region;
    VxState _state;
    VxAddress _address;
    int _flags;
    int _id;
    int _total;
    VxTime _lastsync;
};

VX_CONTAINER(VxSupeList, VxList, VxSupe){};

#endif
