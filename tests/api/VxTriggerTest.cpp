// Events against a loopback peer: firing an event, and waiting for a post the peer pushes
// back to the waiting client's own UDP port.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxApiState.h"
#include "api/VxApiTesting.h"
#include "api/VxCallRows.h"
#include "core/VxDebug.h"
#include "core/VxOldError.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "job/VxAssignment.h"
#include "job/VxPost.h"
#include "net/VxConnection.h"
#include "net/VxMediator.h"
#include "net/VxTags.h"
#include "tests/support/ApiContract.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const CouldNotExecute = "ERROR: couldn't execute event(s).\n";

// Each wait of the listener lasts this long, so waits without a push end quickly.
const int PassMs = 100;
// The limit of a wait that must end at once: one that listened up to it instead takes
// three times what the test allows, which leaves the sanitizers on a busy machine room.
const int WrongWaitSeconds = 30;

class TriggerTest : public ApiFixture {
public:
    void SetUp() override {
        ApiFixture::SetUp();
        _vx_waitfor_pass_ms(PassMs);
    }
    void TearDown() override {
        _vx_waitfor_pass_ms(0);
        ApiFixture::TearDown();
    }

    // The requests the peer read (waiting up to waitMs for n of them), decoded.
    std::vector<VxMessage*> sent(size_t n, int waitMs = 2000) {
        std::vector<VxMessage*> out;
        for (const TestPeer::Request& r : peer().requests(n, waitMs)) {
            messages.emplace_back(new VxMessage());
            EXPECT_TRUE(TestPeer::decode(r.payload, *messages.back()));
            out.push_back(messages.back().get());
        }
        return out;
    }
    // The post of a wait's registration (the first of its list) or of its end.
    static const VxPost* postOf(const VxMessage& m) {
        if (m.tag() == vxtag::SubmitPost) {
            const VxPostList* posts = dynamic_cast<const VxPostList*>(m.content());
            return posts != nullptr && posts->length() == 1 ? posts->get(0) : nullptr;
        }
        return dynamic_cast<const VxPost*>(m.content());
    }
    // The post the end of the wait handed back (the second request); null without one.
    const VxPost* handedBack() {
        const auto requests = sent(2);
        if (requests.size() != 2 || requests[1]->tag() != vxtag::WaitFor) return nullptr;
        return postOf(*requests[1]);
    }
    static VxPost pushed(const char* triggers, int id) {
        VxPost post;
        post.triggers(VxString(triggers));
        post.id(id);
        post.pid(12);
        return post;
    }
    // vxwaitfor timed, with standard error captured into lines.
    int wait(const char* triggers, int seconds, double& tookSeconds, std::string& lines) {
        StreamCapture err;
        const Clock::time_point start = Clock::now();
        const int result = vxwaitfor(VxString(triggers), seconds);
        tookSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        lines = err.text();
        return result;
    }

    std::vector<std::unique_ptr<VxMessage>> messages;
};

TEST(EventRows, AreTheirTable) {
    std::vector<const VxCall::Row*> rows(std::begin(vxrow::events), std::end(vxrow::events));
    EXPECT_EQ(describeRows(rows),
              "vxtrigger 803 supervisor 30000 | - +error | 4:- 3:- accepts 1 | 0 | none\n"
              "vxwaitfor 1100 supervisor set | - +error | 4:- 3:- | 0 | none\n"
              "vxwaitfor 1102 supervisor set | - +error | 4:- 3:- | 0 | none\n");
}

// ---- vxtrigger ----

