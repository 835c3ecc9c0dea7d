#include "net/VxMediator.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/VxLimits.h"
#include "core/VxStringList.h"
#include "farm/VxPropertyHash.h"
#include "job/VxJob.h"
#include "job/VxPost.h"
#include "net/VxConnection.h"
#include "net/VxDaemonTesting.h"
#include "net/VxMessage.h"
#include "tests/support/DaemonFixtures.h"
#include "tests/support/RecordBytes.h"

namespace {

VxPost* post(const char* triggers) {
    VxPost* p = new VxPost;
    p->triggers(VxString(triggers));
    p->port(5000);
    return p;
}

VxPropertyHash* stats(const char* text) {
    VxPropertyHash* h = new VxPropertyHash;
    h->revert(VxString(text));
    return h;
}

VxStringList* texts(std::vector<std::string> items) {
    VxStringList* l = new VxStringList;
    for (const std::string& item : items)
        l->pushOwned(new VxString(item.c_str(), static_cast<int>(item.size())));
    return l;
}

// Hands the packed message to the mediator as its loop would, from a UDP peer.
int deliver(VxMediator& mediator, std::string bytes) {
    VxConnection datagrams(-1, 2, 30000);
    datagrams.address(VxAddress(VxString("10.1.2.3")));
    return _vx_daemon_message(mediator, &bytes[0], static_cast<int>(bytes.size()), datagrams, 0);
}

}  // namespace

// Each tag takes only its own class of content; any other content, none at all, or
// another tag changes nothing.
TEST(VxMediatorTest, EachTagTakesOnlyItsOwnClass) {
    const struct {
        const char* name;
        int tag;
        std::function<VxPack*()> content;
        const char* post;
        const char* stats;
        const char* buffer;
    } cases[] = {
        {"post", 1101, [] { return post("done(1)"); }, "done(1)", "", ""},
        {"property hash", 1201, [] { return stats("host.cpus=4"); }, "", "host.cpus=4", ""},
        {"string list", 1104, [] { return texts({"note"}); }, "", "", "note"},
        {"job list as post", 1101, [] { return new VxJobList; }, "", "", ""},
        {"string list as post", 1101, [] { return texts({"note"}); }, "", "", ""},
        {"post as property hash", 1201, [] { return post("done(1)"); }, "", "", ""},
        {"string list as property hash", 1201, [] { return texts({"note"}); }, "", "", ""},
        {"post as text", 1104, [] { return post("done(1)"); }, "", "", ""},
        {"property hash as text", 1104, [] { return stats("host.cpus=4"); }, "", "", ""},
        {"post without content", 1101, [] { return nullptr; }, "", "", ""},
        {"text without content", 1104, [] { return nullptr; }, "", "", ""},
        {"other tag", 1102, [] { return post("done(1)"); }, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VxMediator mediator;
        EXPECT_EQ(deliver(mediator, packedMessage(c.tag, "", "", c.content())), 1);
        EXPECT_EQ(str(mediator.post().triggers()), c.post);
        EXPECT_EQ(mediator.post().port(), *c.post != 0 ? 5000 : -1);
        EXPECT_EQ(str(mediator.stats().convert()), c.stats);
        EXPECT_EQ(str(mediator.buffer()), c.buffer);
    }
}

// The first string of each text list is appended in arrival order; an empty list adds
// nothing.
TEST(VxMediatorTest, TextsGatherFirstStrings) {
    VxMediator mediator;
    deliver(mediator, packedMessage(1104, "", "", texts({"a", "b"})));
    EXPECT_EQ(str(mediator.buffer()), "a");
    deliver(mediator, packedMessage(1104, "", "", texts({})));
    EXPECT_EQ(str(mediator.buffer()), "a");
    deliver(mediator, packedMessage(1104, "", "", texts({"c", "d"})));
    deliver(mediator, packedMessage(1104, "", "", texts({std::string("e\0f", 3)})));
    EXPECT_EQ(str(mediator.buffer()), std::string("ace\0f", 5));
}

// The gathered text stops at its bound: a text that would pass it is dropped whole, and
// a shorter one that still fits is taken afterwards.
TEST(VxMediatorTest, GatheredTextIsBounded) {
    const int cap = static_cast<int>(vxlimit::MediatorTextBytes);
    const struct {
        const char* name;
        std::vector<int> sizes;
        int length;
    } cases[] = {
        {"exactly the bound", {cap - 10, 10}, cap},
        {"one byte past", {cap - 10, 11}, cap - 10},
        {"dropped, then a fitting one", {cap - 10, 11, 4}, cap - 6},
        {"one text past the bound", {cap + 1}, 0},
        {"many small ones", std::vector<int>(300, 4000), 262 * 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VxMediator mediator;
        for (int size : c.sizes)
            deliver(mediator,
                    packedMessage(1104, "", "", texts({std::string(static_cast<size_t>(size), 'x')})));
        EXPECT_EQ(mediator.buffer().length(), c.length);
    }
}

// The waiting client's set-up: a UDP port the system chooses, read back with port(0);
// what arrives there is taken and never answered.
TEST(VxMediatorTest, ListensOnASystemChosenUdpPortAndNeverAnswers) {
    VxMediator mediator;
    ASSERT_EQ(mediator.openport(0, 0, 2), 1);
    EXPECT_GT(mediator.port(0), 0);
    EXPECT_EQ(mediator.address(0), 0);
    EXPECT_EQ(mediator.type(), 200000);
    mediator.timeout(2000);

    VxConnection sender(VxString("127.0.0.1"), mediator.port(0), 2, 2000);
    for (VxPack* content : {static_cast<VxPack*>(post("fired")), static_cast<VxPack*>(texts({"hello"}))}) {
        std::string bytes = packedMessage(content->type() == 133 ? 1101 : 1104, "", "", content);
        ASSERT_GT(sender.send(&bytes[0], static_cast<int>(bytes.size())), 0);
    }
    EXPECT_EQ(mediator.eventloop(2), 2);
    EXPECT_EQ(str(mediator.post().triggers()), "fired");
    EXPECT_EQ(str(mediator.buffer()), "hello");
    EXPECT_FALSE(readableWithin(sender.sock(), 200));
}
