#ifndef VX_FARM_VXPASSWORD_H
#define VX_FARM_VXPASSWORD_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"

class VxFieldTable;

// One user's password as the supervisor stores it, with whether it has been verified and
// whether it is valid. Password records travel only inside the supervisor's
// synchronisation records.
//
// The password text is a secure string for the record's whole life: every buffer that
// held it is wiped when given back, whether it was set, copied or decoded.
class VxPassword : public VxPack {
public:
    VxPassword() : _verified(0), _valid(0) { _password.secure(1); }
    VxPassword(const VxPassword& other) : VxPack(), _verified(0), _valid(0) {
        _password.secure(1);
        copy(other);
    }
    VxPassword& operator=(const VxPassword& other) { return copy(other); }
    VxPassword& copy(const VxPassword& other);

    const VxString& user() const { return _user; }
    void user(const VxString& v) { _user = v; }
    const VxString& domain() const { return _domain; }
    void domain(const VxString& v) { _domain = v; }
    const VxString& password() const { return _password; }
    // Takes the bytes only: the text stays secure whatever v is.
    void password(const VxString& v) { _password.copy(v.value(), v.length()); }
    int verified() const { return _verified; }
    void verified(int v) { _verified = v; }
    int valid() const { return _valid; }
    void valid(int v) { _valid = v; }
    const VxTime& lastupdate() const { return _lastupdate; }
    void lastupdate(const VxTime& v) { _lastupdate = v; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _user;
    VxString _domain;
    VxString _password;
    int _verified;
    int _valid;
    VxTime _lastupdate;
};

// Password records in order.
VX_CONTAINER(VxPasswordList, VxList, VxPassword) {
public:
    VxPasswordList() = default;
};

#endif
