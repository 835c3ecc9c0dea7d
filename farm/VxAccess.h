#ifndef VX_FARM_VXACCESS_H
#define VX_FARM_VXACCESS_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"
#include "farm/VxGroupAccess.h"

class VxFieldTable;

// One user's rights on the farm: a farm-wide permission mask, the user's groups and the
// rights within each, and the filters of the user's sudo rights. The password is held in
// memory only: no record form carries it and copies leave it behind. It is a secure
// string for the record's whole life, so every buffer that held it is wiped when given back.
class VxAccess : public VxPack {
public:
    // The valid flag starts at 1, as a group grant's does; the records met in practice
    // come from the supervisor, which always sends the flag.
    VxAccess() : _access(0), _valid(1) { _password.secure(1); }
    VxAccess(const VxAccess&) = delete;
    VxAccess& operator=(const VxAccess& other) { return copy(other); }
    // Everything but the password; the group rights as copies of the other's.
    VxAccess& copy(const VxAccess& other);

    const VxString& name() const { return _name; }
    void name(const VxString& v) { _name = v; }
    const VxString& password() const { return _password; }
    // Takes the bytes only: the text stays secure whatever v is.
    void password(const VxString& v) { _password.copy(v.value(), v.length()); }
    const VxString& groups() const { return _groups; }
    void groups(const VxString& v) { _groups = v; }
    const VxString& sudojobfilter() const { return _sudojobfilter; }
    void sudojobfilter(const VxString& v) { _sudojobfilter = v; }
    const VxString& sudouserfilter() const { return _sudouserfilter; }
    void sudouserfilter(const VxString& v) { _sudouserfilter = v; }
    int access() const { return _access; }
    void access(int v) { _access = v; }
    int valid() const { return _valid; }
    void valid(int v) { _valid = v; }
    const VxTime& lastupdate() const { return _lastupdate; }
    void lastupdate(const VxTime& v) { _lastupdate = v; }
    VxGroupAccessList& groupaccess() { return _groupaccess; }
    const VxGroupAccessList& groupaccess() const { return _groupaccess; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _name;
    VxString _password;
    VxString _groups;
    VxString _sudojobfilter;
    VxString _sudouserfilter;
    int _access;
    int _valid;
    VxTime _lastupdate;
    VxGroupAccessList _groupaccess;
};

// Users' rights in order: the answer to the users request.
VX_CONTAINER(VxAccessList, VxList, VxAccess) {
public:
    VxAccessList() = default;
};

#endif
