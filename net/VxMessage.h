#ifndef VX_NET_VXMESSAGE_H
#define VX_NET_VXMESSAGE_H

#include "core/VxAddress.h"
#include "core/VxBaseList.h"
#include "core/VxMacAddress.h"
#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;

// The unit of every conversation: one request goes out, at most one reply comes back. A
// message carries a tag (in a request the operation, in a reply the status), the
// sender's identity (login name, host domain, MAC address, farm domain, region), a
// protocol version and at most one content record of any class the factory knows.
//
// Record: binary fields tag 1, user 2, domain 5, MAC address 6 (nested), content type 4,
// the content 3 (a nested record of the content's own class, only when one is attached),
// version 7, farm domain 8, region 9, in that order; the XML form writes "tag", "user",
// "domain", "mac_address", "content_type", "content", "version", "vexo_domain",
// "vexo_region". The peer address is set by the receiver and never travels.
//
// Ownership: the message deletes its content when it is destroyed, cleared, replaced by
// a received content, or copied onto. content(record) attaches without deleting what was
// attached; content(nullptr) detaches and keeps the content type. A sender that lends a
// record detaches it before the message goes.
class VxMessage : public VxPack {
public:
    // Version of the messages this library builds.
    static const int Version = 530;

    VxMessage();
    explicit VxMessage(int tag);
    // A default message, then copy(other).
    VxMessage(const VxMessage& other);
    VxMessage& operator=(const VxMessage& other);
    ~VxMessage() override;

    int type() override;
    VxString typeXML() override;
    void encode() override;
    void decode() override;
    void encodeXML() override;
    void decodeXML() override;
    // Decodes the content field (id tag) into *out, making the record from the class
    // number the field carries. A class the factory does not make, or a length that does
    // not fit, ends the decode of the message: no content, later fields not read.
    virtual void restoreptr(short tag, VxPack** out);

    int tag() const { return _tag; }
    int tag(int tag) { return _tag = tag; }
    const VxAddress& address() const { return _address; }
    void address(const VxAddress& address) { _address = address; }
    const VxMacAddress& macaddress() const { return _macaddress; }
    void macaddress(const VxMacAddress& mac) { _macaddress = mac; }
    const VxString& user() const { return _user; }
    void user(const VxString& user) { _user = user; }
    const VxString& domain() const { return _domain; }
    void domain(const VxString& domain) { _domain = domain; }
    const VxString& vexodomain() const { return _vexodomain; }
    void vexodomain(const VxString& domain) { _vexodomain = domain; }
    const VxString& vexoregion() const { return _vexoregion; }
    void vexoregion(const VxString& region) { _vexoregion = region; }
    int version() const { return _version; }
    int version(int version) { return _version = version; }

    // The class number of the content as last attached, sent or received. A message with
    // a content always reports that content's own class, whatever a peer's field said,
    // so a caller that casts by it never casts to a class the record is not.
    int contenttype() const;
    VxPack* content() const { return _content; }
    void content(VxPack* record);
    // Detaches the content without deleting it.
    VxMessage& release();
    // Deletes the content (when its class is one the factory makes; any other is only
    // forgotten, and logged) and leaves the message without one.
    void clear();
    // Copies everything but the peer address; a content becomes a new empty record of the
    // same class (logged). Copying a message onto itself changes nothing.
    void copy(const VxMessage& other);

    // A new empty record of the class the number names, or null (logged).
    static VxPack* mapobj(int classnumber);

protected:
    const VxFieldTable& fieldTable() const override;

private:
    static const VxFieldTable& _head();
    static const VxFieldTable& _tail();
    // A content's own class is what the message reports.
    void _syncContentType() {
        if (_content != nullptr) _contenttype = _content->type();
    }

    int _tag;
    VxAddress _address;
    VxMacAddress _macaddress;
    VxString _user;
    VxString _domain;
    VxString _vexodomain;
    VxString _vexoregion;
    int _version;
    int _contenttype;
    VxPack* _content;
};

// The answers of a broadcast poll, owned by the list. Never serialised, so a plain list
// without a type code.
class VxMessageList : public VxBaseList<VxMessage> {};

#endif
