#ifndef VX_NET_VXMEDIATOR_H
#define VX_NET_VXMEDIATOR_H

#include "core/VxString.h"
#include "farm/VxPropertyHash.h"
#include "job/VxPost.h"
#include "net/VxDaemon.h"

class VxConnection;
class VxMessage;

// The daemon with which a waiting client listens on a UDP port of its own for what the
// supervisor pushes when the awaited triggers fire: a post (vxtag::PushPost), a property
// hash (vxtag::PushSubscription) or a text (vxtag::PushText). It keeps the last post and
// property hash and gathers the texts; it never answers. Each tag takes only its own
// class of content (anyone can send a datagram, and a job list under the post's tag must
// not be taken for a post), and the gathered text is bounded by vxlimit::MediatorTextBytes.
//
// Never serialised: the coding operations do nothing.
class VxMediator : public VxDaemon {
public:
    VxMediator();
    ~VxMediator() override;

    int type() override;
    void eventhandler(int tag, VxMessage& message, VxConnection& connection) override;

    virtual void encode() {}
    virtual void decode() {}
    virtual VxString typeXML();
    virtual void encodeXML() {}
    virtual void decodeXML() {}

    const VxPost& post() const { return _post; }
    void post(const VxPost& post) { _post = post; }
    const VxPropertyHash& stats() const { return _stats; }
    const VxString& buffer() const { return _buffer; }

    // Each takes the message's content when it is of the tag's class, else nothing.
    void respondPost(VxMessage& message);
    void respondSubscription(VxMessage& message);
    void respondText(VxMessage& message);

    // The content class a tag takes: VxPost for PushPost, VxPropertyHash for
    // PushSubscription, VxStringList for PushText; 0 for any other tag.
    static int contentclass(int tag);

private:
    VxPost _post;
    VxPropertyHash _stats;
    VxString _buffer;
};

#endif