// Only tag 1 is an executed event; every other answer prints the line, and errors,
// refusals and redirects leave their reason.
TEST_F(TriggerTest, TriggerUnderTheContract) {
    ApiSubject s;
    s.row = &vxrow::trigger;
    s.requestClass = vxtype::VxStringList;
    s.normal = [] { return nullptr; };
    s.prepare = [] {};
    s.call = [] { return vxtrigger(VxString("render.done")); };
    s.untouched = [] { return true; };
    s.checkNormal = [] {};
    // A reply that came back and is not tag 1 also prints the line.
    s.expect = [](ApiCase c) {
        ApiOutcome o = outcomeByTags(vxrow::trigger, c);
        const bool replied = c != ApiCase::Closed && c != ApiCase::Cut && c != ApiCase::Stalled;
        if (replied && o.result == 0) o.lines = CouldNotExecute;
        return o;
    };
    playContract(*this, s);
}

// The event travels as the one text of a string list; an answer with another tag than
// 1, 3, 4 or 7 prints the line without recording anything.
TEST_F(TriggerTest, TriggerSendsTheEventAndJudgesTheTag) {
    const struct {
        int tag;
        int result;
        const char* lines;
        const char* error;  // null: unchanged
    } cases[] = {
        {vxtag::Ok, 1, "", nullptr},
        {vxtag::Error, 0, CouldNotExecute, "peer says no"},
        {vxtag::Refused, 0, CouldNotExecute, "access denied"},
        {2, 0, CouldNotExecute, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        _vx_api_reset();
        VxPack* content = c.tag == vxtag::Error ? new VxOldError(VxString("peer says no")) : nullptr;
        serve({PeerAction::reply(c.tag, content)});
        vxerror().value(2052);
        const std::string before = str(vxerror().value());
        StreamCapture err;
        EXPECT_EQ(vxtrigger(VxString("shot 12, frame 3")), c.result);
        EXPECT_EQ(err.text(), c.lines);
        EXPECT_EQ(str(vxerror().value()), c.error != nullptr ? c.error : before);
        const auto requests = sent(1);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0]->tag(), vxtag::Trigger);
        const VxStringList* events = dynamic_cast<const VxStringList*>(requests[0]->content());
        ASSERT_NE(events, nullptr);
        ASSERT_EQ(events->length(), 1);
        EXPECT_EQ(str(*events->get(0)), "shot 12, frame 3");
    }
}

// ---- vxwaitfor ----

// The registration names the listener's port and the running job (-1 outside a job
// instance, without the line a missing assignment prints elsewhere); the post pushed
// back ends the wait at once and is what the end of the wait hands back.
TEST_F(TriggerTest, PushedPostEndsTheWait) {
    // The listener's own waits of 30 s: the post, not the next quiet wait, ends the call.
    _vx_waitfor_pass_ms(0);
    // Without a limit, and with one far beyond the push.
    for (int jobid : {-1, 42}) {
        SCOPED_TRACE(jobid);
        VxAssignment assignment;
        assignment.job().id(jobid);
        if (jobid >= 0) {
            VxApiLock lock;
            VxApiState::get().installAssignment(&assignment, false);
        }
        serve(
            {PeerAction::reply(vxtag::Ok).pushPost(pushed("render.done", 9)), PeerAction::reply(vxtag::Ok)});
        double took = 0;
        std::string lines;
        EXPECT_EQ(wait("render.done", jobid < 0 ? 0 : 30, took, lines), 1);
        EXPECT_EQ(lines, "");
        EXPECT_LT(took, 5.0);
        const auto requests = sent(2);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0]->tag(), vxtag::SubmitPost);
        const VxPost* announced = postOf(*requests[0]);
        ASSERT_NE(announced, nullptr);
        EXPECT_EQ(announced->pid(), jobid);
        EXPECT_EQ(announced->id(), -1);
        EXPECT_GT(announced->port(), 0);
        EXPECT_EQ(str(announced->triggers()), "render.done");
        const VxPost* back = handedBack();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(str(back->triggers()), "render.done");
        EXPECT_EQ(back->id(), 9);
        EXPECT_EQ(back->pid(), 12);
        VxApiLock lock;
        VxApiState::get().installAssignment(nullptr, false);
    }
}

