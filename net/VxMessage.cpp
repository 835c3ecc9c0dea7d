#include "net/VxMessage.h"

#include <new>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"
#include "net/VxMessageFactory.h"

VxMessage::VxMessage() : _tag(0), _version(Version), _contenttype(0), _content(nullptr) {}

VxMessage::VxMessage(int tag) : VxMessage() { _tag = tag; }

VxMessage::VxMessage(const VxMessage& other) : VxMessage() { copy(other); }

VxMessage& VxMessage::operator=(const VxMessage& other) {
    copy(other);
    return *this;
}

VxMessage::~VxMessage() { clear(); }

int VxMessage::type() { return vxtype::VxMessage; }

VxString VxMessage::typeXML() { return VxString(vxxml::VxMessage); }

// The fields before the content and after it; the content sits between them.
const VxFieldTable& VxMessage::_head() {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxMessage::_tag>(1, "tag"),
        vxfield<&VxMessage::_user>(2, "user"),
        vxfield<&VxMessage::_domain>(5, "domain"),
        vxfield<&VxMessage::_macaddress>(6, "mac_address"),
        vxfield<&VxMessage::_contenttype>(4, "content_type"),
    };
    return table;
}

const VxFieldTable& VxMessage::_tail() {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxMessage::_version>(7, "version"),
        vxfield<&VxMessage::_vexodomain>(8, "vexo_domain"),
        vxfield<&VxMessage::_vexoregion>(9, "vexo_region"),
    };
    return table;
}

// Every field but the content, in order: the decoder reads them through it.
const VxFieldTable& VxMessage::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable(_head(), _tail());
    return table;
}

void VxMessage::encode() {
    _syncContentType();
    _head().encode(*this);
    if (_content != nullptr) store(3, *_content);
    _tail().encode(*this);
}

void VxMessage::decode() {
    if (fieldId() == 3) {
        restoreptr(3, &_content);
        return;
    }
    decodeField();
    _syncContentType();
}

void VxMessage::encodeXML() {
    _syncContentType();
    _head().encodeXML(*this);
    if (_content != nullptr) storeXML("content", *_content);
    _tail().encodeXML(*this);
}

void VxMessage::decodeXML() {
    VxPack::decodeXML();
    // Only into a content that is attached already: the XML form names no class.
    if (_content != nullptr) restoreXML("content", *_content);
    _syncContentType();
}

void VxMessage::restoreptr(short tag, VxPack** out) {
    if (_field_id != tag || _value_type != FieldPack) return;
    if (_length < 4) return _skiprest();
    const int classnumber = _rc_int32(_buffer);
    clear();
    VxPack* record = mapobj(classnumber);
    if (record == nullptr || record->type() != classnumber) {
        delete record;
        return _skiprest();
    }
    // Reads the length and the record's own fields, each only when its bytes are there;
    // a field it cannot take, the decode's budget passed or memory running out ends the
    // message's decode without the content.
    try {
        restore(tag, *record);
    } catch (const std::bad_alloc&) {
        _consumed = false;
    }
    if (!_consumed) {
        delete record;
        return _skiprest();
    }
    *out = record;
    _contenttype = classnumber;
}

int VxMessage::contenttype() const { return _content != nullptr ? _content->type() : _contenttype; }

void VxMessage::content(VxPack* record) {
    _content = record;
    _syncContentType();
}

VxMessage& VxMessage::release() {
    _content = nullptr;
    return *this;
}

void VxMessage::clear() {
    if (_content == nullptr) return;
    const int number = _content->type();
    if (vxfactory::registered(number)) {
        delete _content;
    } else {
        // Maybe a caller's own record lent to the message: not the message's to delete.
        vx_debug_line(true, "ERROR: possible memory leak in message module; content-type[", number, "]");
    }
    _content = nullptr;
}

void VxMessage::copy(const VxMessage& other) {
    if (&other == this) return;
    _tag = other._tag;
    _user = other._user;
    _domain = other._domain;
    _vexodomain = other._vexodomain;
    _vexoregion = other._vexoregion;
    _contenttype = other.contenttype();
    _macaddress = other._macaddress;
    _version = other._version;
    clear();
    if (other._content != nullptr) {
        _content = mapobj(_contenttype);
        vx_debug_line(true, "ERROR: using message copy");
    }
}

VxPack* VxMessage::mapobj(int classnumber) {
    VxPack* record = vxfactory::make(classnumber);
    if (record == nullptr && !vxfactory::registered(classnumber))
        vx_debug_line(true, "trying to decode unregistered class: ", classnumber);
    return record;
}
