// A call reads the settings once, at its start, and records its error once, at its end:
// calls of several threads that overlap in their waits keep their own supervisor,
// time-out, configuration, result and error.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api/VxApi.h"
#include "api/VxApiTesting.h"
#include "job/VxLog.h"
#include "job/VxPost.h"
#include "net/VxTags.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"

namespace {

using CallSettingsTest = ApiFixture;

// How long the peer holds back the first answer of a call: the other thread changes the
// settings meanwhile. The later answers come a little late too, so that a conversation
// that took the changed time-out of 1 ms would fail.
constexpr int FirstAnswerMs = 2000;
constexpr int LaterAnswerMs = 300;

VxLogList* logOf(int job, const std::string& text) {
    VxLogList* list = new VxLogList();
    VxLog* log = new VxLog();
    log->jobid(job);
    log->subid(0);
    log->data(text.data(), static_cast<int>(text.size()));
    list->pushOwned(log);
    return list;
}

VxJobList* jobsNumbered(std::initializer_list<int> ids) {
    VxJobList* list = new VxJobList();
    for (int id : ids) {
        VxJob* job = new VxJob();
        job->id(id);
        list->pushOwned(job);
    }
    return list;
}

std::vector<int> idsOf(const VxJobList& list) {
    std::vector<int> ids;
    for (int i = 0; i < list.length(); ++i)
        ids.push_back(list.get(i)->id());
    return ids;
}

VxConfig* pAgendaBound(const char* max) {
    VxConfig* config = new VxConfig();
    config->option(VxString("supervisor_p_agenda_max"), VxString(max));
    return config;
}

VxError* errorNamed(const char* text) {
    VxError* error = new VxError(100000);
    error->set(VxString("ERROR"), VxString(text));
    return error;
}

// One job whose agenda is split into a p-agenda companion: the submission asks the
// supervisor for its p-agenda bound first, then sends.
void addSplitJob(VxJobList& jobs) {
    VxJob* job = new VxJob();
    job->name(VxString("split"));
    for (const char* item : {"1", "2", "3"}) {
        VxWork* work = new VxWork();
        work->name(VxString(item));
        job->agenda().pushOwned(work);
    }
    VxWork* first = new VxWork();
    first->name(VxString("1"));
    job->p_agenda().pushOwned(first);
    jobs.pushOwned(job);
}

// The stdout log of job 7 read from the supervisor in chunks: true when it reads "text".
bool readsLogInChunks() {
    vxsetclientlogpath(VxString("USE_SUPERVISOR"));
    VxCommand command;
    command.jobids().pushOwned(new VxJobId(7));
    VxLogList out;
    return vxstdout(command, out) == 1 && out.length() == 1 && str(out.get(0)->data()) == "text";
}

// The split job submitted, asking for the p-agenda bound first: true when the supervisor
// gave it ids 41 and 42.
bool submitsSplitJob() {
    VxJobList jobs;
    addSplitJob(jobs);
    VxJobList out;
    return vxsubmit(jobs, out, 0) == 1 && idsOf(out) == std::vector<int>({41, 42});
}

// Every setting a conversation reads, changed: the supervisor override to an address no
// peer listens on, the time-out to 1 ms, the configuration to another port, and the
// debug switch that keeps submissions from being sent.
void changeEverySetting(ApiFixture& fixture) {
    fixture.configure(1);
    vxsetsupervisor(VxString("127.0.0.2"));
    vxsettimeout(1);
    vx_debug(VxString("on"));
}

struct SeveralConversations {
    const char* name;
    std::vector<PeerAction> script;
    int conversations;
    // The call, run on its own thread: true when it succeeded with what the script sent.
    std::function<bool()> call;
};

// A call of several conversations whose first waits while another thread changes every
// setting: all of its conversations go to the supervisor, port and time-out of its start,
// and the next call takes the new ones.
TEST_F(CallSettingsTest, EveryConversationOfACallKeepsTheSettingsOfItsStart) {
    _vx_waitfor_pass_ms(100);
    const std::vector<SeveralConversations> cases = {
        {"chunked log read",
         {PeerAction::reply(1, logOf(7, "text")).delayed(FirstAnswerMs),
          PeerAction::reply(1, logOf(7, "")).delayed(LaterAnswerMs)},
         2,
         readsLogInChunks},
        {"submission with its p-agenda bound",
         {PeerAction::reply(1, pAgendaBound("10")).delayed(FirstAnswerMs),
          PeerAction::reply(1, jobsNumbered({41, 42})).delayed(LaterAnswerMs)},
         2,
         submitsSplitJob},
        {"wait and its hand-back",
         {PeerAction::reply(vxtag::Ok).delayed(FirstAnswerMs),
          PeerAction::reply(vxtag::Ok).delayed(LaterAnswerMs)},
         2,
         [] { return vxwaitfor(VxString("render.done"), 2) == 1; }},
    };
    for (const SeveralConversations& c : cases) {
        SCOPED_TRACE(c.name);
        TestPeer& peer = serve(c.script);
        vxsettimeout(15000);
        vx_debug(VxString());
        StreamCapture err;
        bool succeeded = false;
        std::thread caller([&] { succeeded = c.call(); });
        const bool waiting = peer.requests(1).size() == 1;  // the first answer is held back
        changeEverySetting(*this);
        caller.join();
        EXPECT_TRUE(waiting);
        EXPECT_TRUE(succeeded);
        EXPECT_EQ(peer.requests(c.conversations, 3000).size(), static_cast<size_t>(c.conversations));
        // The next call takes the changed settings.
        EXPECT_EQ(vxgettimeout(), 1);
        EXPECT_EQ(str(vxgetsupervisor()), "127.0.0.2");
    }
}

// Two threads whose calls overlap in their waits: each gets its own result, and the error
// a call records is written when it ends, so the one a submission recorded in its first
// conversation neither shows while it waits in its second nor gives way to the error of
// a call that ended meanwhile.
TEST_F(CallSettingsTest, OverlappingCallsKeepTheirOwnResultsAndErrors) {
    TestPeer& peer = serve({PeerAction::reply(vxtag::Error, errorNamed("bound unknown")),
                            PeerAction::reply(1, jobsNumbered({41, 42})).delayed(FirstAnswerMs)});
    vxsettimeout(15000);
    StreamCapture err;
    int submitted = -1;
    VxJobList submittedJobs;
    std::string submitError;
    std::thread submitter([&] {
        VxJobList jobs;
        addSplitJob(jobs);
        submitted = vxsubmit(jobs, submittedJobs, 0);
        submitError = str(vxerror().value());
    });
    // The submission waits for its send's answer. Its two requests may take seconds to
    // come under a sanitizer on a busy machine: an early return would leave the submitter
    // running.
    ASSERT_EQ(peer.requests(2, 15000).size(), 2u);
    EXPECT_EQ(str(vxerror().value()), str(VxError().value()));
    // The other calls go to a supervisor of their own, which answers at once.
    TestPeer other;
    other.onConnection(PeerAction::reply(1, jobsNumbered({7})))
        .onConnection(PeerAction::reply(vxtag::Error, errorNamed("no such job")));
    other.start();
    configure(other.port());
    VxQuery query;
    VxJobList found;
    EXPECT_EQ(vxjobinfo(query, found), 1);
    EXPECT_EQ(idsOf(found), std::vector<int>({7}));
    VxJobList none;
    EXPECT_EQ(vxjobinfo(query, none), 0);
    EXPECT_EQ(str(vxerror().value()), "no such job");
    // vxerror() hands out this thread's own copy of the error, which the submission's end
    // does not write: the read above is whole whenever that end comes, and this thread's
    // calls meanwhile keep the time-out set before them.
    EXPECT_EQ(vxgettimeout(), 15000);
    submitter.join();
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(idsOf(submittedJobs), std::vector<int>({41, 42}));
    EXPECT_EQ(submitError, "bound unknown");
}

// A failure that leaves "older failure" in vxerror(), as the start of the tests below.
void failWithOlderError() {
    VxQuery query;
    VxJobList none;
    EXPECT_EQ(vxjobinfo(query, none), 0);
    EXPECT_EQ(str(vxerror().value()), "older failure");
}

// A call of several conversations that succeeds records nothing: when it ends after
// another thread's call failed, vxerror() names that failure, not the one before both.
TEST_F(CallSettingsTest, ACallThatRecordsNothingLeavesTheFailureOfACallThatEndedMeanwhile) {
    const std::vector<SeveralConversations> cases = {
        {"chunked log read",
         {PeerAction::reply(1, logOf(7, "text")), PeerAction::reply(1, logOf(7, "")).delayed(FirstAnswerMs)},
         2,
         readsLogInChunks},
        {"submission with its p-agenda bound",
         {PeerAction::reply(1, pAgendaBound("10")),
          PeerAction::reply(1, jobsNumbered({41, 42})).delayed(FirstAnswerMs)},
         2,
         submitsSplitJob},
    };
    for (const SeveralConversations& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PeerAction> script = {PeerAction::reply(vxtag::Error, errorNamed("older failure"))};
        script.insert(script.end(), c.script.begin(), c.script.end());
        TestPeer& peer = serve(script);
        vxsettimeout(15000);
        StreamCapture err;
        failWithOlderError();
        bool succeeded = false;
        std::thread caller([&] { succeeded = c.call(); });
        // The call waits for the answer of its last conversation meanwhile; the other
        // call goes to a supervisor of its own, which answers at once.
        ASSERT_EQ(peer.requests(1 + c.conversations).size(), static_cast<size_t>(1 + c.conversations));
        TestPeer other;
        other.onConnection(PeerAction::reply(vxtag::Error, errorNamed("newer failure")));
        other.start();
        configure(other.port());
        VxQuery query;
        VxJobList none;
        EXPECT_EQ(vxjobinfo(query, none), 0);
        caller.join();
        EXPECT_TRUE(succeeded);
        EXPECT_EQ(str(vxerror().value()), "newer failure");
    }
}

// A thread that reads vxerror() while another thread's calls succeed reads the last
// failure every time: a call that records nothing writes nothing.
TEST_F(CallSettingsTest, AReaderBesideSuccessfulCallsReadsTheLastFailureEveryTime) {
    constexpr int Calls = 2000;
    std::vector<PeerAction> script = {PeerAction::reply(vxtag::Error, errorNamed("older failure"))};
    for (int i = 0; i < Calls; ++i)
        script.push_back(PeerAction::reply(1, jobsNumbered({7})));
    serve(script, Reach::Override, std::string(), 120);
    vxsettimeout(15000);
    StreamCapture err;
    failWithOlderError();
    std::atomic<bool> done{false};
    int succeeded = 0;
    std::thread caller([&] {
        for (int i = 0; i < Calls; ++i) {
            VxQuery query;
            VxJobList found;
            succeeded += vxjobinfo(query, found);
        }
        done = true;
    });
    long long reads = 0, others = 0;
    while (!done) {
        ++reads;
        if (str(vxerror().value()) != "older failure") ++others;
    }
    caller.join();
    EXPECT_EQ(succeeded, Calls);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(others, 0) << "of " << reads << " reads";
}

}  // namespace