// Without a post (or with a datagram of the post's tag that carries no post) the wait
// ends after the first pass past the limit, measured on the steady clock: the fixture's
// clock stands still, and must not hold the wait for ever. The empty post goes back.
TEST_F(TriggerTest, LimitEndsTheWaitWithTheEmptyPost) {
    VxStringList* text = new VxStringList();
    text->pushOwned(new VxString("render.done"));
    PeerAction notAPost = PeerAction::reply(vxtag::Ok);
    notAPost.push = PeerAction::reply(vxtag::PushPost, text).bytes;
    for (const PeerAction& registered : {PeerAction::reply(vxtag::Ok), notAPost}) {
        serve({registered, PeerAction::reply(vxtag::Ok)});
        double took = 0;
        std::string lines;
        EXPECT_EQ(wait("render.done", 1, took, lines), 1);
        // Past the limit by a pass or so; a wait the limit does not end lasts as long as
        // the peer lives. Ten times the limit and a pass leaves room for a busy machine.
        EXPECT_GT(took, 1.0);
        EXPECT_LT(took, 10 * (1.0 + PassMs / 1000.0));
        const VxPost* back = handedBack();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->triggers().length(), 0);
        EXPECT_EQ(back->port(), -1);
    }
}

// A registration the supervisor turns down, or that does not get through, answers 0 at
// once and hands nothing back: the post it refused would never come, and a wait without
// a limit would never end. Refusals, errors and redirects are recorded, and so is the
// client's reason for a conversation that failed.
TEST_F(TriggerTest, RefusedRegistrationEndsAtOnce) {
    const struct {
        const char* name;
        PeerAction answer;
        const char* error;
    } cases[] = {
        {"tag 3", PeerAction::reply(vxtag::Refused), "access denied"},
        {"tag 4", PeerAction::reply(vxtag::Error, new VxOldError(VxString("no posts"))), "no posts"},
        {"tag 7", PeerAction::reply(vxtag::Redirect, new VxHostname(VxString(Loopback), 0)),
         "unspecifed error"},
        {"closed", PeerAction::closeNow(), "blank message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _vx_api_reset();
        serve({c.answer, PeerAction::reply(vxtag::Ok)});
        vxerror().value(2052);
        double took = 0;
        std::string lines;
        EXPECT_EQ(wait("render.done", WrongWaitSeconds, took, lines), 0);
        EXPECT_EQ(lines, "");
        EXPECT_LT(took, WrongWaitSeconds / 3.0);
        EXPECT_EQ(str(vxerror().value()), c.error);
        EXPECT_EQ(peer().requests(2, 500).size(), 1u);
    }
}

// The end of the wait follows the same rule: a post handed back and refused is no success.
TEST_F(TriggerTest, RefusedHandBackAnswersZero) {
    serve({PeerAction::reply(vxtag::Ok).pushPost(pushed("render.done", 9)),
           PeerAction::reply(vxtag::Error, new VxOldError(VxString("unknown post")))});
    double took = 0;
    std::string lines;
    EXPECT_EQ(wait("render.done", 0, took, lines), 0);
    EXPECT_EQ(str(vxerror().value()), "unknown post");
    EXPECT_EQ(sent(2).size(), 2u);
}

// A listener whose waits fail gives up at once instead of spinning on the failure (for
// ever, without a limit); the empty post still goes back, and the answer is 0.
TEST_F(TriggerTest, FailingListenerEndsTheWait) {
    _vx_waitfor_pass_ms(-1);
    serve({PeerAction::reply(vxtag::Ok), PeerAction::reply(vxtag::Ok)});
    double took = 0;
    std::string lines;
    EXPECT_EQ(wait("render.done", WrongWaitSeconds, took, lines), 0);
    EXPECT_LT(took, WrongWaitSeconds / 3.0);
    const VxPost* back = handedBack();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->triggers().length(), 0);
}

