/*
 * Copies a post, describes its fields for packing and turns it into a callback.
 */
#include "job/VxPost.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxPost::~VxPost() {}

// The copy constructor and assignment both come through here, so a new field must be added to this
// list or copies lose it.
VxPost& VxPost::copy(const VxPost& other) {
    _port = other._port;
    _triggers = other._triggers;
    _address = other._address;
    _id = other._id;
    _pid = other._pid;
    return *this;
}

VxCallback VxPost::callback() const {
    VxCallback callback;
    callback.pid(_pid);
    callback.triggers(_triggers);
    callback.language(VxCallback::POST);
    VxString code = _address.stringvalue();
    code += ':';
    code += _port;
    callback.code(code);
    return callback;
}

int VxPost::type() { return vxtype::VxPost; }

VxString VxPost::typeXML() { return VxString(vxxml::VxPost); }

const VxFieldTable& VxPost::fieldTable() const {
    // The entries stand in the order they are written; sorting them by number would change the
    // record.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxPost::_pid>(2, "pid"),         vxfield<&VxPost::_id>(1, "id"),
        vxfield<&VxPost::_port>(4, "port"),       vxfield<&VxPost::_triggers>(5, "triggers"),
        vxfield<&VxPost::_address>(3, "address"),
    };
    return table;
}
