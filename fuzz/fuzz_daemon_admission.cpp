// A message received by a daemon, from memory: the first four bytes are the peer's
// address, the fifth chooses the client flags (bit 0: restrict_domain) and the connection
// (bit 1: UDP, else an unconnected TCP connection, whose answers fail), the rest are the
// bytes of the message. It goes through admission into a mediator whose handler records
// what it was given. Checked: the handler sees only admitted messages, never a blank MAC
// address (a blank one is made from the peer), the connection takes the message's
// version, and the mediator keeps only contents of the class each tag names and never
// gathers more text than its bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "core/VxAddress.h"
#include "core/VxDebug.h"
#include "core/VxLimits.h"
#include "core/VxMacAddress.h"
#include "core/VxString.h"
#include "core/VxTimeTesting.h"
#include "core/VxTypeCodes.h"
#include "net/VxConnection.h"
#include "net/VxDaemonTesting.h"
#include "net/VxMediator.h"
#include "net/VxMessage.h"
#include "net/VxTags.h"

namespace {

struct RecordingMediator : VxMediator {
    int calls = 0;
    int tag = 0;
    VxMacAddress mac;
    VxString domain;
    int version = 0;
    int connectionVersion = 0;

    void eventhandler(int t, VxMessage& message, VxConnection& connection) override {
        ++calls;
        tag = t;
        mac = message.macaddress();
        domain = message.vexodomain();
        version = message.version();
        connectionVersion = connection.version();
        VxMediator::eventhandler(t, message, connection);
    }
};

void noPause(int) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Failed answers and unknown classes are logged; the log would drown the output.
    vx_debug_filename(VxString("/dev/null"), 0);
    _vx_time_sleep_hook(&noPause);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > (1u << 20)) return 0;
    // One mediator for the whole run, so the gathered text grows towards its bound.
    static RecordingMediator mediator;

    const int peerValue =
        static_cast<int>((static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
                         (static_cast<uint32_t>(data[2]) << 8) | data[3]);
    const VxAddress peer(peerValue);
    const int flags = (data[4] & 1) != 0 ? 0x80 : 0;
    const bool udp = (data[4] & 2) != 0;
    std::vector<char> bytes(data + 5, data + size);

    VxConnection tcp;
    VxConnection datagrams(-1, 2, 30000);
    VxConnection& connection = udp ? datagrams : tcp;
    connection.address(peer);

    VxMessage sent;
    sent.version(VxDaemon::ReceivedVersion);
    sent.unpack(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));

    const VxPost postBefore = mediator.post();
    const VxString statsBefore = mediator.stats().convert();
    const int bufferBefore = mediator.buffer().length();
    mediator.calls = 0;

    const int handled = _vx_daemon_message(mediator, bytes.empty() ? nullptr : bytes.data(),
                                           static_cast<int>(bytes.size()), connection, flags);

    const bool admitted = sent.tag() != 0 && (flags == 0 || sent.vexodomain().length() != 0);
    fuzzcheck::check(handled == (admitted ? 1 : 0));
    fuzzcheck::check(mediator.calls == handled);
    if (handled == 1) {
        fuzzcheck::check(mediator.tag == sent.tag());
        fuzzcheck::check(!mediator.mac.blank());
        if (sent.macaddress().blank())
            fuzzcheck::check(mediator.mac.value() == VxDaemon::blankmac(peer).value());
        else
            fuzzcheck::check(mediator.mac.value() == sent.macaddress().value());
        fuzzcheck::check(mediator.version == sent.version());
        fuzzcheck::check(mediator.connectionVersion == sent.version());
    }

    // Only a post under its own tag may replace the post, and likewise the property hash;
    // the gathered text only grows, within its bound.
    const int content = sent.content() != nullptr ? sent.content()->type() : 0;
    const bool postTaken = handled == 1 && sent.tag() == vxtag::PushPost && content == vxtype::VxPost;
    const bool statsTaken =
        handled == 1 && sent.tag() == vxtag::PushSubscription && content == vxtype::VxPropertyHash;
    const bool textTaken = handled == 1 && sent.tag() == vxtag::PushText && content == vxtype::VxStringList;
    if (!postTaken) {
        fuzzcheck::check(mediator.post().pid() == postBefore.pid() &&
                         mediator.post().id() == postBefore.id() &&
                         mediator.post().port() == postBefore.port() &&
                         fuzzcheck::sameBytes(mediator.post().triggers(), postBefore.triggers()));
    }
    if (!statsTaken) fuzzcheck::check(fuzzcheck::sameBytes(mediator.stats().convert(), statsBefore));
    if (!textTaken) fuzzcheck::check(mediator.buffer().length() == bufferBefore);
    fuzzcheck::check(mediator.buffer().length() >= bufferBefore);
    fuzzcheck::check(mediator.buffer().length() <= vxlimit::MediatorTextBytes);
    return 0;
}