// The wait holds the client lock only while it talks: another thread fires the awaited
// event meanwhile instead of waiting for the wait to end.
TEST_F(TriggerTest, OtherThreadsCallInDuringTheWait) {
    serve({PeerAction::reply(vxtag::Ok), PeerAction::reply(vxtag::Ok), PeerAction::reply(vxtag::Ok)});
    int waited = -1;
    std::thread waiter([&waited] { waited = vxwaitfor(VxString("render.done"), 2); });
    const bool registered = peer().requests(1, 2000).size() == 1;
    const Clock::time_point start = Clock::now();
    const int fired = vxtrigger(VxString("render.done"));
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    waiter.join();
    ASSERT_TRUE(registered);
    EXPECT_EQ(fired, 1);
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(waited, 1);
    const auto requests = sent(3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1]->tag(), vxtag::Trigger);
    EXPECT_EQ(requests[2]->tag(), vxtag::WaitFor);
}

// The listener makes a connection for every datagram it takes, holding no lock, while
// another thread's calls make theirs: posts without triggers keep the wait going beside
// pings, and the post with them ends it.
TEST_F(TriggerTest, TheListenerTakesDatagramsBesideAnotherThreadsCalls) {
    const int kPings = 20;
    std::vector<PeerAction> script = {PeerAction::reply(vxtag::Ok)};
    for (int i = 0; i < kPings; ++i)
        script.push_back(PeerAction::reply(1));
    script.push_back(PeerAction::reply(vxtag::Ok));
    serve(script);
    int waited = -1;
    std::thread waiter([&waited] { waited = vxwaitfor(VxString("render.done"), 30); });
    const auto registration = sent(1);
    const VxPost* announced = registration.size() == 1 ? postOf(*registration[0]) : nullptr;
    if (announced == nullptr) {
        waiter.join();
        FAIL() << "no registration";
    }
    auto push = [port = announced->port()](const char* triggers, int id) {
        std::string bytes = PeerAction::reply(vxtag::PushPost, new VxPost(pushed(triggers, id))).bytes;
        VxConnection to(VxString(TestPeer::host()), port, vxtype::VxConnectionUdp, 2000);
        return to.send(&bytes[0], static_cast<int>(bytes.size())) > 0;
    };
    int pushedPosts = 0, answered = 0;
    for (int i = 0; i < kPings; ++i) {
        if (push("", i)) ++pushedPosts;
        VxString out;
        if (vxping(out, nullptr) == 1) ++answered;
    }
    EXPECT_TRUE(push("render.done", 99));
    waiter.join();
    EXPECT_EQ(pushedPosts, kPings);
    EXPECT_EQ(answered, kPings);
    EXPECT_EQ(waited, 1);
    const auto requests = sent(kPings + 2);
    ASSERT_EQ(requests.size(), static_cast<size_t>(kPings + 2));
    const VxPost* back = postOf(*requests.back());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(str(back->triggers()), "render.done");
    EXPECT_EQ(back->id(), 99);
}

// In a child: every descriptor taken, then a wait; exits 3 when it answered 0. A listener
// opened and a process-log line written first let the undefined-behaviour checker know
// the types the failure meets, which it cannot look up without a descriptor.
void waitWithoutDescriptors() {
    {
        VxMediator known;
        known.openport(0, 0, vxtype::VxConnectionUdp);
    }
    vx_debug_line(false, VxString("before the descriptors run out"));
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 64;
    setrlimit(RLIMIT_NOFILE, &limit);
    for (int i = 0; i < 64 && dup(0) >= 0; ++i) {}
    _exit(vxwaitfor(VxString("render.done"), 1) == 0 ? 3 : 4);
}

// A process out of descriptors cannot open the listener: the call answers 0, sends
// nothing and the process goes on.
TEST_F(TriggerTest, NoListenerAnswersZeroAndSendsNothing) {
    serve({PeerAction::reply(vxtag::Ok), PeerAction::reply(vxtag::Ok)});
    EXPECT_EXIT(waitWithoutDescriptors(), ::testing::ExitedWithCode(3), "");
    EXPECT_TRUE(peer().requests(1, 500).empty());
}

}  // namespace
