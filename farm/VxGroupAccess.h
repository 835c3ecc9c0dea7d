#ifndef VX_FARM_VXGROUPACCESS_H
#define VX_FARM_VXGROUPACCESS_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"

class VxFieldTable;

// One user's rights within one group: a permission mask (bits of the permission flag
// table) and whether the grant is valid. Its text form is "mask:group", such as
// "12:lighting".
class VxGroupAccess : public VxPack {
public:
    VxGroupAccess() : _access(0), _valid(1) {}
    VxGroupAccess(const VxGroupAccess&) = delete;
    VxGroupAccess& operator=(const VxGroupAccess& other) { return copy(other); }
    VxGroupAccess& copy(const VxGroupAccess& other);

    const VxString& name() const { return _name; }
    void name(const VxString& v) { _name = v; }
    const VxString& user() const { return _user; }
    void user(const VxString& v) { _user = v; }
    int access() const { return _access; }
    void access(int v) { _access = v; }
    int valid() const { return _valid; }
    void valid(int v) { _valid = v; }
    const VxTime& lastupdate() const { return _lastupdate; }
    void lastupdate(const VxTime& v) { _lastupdate = v; }

    // The mask in decimal, ":" and the group name.
    VxString fullname() const;
    // Reads "mask:group": the text before the first ":" is read as an integer (leading
    // blanks and a sign allowed, clamped, 0 without digits) and becomes the mask; the
    // group name becomes everything after that ":", further colons included, and is
    // empty without one. User, valid flag and time stay.
    void fullname(const VxString& text);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _name;
    VxString _user;
    int _access;
    int _valid;
    VxTime _lastupdate;
};

// A user's group rights in order.
VX_CONTAINER(VxGroupAccessList, VxList, VxGroupAccess) {
public:
    VxGroupAccessList() = default;
};

#endif
