// The ping family: the answering peer's address and what it says of itself.
#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxCall.h"
#include "api/VxCallRows.h"
#include "core/VxOldError.h"
#include "core/VxTypeCodes.h"
#include "net/VxIntro.h"

namespace {

// What an answer without content says: the peer is older than the introduction record.
// The supervisor's and the workers' older releases differ.
const char* const kOldSupervisor = " <3.0-8";
const char* const kOldPeer = " <3.0-22";

// One ping: out changes only when the peer answered with tag 1 and content the ping
// reads (none, an old-style record, an introduction).
int ping(VxCall& call, bool supervisor, bool withMac, VxString& out) {
    if (!call.talk() || !call.accepted()) return 0;
    const VxMessage& reply = call.reply();
    VxString text = reply.address().stringvalue();
    if (reply.content() == nullptr) {
        text += supervisor ? kOldSupervisor : kOldPeer;
    } else if (const VxOldError* old = VxCall::contentAs<VxOldError>(reply, vxtype::VxOldError)) {
        text += " ";
        text += old->value();
    } else if (const VxIntro* intro = VxCall::contentAs<VxIntro>(reply, vxtype::VxIntro)) {
        text += " ";
        if (withMac) {
            text += reply.macaddress().value();
            text += " ";
        }
        text += intro->value();
    } else {
        return 1;
    }
    out = text;
    return 1;
}

}  // namespace

int vxping(VxString& out, const VxString* host) {
    VxApiLock lock;
    VxCall call(vxrow::ping);
    call.override(host);
    return ping(call, true, true, out);
}

int vxworkerping(const VxString& host, VxString& out) {
    VxApiLock lock;
    VxCall call(vxrow::workerping);
    call.host(host);
    return ping(call, false, true, out);
}

int vxhostping(const VxString& host, int port, VxString& out) {
    VxApiLock lock;
    VxCall call(vxrow::hostping);
    call.host(host).port(port);
    return ping(call, false, false, out);
}
