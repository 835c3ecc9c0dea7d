// The job instance's runtime against loopback peers: the assignment, work items (their
// frames in the environment, sequence numbers, flight checks, retry delays), the reports
// of items and of the instance, development mode and variables.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxApiState.h"
#include "core/VxError.h"
#include "core/VxInterrupt.h"
#include "core/VxStringList.h"
#include "core/VxTimeTesting.h"
#include "core/VxTypeCodes.h"
#include "job/VxAssignment.h"
#include "job/VxJobId.h"
#include "job/VxStatus.h"
#include "job/VxSubjob.h"
#include "job/VxVariable.h"
#include "job/VxVariableId.h"
#include "job/VxWork.h"
#include "net/VxTags.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/ClientConfigFile.h"
#include "tests/support/InterruptSeam.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"

namespace {

// The order matters: FrameVariablesOfAnItem pairs the first ten names by index with its expected
// values, so a name inserted or moved here shifts every comparison after it.
const char* const kFrameNames[] = {"VX_FRAME_NUMBER",        "VX_FRAME_START",        "VX_FRAME_END",
                                   "VX_FRAME_STEP",          "VX_FRAME_RANGE",        "VX_FRAME_PADDING",
                                   "VX_PADDED_FRAME_NUMBER", "VX_PADDED_FRAME_START", "VX_PADDED_FRAME_END",
                                   "VX_PADDED_FRAME_STEP",   "VX_FRAME_STATUS"};

// A variable that is unset and one set to the empty string give different results, "<unset>" and
// "", so a test can tell that no frame was exported.
std::string envOf(const char* name) {
    const char* v = getenv(name);
    return v != nullptr ? v : "<unset>";
}

// The ids 12 and 3 match the assignment made in SetUp. The item comes back as a raw pointer
// because a peer's reply takes it over; a test that keeps the item wraps it in a unique_ptr
// instead.
VxWork* itemOf(const char* name, int seq = 0, int status = VxStatus::Running) {
    VxWork* w = new VxWork();
    w->pid(12);
    w->subid(3);
    w->name(VxString(name));
    w->seq(seq);
    w->status(VxStatus(status));
    return w;
}

// What a peer read, decoded: the tag and, when the content is one, the work item.
struct Seen {
    // Stays -1 when the payload could not be decoded, so an unreadable request still shows up as a
    // wrong tag in the sequence.
    int tag = -1;
    int contenttype = 0;
    std::unique_ptr<VxWork> work;
};

// Each piece runs from the match to the end of its line, so whatever the log puts in front of the
// match is dropped and the result can be compared exactly.
std::string logLinesWith(const std::string& text, const std::string& part) {
    std::string out;
    size_t at = 0;
    while ((at = text.find(part, at)) != std::string::npos) {
        const size_t end = text.find('\n', at);
        out += text.substr(at, end - at) + "\n";
        // Going on from the line feed means a second match on the same line is not listed again.
        // On a last line without a line feed, end is npos, the rest of the text is taken and the
        // next find ends the loop.
        at = end;
    }
    return out;
}

// What f writes on standard output (which the test's own failures must not go to).
template <class F>
std::string stdoutOf(F&& f) {
    StreamCapture out(stdout);
    f();
    return out.text();
}

// The search moves on by one character after a match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class JobInstanceTest : public ApiFixture {
public:
    // The frame variables are cleared first because several tests take "<unset>" as proof that a
    // request exported no frame; a value left in the environment would break that.
    void SetUp() override {
        ApiFixture::SetUp();
        for (const char* name : kFrameNames)
            env.unset(name);
        mine.job().id(12);
        mine.subjob().id(3);
        mine.host(VxString("node7"));
        // The API keeps this address and not a copy, as vxjobobj() returning &mine.job() shows.
        // Tests can therefore change mine.job() afterwards, for instance its flight checks or
        // flags, and the next call sees it.
        _vx_set_assign(&mine);
    }
    void TearDown() override {
        ApiFixture::TearDown();
        workers_.reset();
    }

    // The local worker's answer to the configuration question of the flight checks:
    // no flight-check directories.
    static PeerAction noWorkerChecks() { return PeerAction::reply(vxtag::Ok, new VxConfig()); }
    // A whole request of a normal item: the item, the pre-flight question, the
    // confirmation and the notice.
    static std::vector<PeerAction> handsOut(VxWork* item) {
        // One peer plays both the supervisor and the worker here, so the replies must stand in
        // exactly the order in which the client asks its questions.
        return {PeerAction::reply(vxtag::Ok, item), noWorkerChecks(), PeerAction::reply(vxtag::Ok),
                PeerAction::reply(vxtag::Ok)};
    }

    // The result can hold fewer entries than atLeast when the client sent less, so callers assert
    // the size before they index into it.
    std::vector<Seen> seen(size_t atLeast) {
        std::vector<Seen> out;
        for (const auto& r : peer().requests(atLeast)) {
            VxMessage m;
            Seen s;
            if (TestPeer::decode(r.payload, m)) {
                s.tag = m.tag();
                s.contenttype = m.contenttype();
                // The item is copied because the message that holds it ends with this pass of the
                // loop.
                if (auto* w = dynamic_cast<VxWork*>(m.content())) s.work.reset(new VxWork(*w));
            }
            out.push_back(std::move(s));
        }
        return out;
    }
    std::vector<int> tagsSeen(size_t atLeast) {
        std::vector<int> tags;
        for (const Seen& s : seen(atLeast))
            tags.push_back(s.tag);
        return tags;
    }

    // The content of the first request the peer read, which must carry tag; null when
    // it is no T.
    template <class T>
    std::unique_ptr<T> firstRequest(int tag) {
        // Null stands for three cases: no request came, its payload could not be decoded, or its
        // content is of another type.
        const auto r = peer().requests(1);
        VxMessage m;
        if (r.empty() || !TestPeer::decode(r[0].payload, m)) return nullptr;
        // An EXPECT and not an ASSERT, since gtest's ASSERT macros work only in functions
        // returning void. A wrong tag is thus recorded as a failure while the content is still
        // returned.
        EXPECT_EQ(m.tag(), tag);
        const T* content = dynamic_cast<T*>(m.content());
        return std::unique_ptr<T>(content != nullptr ? new T(*content) : nullptr);
    }

    // The supervisor (and sub-supervisor) on one peer, the local worker on another.
    void servePair(const std::vector<PeerAction>& supervisor, const std::vector<PeerAction>& worker) {
        // Both peers are set up before the configuration is written, because the file has to name
        // their ports. It replaces the single-peer setup that serve() makes.
        serve(supervisor);
        workers_.reset(new TestPeer());
        workers_->lifetime(20);
        for (const PeerAction& a : worker)
            workers_->onConnection(a);
        workers_->start();
        const std::string sup = std::to_string(peer().port());
        // The old file object must be gone before the new one is built. With the second reset
        // alone, the new object would be constructed first and the old one destroyed after it, so
        // anything the old destructor undoes would hit the new setup.
        pairConfig_.reset();
        pairConfig_.reset(new ClientConfigFile("supervisor_port = " + sup + "\nsupervisor_sub_port = " + sup +
                                               "\nworker_port = " + std::to_string(workers_->port()) + "\n"));
    }
    TestPeer& workers() { return *workers_; }

    VxAssignment mine;

private:
    std::unique_ptr<TestPeer> workers_;
    std::unique_ptr<ClientConfigFile> pairConfig_;
};

// ---- work items: frames, sequence numbers, the conversation ----

TEST_F(JobInstanceTest, FrameVariablesOfAnItem) {
    struct Case {
        const char* name;
        const char* padding;                // null: unset
        std::vector<std::string> expected;  // number, start, end, step, range, padding, four padded
    };
    // Paddings of 5000 and -5000 are both limited to a width of 1024: 1020 zeros and "0007" make
    // 1024 characters, as do "7" and 1023 blanks. A negative padding fills with blanks on the
    // right.
    const std::string wide(1020, '0'), blanks(1023, ' ');
    // Padding is a minimum width and never cuts: with 2, frame 123 stays "123" while step 1
    // becomes "01". The sign counts towards the width and stands before the zeros, so -5 at width
    // 4 is "-005". Text that is no number counts as 0.
    const Case cases[] = {
        {"12", nullptr, {"12", "12", "12", "1", "12", "0", "12", "12", "12", "1"}},
        {"1-10x2", "4", {"1", "1", "10", "2", "1-10x2", "4", "0001", "0001", "0010", "0002"}},
        {"123", "2", {"123", "123", "123", "1", "123", "2", "123", "123", "123", "01"}},
        {"-5-3", "4", {"-5", "-5", "3", "1", "-5-3", "4", "-005", "-005", "0003", "0001"}},
        {"7", "junk", {"7", "7", "7", "1", "7", "0", "7", "7", "7", "1"}},
        {"7-9",
         "5000",
         {"7", "7", "9", "1", "7-9", "1024", wide + "0007", wide + "0007", wide + "0009", wide + "0001"}},
        {"7",
         "-5000",
         {"7", "7", "7", "1", "7", "-1024", "7" + blanks, "7" + blanks, "7" + blanks, "1" + blanks}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // VX_FRAME_PADDING is input and output at once: the request reads it and writes back the
        // width it used, "0" for "junk" and "1024" for "5000". Each case must therefore set or
        // unset it anew.
        if (c.padding != nullptr)
            env.set("VX_FRAME_PADDING", c.padding);
        else
            env.unset("VX_FRAME_PADDING");
        serve(handsOut(itemOf(c.name)));
        VxWork work;
        {
            // A request reports its progress on stderr; the capture keeps that out of the test
            // output and ends before the comparisons below.
            StreamCapture err(stderr);
            ASSERT_EQ(vxrequestwork(work), 1);
        }
        EXPECT_EQ(str(work.name()), c.name);
        for (size_t i = 0; i < c.expected.size(); ++i)
            if (!c.expected[i].empty()) {
                EXPECT_EQ(envOf(kFrameNames[i]), c.expected[i]) << kFrameNames[i];
            }
    }
}

TEST_F(JobInstanceTest, SequenceNumbersGrowByThreePerMessage) {
    struct Case {
        int given;                // the sequence number the sub-supervisor sends
        int confirmed, reported;  // what the confirmation and the report carry
    };
    // The largest number wraps as a 32-bit client's sum does.
    const Case cases[] = {{0, 3, 6}, {40, 43, 46}, {INT_MAX, INT_MIN + 2, INT_MIN + 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::vector<PeerAction> script = handsOut(itemOf("5", c.given));
        // One more reply is enough for the report: a running item is reported without the
        // configuration question that a complete or failed item's post-flight checks ask first.
        script.push_back(PeerAction::reply(vxtag::Ok));
        serve(script);
        StreamCapture err(stderr);
        VxWork work;
        ASSERT_EQ(vxrequestwork(work), 1);
        // The caller's item already carries the raised number after the request, 3 for a given 0,
        // so the report adds its 3 on top of that.
        EXPECT_EQ(work.seq(), c.confirmed);
        ASSERT_EQ(vxreportwork(work), 1);
        const auto s = seen(5);
        ASSERT_EQ(s.size(), 5u);
        // Requests 0 and 1 are the job id and the configuration question and hold no item. The
        // confirmation, the notice and the report follow as 2, 3 and 4.
        ASSERT_TRUE(s[2].work && s[3].work && s[4].work);
        EXPECT_EQ(s[2].work->seq(), c.confirmed);
        EXPECT_EQ(s[3].work->seq(), c.confirmed);
        EXPECT_EQ(s[4].work->seq(), c.reported);
    }

    // An item this process never requested: its first report carries 3, the next 6; a
    // negative job id is the assignment's, and keys the item.
    serve({PeerAction::reply(vxtag::Ok), PeerAction::reply(vxtag::Ok)});
    // Each pass builds a new item that has no sequence number of its own, so the 6 of the second
    // report can only come from a count the process keeps for this item. The name "9" is not used
    // above, so that count starts at 0.
    for (int i = 0; i < 2; ++i) {
        VxWork unrequested;
        unrequested.pid(-1);
        unrequested.subid(-1);
        unrequested.name(VxString("9"));
        unrequested.status(VxStatus(VxStatus::Running));
        ASSERT_EQ(vxreportwork(unrequested), 1);
    }
    const auto s = seen(2);
    ASSERT_EQ(s.size(), 2u);
    ASSERT_TRUE(s[0].work && s[1].work);
    EXPECT_EQ(s[0].work->seq(), 3);
    EXPECT_EQ(s[1].work->seq(), 6);
    EXPECT_EQ(s[0].work->pid(), 12);
    EXPECT_EQ(s[0].work->subid(), 3);
    // A work report names the machine it is sent from, not the host of the assignment, which is
    // "node7" here.
    EXPECT_EQ(str(s[0].work->host()), str(vxthishostname()));
}

TEST_F(JobInstanceTest, ARequestAsThePeersReadItAndTheEndsOfTheAgenda) {
    serve(handsOut(itemOf("1-4")));
    StreamCapture err(stderr);
    VxWork work;
    ASSERT_EQ(vxrequestwork(work), 1);
    EXPECT_TRUE(work.running());
    // The question, the pre-flight configuration, the confirmation to the sub-supervisor,
    // the notice to the worker.
    const auto id = firstRequest<VxJobId>(vxtag::RequestWork);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->id(), 12);
    EXPECT_EQ(id->subid(), 3);
    // The confirmation and the notice carry the same tag, so ReportWork appears twice, and the
    // pre-flight question has to come before both.
    EXPECT_EQ(tagsSeen(4), (std::vector<int>{vxtag::RequestWork, vxtag::WorkerConfig, vxtag::ReportWork,
                                             vxtag::ReportWork}));
    EXPECT_NE(err.text().find("requesting work for: 12.3\ngot work: 12:1-4 - running\n"), std::string::npos)
        << err.text();

    // A complete or a pending item ends the agenda: no frames, nothing more sent.
    for (int status : {VxStatus::Complete, VxStatus::Pending}) {
        SCOPED_TRACE(status);
        // The successful request above has set this variable, so it must be cleared before its
        // absence can prove anything.
        env.unset("VX_FRAME_NUMBER");
        serve({PeerAction::reply(vxtag::Ok, itemOf("8", 0, status))});
        VxWork last;
        // The call returns 1 at the end of the agenda as well; only the item's status tells the
        // caller to stop.
        EXPECT_EQ(vxrequestwork(last), 1);
        EXPECT_EQ(last.status().integervalue(), status);
        EXPECT_EQ(envOf("VX_FRAME_NUMBER"), "<unset>");
        EXPECT_EQ(peer().requests(1, 300).size(), 1u);
    }
    // The two ends are told apart in the log: a complete item is logged as the job being done, a
    // pending one as an order to leave early.
    EXPECT_NE(log.text().find("complete notification - job done: 12\n"), std::string::npos);
    EXPECT_NE(log.text().find("preempt order received - job should exit: 12\n"), std::string::npos);
}

TEST_F(JobInstanceTest, WhatIsNoWorkItemEndsTheInstanceQuietly) {
    VxError peerError;
    peerError.value(2054);
    struct Case {
        const char* what;
        int tag;
        VxPack* content;
        const char* line;
    };
    // An item is accepted only if the tag is Ok and the content is a work item. The last case has
    // the right content under the wrong tag and fails like the others.
    const Case cases[] = {
        {"no content", vxtag::Ok, nullptr, "ERROR: work request malformed"},
        {"a string list", vxtag::Ok, new VxStringList(), "ERROR: supe returned incorrect data"},
        {"an error record", vxtag::Error, new VxError(peerError), "ERROR: supe returned incorrect data"},
        {"a refused item", vxtag::Refused, itemOf("1"), "ERROR: supe returned incorrect data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve({PeerAction::reply(c.tag, c.content)});
        // A new capture for each case, since three cases expect the same line and one left from an
        // earlier case would satisfy the check.
        LogCapture lines;
        StreamCapture err(stderr);
        VxWork work;
        // The item starts as running, so complete() below can only be the call's doing. A caller
        // that loops on the status thus stops even if it ignores the returned 0.
        work.status(VxStatus(VxStatus::Running));
        EXPECT_EQ(vxrequestwork(work), 0);
        EXPECT_TRUE(work.complete());
        EXPECT_NE(lines.text().find(std::string(c.line) + "\n"), std::string::npos) << lines.text();
        EXPECT_EQ(peer().requests(1, 300).size(), 1u);
        EXPECT_EQ(envOf("VX_FRAME_NUMBER"), "<unset>");
    }
}

TEST_F(JobInstanceTest, RetryDelaysAreSleptUpToAnHour) {
    struct Case {
        int delay;
        std::vector<int> slept;
    };
    // A delay of 0 makes no sleep call at all, 7 is slept as given, and 1000000 is cut to 3600.
    const Case cases[] = {{0, {}}, {7, {7}}, {1000000, {3600}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        VxWork* item = itemOf("3");
        item->count(2);
        item->retrydelay(c.delay);
        serve(handsOut(item));
        // The pauses are recorded and not really waited for. The record must be emptied so that
        // each case sees only its own.
        sleeps.clear();
        StreamCapture err(stderr);
        VxWork work;
        EXPECT_EQ(vxrequestwork(work), 1);
        EXPECT_EQ(sleeps.seconds(), c.slept);
        // The delay comes on top of the normal conversation: all four requests are still sent.
        EXPECT_EQ(peer().requests(4).size(), 4u);
    }
    EXPECT_NE(log.text().find("work[12:3] auto-retry[2]\n"), std::string::npos);
    EXPECT_NE(log.text().find("sleeping for retrydelay[3600] seconds\n"), std::string::npos);
}

// A first request that gets no answer within the client's wait is tried again after a
// pause, and the item then comes.
TEST_F(JobInstanceTest, AStalledRequestIsTriedAgainSlow) {
    // The stalled answer uses up the first connection; the four replies of a normal request then
    // serve the second attempt.
    std::vector<PeerAction> script{PeerAction::stall(7000)};
    for (PeerAction& a : handsOut(itemOf("2")))
        script.push_back(a);
    serve(script);
    StreamCapture err(stderr);
    VxWork work;
    EXPECT_EQ(vxrequestwork(work), 1);
    EXPECT_EQ(str(work.name()), "2");
    // Exactly one pause lies between the two attempts. Its length is not fixed, so only its bounds
    // of 5 and 10 seconds are checked.
    ASSERT_EQ(sleeps.seconds().size(), 1u);
    EXPECT_GE(sleeps.seconds()[0], 5);
    EXPECT_LE(sleeps.seconds()[0], 10);
}

// ---- flight checks around an item ----

TEST_F(JobInstanceTest, AFailingPreFlightFailsTheItemWithoutTellingAnyone) {
    mine.job().agenda_preflights(VxString("exit 3"));
    // Two replies suffice because the failing check stops the conversation after the configuration
    // question.
    serve({PeerAction::reply(vxtag::Ok, itemOf("4-6")), noWorkerChecks()});
    StreamCapture err(stderr);
    VxWork work;
    // The call still returns 1: an item was received, and its failure shows only in its status.
    stdoutOf([&] { EXPECT_EQ(vxrequestwork(work), 1); });
    EXPECT_TRUE(work.failed());
    EXPECT_EQ(str(work.name()), "4-6");
    // The frame variables are set even though the item fails.
    EXPECT_EQ(envOf("VX_FRAME_START"), "4");
    EXPECT_EQ(tagsSeen(2), (std::vector<int>{vxtag::RequestWork, vxtag::WorkerConfig}));
    // Asking for a third request gives it time to arrive; getting only two back shows that none
    // was sent.
    EXPECT_EQ(peer().requests(3, 300).size(), 2u);  // no confirmation, no notice
    EXPECT_NE(log.text().find("ERROR: agenda preflights returned error(3). Skipping the processing of agenda "
                              "item[12:4-6]\n"),
              std::string::npos)
        << log.text();
}

TEST_F(JobInstanceTest, AFailingPostFlightReportsTheItemFailed) {
    mine.job().agenda_postflights(VxString("exit 2"));
    // The configuration question comes before the report, because the post-flight result decides
    // which status the report carries.
    serve({noWorkerChecks(), PeerAction::reply(vxtag::Ok)});
    StreamCapture err(stderr);
    std::unique_ptr<VxWork> work(itemOf("4", 0, VxStatus::Complete));
    stdoutOf([&] { EXPECT_EQ(vxreportwork(*work), 1); });
    EXPECT_TRUE(work->failed());
    // The variable keeps the status the item had before the check failed, "complete", while the
    // item itself and the report sent to the peer say failed.
    EXPECT_EQ(envOf("VX_FRAME_STATUS"), "complete");
    const auto s = seen(2);
    ASSERT_EQ(s.size(), 2u);
    ASSERT_TRUE(s[1].work);
    EXPECT_TRUE(s[1].work->failed());
    EXPECT_NE(
        log.text().find("ERROR: agenda postflights returned error(2) for agenda item[12:4]-- setting its "
                        "status to \"failed\"\n"),
        std::string::npos);
}

TEST_F(JobInstanceTest, AFailedItemPausesOnlyWhenItsJobMigratesOnFrameRetry) {
    struct Case {
        bool migrates;
        std::vector<int> slept;
    };
    for (const Case& c : {Case{false, {}}, Case{true, {20}}}) {
        SCOPED_TRACE(c.migrates);
        // With this flag set, the report of a failed item pauses for 20 seconds; without it there
        // is no pause. The report succeeds either way.
        mine.job().flags(c.migrates ? 0x10000 : 0);
        serve({noWorkerChecks(), PeerAction::reply(vxtag::Ok)});
        sleeps.clear();
        StreamCapture err(stderr);
        std::unique_ptr<VxWork> work(itemOf("4", 0, VxStatus::Failed));
        EXPECT_EQ(vxreportwork(*work), 1);
        EXPECT_EQ(sleeps.seconds(), c.slept);
    }
}

// ---- the retrying reports ----

TEST_F(JobInstanceTest, AWorkReportTriesAgainOnlyAfterAnError) {
    // An Error answer leads to another try, while a Refused one is final. Both scripts hold no
    // configuration reply, as the item is still running.
    serve({PeerAction::reply(vxtag::Error), PeerAction::reply(vxtag::Ok)});
    std::unique_ptr<VxWork> work(itemOf("4"));
    EXPECT_EQ(vxreportwork(*work), 1);
    ASSERT_EQ(sleeps.seconds().size(), 1u);
    // The length of the pause varies between runs, so it is read from the record and then used to
    // build the exact log line expected below.
    const int p = sleeps.seconds()[0];
    EXPECT_GE(p, 5);
    EXPECT_LE(p, 10);
    // Comparing all warnings as one text also catches an additional warning, which a search for
    // single lines would miss.
    EXPECT_EQ(logLinesWith(log.text(), "WARNING: "),
              "WARNING: work report attempt[0] failed (supervisor down?); resending.\n"
              "WARNING: sleeping [" +
                  std::to_string(p) + "] seconds before retry.\n");

    // Refused: no success, at once, recorded.
    serve({PeerAction::reply(vxtag::Refused)});
    sleeps.clear();
    EXPECT_EQ(vxreportwork(*work), 0);
    EXPECT_TRUE(sleeps.seconds().empty());
    EXPECT_EQ(vxerror().integervalue(), 2054);
    EXPECT_EQ(peer().requests(2, 300).size(), 1u);
}

TEST_F(JobInstanceTest, AWorkReportGivesUpAfter1440Tries) {
    RefusingPort refusing;
    configure(refusing.port);
    std::unique_ptr<VxWork> work(itemOf("4"));
    EXPECT_EQ(vxreportwork(*work), 0);
    // A pause follows each failed try, the last one included, so there are as many pauses as
    // tries. Tries are numbered from 0, which makes 1439 the last.
    EXPECT_EQ(sleeps.seconds().size(), 1440u);
    const std::string text = log.text();
    EXPECT_EQ(countOf(text, "WARNING: work report attempt["), 1440u);
    EXPECT_NE(text.find("WARNING: work report attempt[1439] failed; resending.\n"), std::string::npos);
    EXPECT_NE(text.find("ERROR unable to report on work: 12.3 - running\n"), std::string::npos);
}

TEST_F(JobInstanceTest, AJobReportDoublesItsPause) {
    serve({PeerAction::reply(vxtag::Ok)});
    // The caller fills in only the status; the job id, the subjob id and the host that the peer
    // reads are taken from the assignment.
    VxSubjob subjob;
    subjob.status(VxStatus(VxStatus::Complete));
    EXPECT_EQ(vxreportjob(subjob), 1);
    EXPECT_TRUE(sleeps.seconds().empty());
    const auto sent = firstRequest<VxSubjob>(vxtag::ReportJob);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->pid(), 12);
    EXPECT_EQ(sent->id(), 3);
    EXPECT_EQ(str(sent->host()), "node7");
    EXPECT_TRUE(sent->status().complete());

    // Four errors make four pauses, each twice the one before. If the first is 3 seconds, they are
    // 3, 6, 12 and 24.
    serve({PeerAction::reply(vxtag::Error), PeerAction::reply(vxtag::Error), PeerAction::reply(vxtag::Error),
           PeerAction::reply(vxtag::Error), PeerAction::reply(vxtag::Ok)});
    EXPECT_EQ(vxreportjob(VxStatus(VxStatus::Failed)), 1);
    ASSERT_EQ(sleeps.seconds().size(), 4u);
    const int p = sleeps.seconds()[0];
    EXPECT_GE(p, 1);
    EXPECT_LE(p, 5);
    EXPECT_EQ(sleeps.seconds(), (std::vector<int>{p, 2 * p, 4 * p, 8 * p}));
    EXPECT_EQ(countOf(log.text(), "WARNING: worker reports a general problem... will retry again.\n"), 4u);
}

// A retry pause that a signal cuts short with a give-up ends the retrying reports with
// their failure at once: no further tries, and the job report does not end the process.
TEST_F(JobInstanceTest, AReportWhosePauseGaveUpToASignalFailsAtOnce) {
    RefusingPort refusing;
    configure(refusing.port);
    InterruptQuestion question(true);
    // Each pause now checks for an interrupt instead of sleeping, which stands in for a signal
    // arriving in the middle of it.
    _vx_time_sleep_hook([](int) { VxInterrupt::interrupted(); });
    std::unique_ptr<VxWork> work(itemOf("4"));
    EXPECT_EQ(vxreportwork(*work), 0);
    EXPECT_EQ(countOf(log.text(), "WARNING: work report attempt["), 1u);
    // The decision to give up stays in force until it is cleared; without this line the job report
    // would start out already interrupted and its own pause would not be what is tested.
    VxInterrupt::clear();
    VxSubjob subjob;
    EXPECT_EQ(vxreportjob(subjob), 0);
    EXPECT_EQ(log.text().find("I'm exiting now"), std::string::npos);
    // One question for each report: after giving up, neither of them goes on to another pause.
    EXPECT_EQ(question.count(), 2);
}

using JobInstanceDeathTest = JobInstanceTest;

// The suite has its own name because gtest runs suites ending in DeathTest before the others.
// EXPECT_EXIT makes the call in a child process, so the log must be kept where the parent can read
// what the child wrote.
TEST_F(JobInstanceDeathTest, OnlyAJobReportEndsTheProcess) {
    serve({PeerAction::reply(vxtag::Shutdown)});
    VxSubjob subjob;
    EXPECT_EXIT(vxreportjob(subjob), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(log.text().find("received order to shutdown.\n"), std::string::npos) << log.text();

    // Without any worker the job report ends the process once its tries are used up, whereas a
    // work report in the same situation just returns 0.
    RefusingPort refusing;
    configure(refusing.port);
    EXPECT_EXIT(vxreportjob(subjob), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(log.text().find("the worker seems dead...  I'm exiting now. \n"), std::string::npos);
}

// ---- the assignment and its accessors ----

TEST_F(JobInstanceTest, TheAssignmentComesAfterAnError) {
    // The assignment from SetUp has to go first; the ids to ask for then come from these two
    // variables, and they appear in the printed line and in the request.
    _vx_set_assign(nullptr);
    env.set("VXJOBID", "12");
    env.set("VXSUBID", "3");
    VxAssignment* sent = new VxAssignment();
    sent->job().id(12);
    sent->subjob().id(3);
    serve({PeerAction::reply(vxtag::Error), PeerAction::reply(vxtag::Ok, sent)});
    EXPECT_EQ(stdoutOf(_vx_init_assign), "getting job details for: 12.3\n");
    EXPECT_EQ(vxjobid(), 12);
    EXPECT_EQ(vxsubid(), 3);
    EXPECT_EQ(sleeps.seconds().size(), 1u);
    EXPECT_NE(
        log.text().find("WARNING: init assign api request attempt[0] failed (worker down?); resending.\n"),
        std::string::npos);
    const auto id = firstRequest<VxJobId>(vxtag::InstanceAssignment);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->id(), 12);
    EXPECT_EQ(id->subid(), 3);
}

TEST_F(JobInstanceTest, OnlyAnAssignmentBecomesOne) {
    struct Case {
        const char* what;
        int tag;
        VxPack* content;
        int error;  // vxerror() afterwards
    };
    const Case cases[] = {
        {"a string list", vxtag::Ok, new VxStringList(), -1},
        {"nothing", vxtag::Ok, nullptr, -1},
        {"a refused assignment", vxtag::Refused, new VxAssignment(), 2054},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the assignment of SetUp and the error of the case before, either of which would
        // otherwise show through in the checks below.
        _vx_api_reset();
        serve({PeerAction::reply(c.tag, c.content)});
        StreamCapture err(stderr);
        stdoutOf(_vx_init_assign);
        EXPECT_EQ(vxjobobj(), nullptr);
        EXPECT_EQ(vxerror().integervalue(), c.error);
        // An answer of the wrong kind is final: unlike an Error answer, it is not followed by
        // another try.
        EXPECT_TRUE(sleeps.seconds().empty());
    }
}

TEST_F(JobInstanceTest, NoWorkerNoAssignment) {
    RefusingPort refusing;
    configure(refusing.port);
    StreamCapture err(stderr);
    stdoutOf(_vx_init_assign);
    EXPECT_EQ(sleeps.seconds().size(), 1440u);
    EXPECT_NE(err.text().find("ERROR: unable to contact worker... recommending immediate shutdown.\n"),
              std::string::npos);
    // The assignment from SetUp was in place before the call, so null here shows that a failed
    // attempt to fetch one also drops the old one.
    EXPECT_EQ(vxsubjobobj(), nullptr);
}

TEST_F(JobInstanceTest, AccessorsWithAndWithoutAnAssignment) {
    {
        StreamCapture err(stderr);
        EXPECT_EQ(vxjobid(), 12);
        EXPECT_EQ(vxsubid(), 3);
        // The accessors return the address of the assignment's own parts, so what a caller changes
        // through them changes the assignment.
        EXPECT_EQ(vxjobobj(), &mine.job());
        EXPECT_EQ(vxsubjobobj(), &mine.subjob());
        EXPECT_EQ(err.text(), "");
    }
    _vx_set_assign(nullptr);
    StreamCapture err(stderr);
    EXPECT_EQ(vxjobid(), 0);
    EXPECT_EQ(vxsubid(), 0);
    EXPECT_EQ(vxjobobj(), nullptr);
    EXPECT_EQ(vxsubjobobj(), nullptr);
    // Each of the four accessors above writes the line once, and none of them tries to fetch an
    // assignment.
    EXPECT_EQ(countOf(err.text(), "ERROR: couldn't obtain assignment\n"), 4u);
    VxSubjob subjob;
    EXPECT_EQ(vxreportjob(subjob), 0);
    EXPECT_NE(log.text().find("unable to report job...  assignment not available.\n"), std::string::npos);
}

// ---- development mode ----

TEST_F(JobInstanceTest, DevelopmentModeHandsOutTheAgendaAndSendsNothing) {
    // Nothing answers on this port, so a call that tried to connect would leave pauses and log
    // lines behind; the end of the test checks that there are none.
    RefusingPort refusing;
    configure(refusing.port);
    mine.develop(1);
    for (const char* name : {"1", "2"})
        mine.job().agenda().pushOwned(itemOf(name, 0, VxStatus::Pending));
    _vx_set_assign(&mine);
    StreamCapture err(stderr);
    std::vector<std::string> got;
    // Two requests more than there are items: an exhausted agenda keeps answering with a nameless
    // complete item and a return value of 1.
    for (int i = 0; i < 4; ++i) {
        VxWork work;
        EXPECT_EQ(vxrequestwork(work), 1);
        got.push_back(str(work.name()) + " " + str(work.status().value()));
    }
    // The items were queued as pending but are handed out as running, each once and in the order
    // of the agenda.
    EXPECT_EQ(got, (std::vector<std::string>{"1 running", "2 running", " complete", " complete"}));
    EXPECT_EQ(envOf("VX_FRAME_NUMBER"), "<unset>");
    VxWork done;
    done.name(VxString("1"));
    done.status(VxStatus(VxStatus::Running));
    // Reporting an item that is still running only gives a warning in this mode; the call
    // succeeds.
    EXPECT_EQ(vxreportwork(done), 1);
    EXPECT_EQ(vxreportjob(VxStatus(VxStatus::Complete)), 1);
    EXPECT_NE(log.text().find("WARNING: work not set to complete.  Is this ok?\n"), std::string::npos);
    EXPECT_NE(log.text().find("dev - reporting status on job: complete\n"), std::string::npos);
    EXPECT_EQ(countOf(err.text(), "dev - requesting work.\n"), 4u);
    EXPECT_TRUE(sleeps.seconds().empty());
    EXPECT_EQ(log.text().find("unable to establish"), std::string::npos);

    // A developing assignment that goes away leaves nothing to hand out.
    _vx_set_assign(nullptr);
    VxWork none;
    EXPECT_EQ(vxrequestwork(none), 1);
    EXPECT_TRUE(none.complete());
}

// ---- variables ----

TEST_F(JobInstanceTest, VariablesGoWhereTheirClassLives) {
    enum Where { Nowhere, Supervisor, Worker };
    struct Case {
        int cls;
        Where get, set, del;
    };
    // Host and scoped variables are read and set at the local worker but deleted at the
    // supervisor, so one class can involve both peers. Class 0 is sent nowhere and each call on it
    // fails.
    const Case cases[] = {
        {0, Nowhere, Nowhere, Nowhere},
        {VX_VARIABLE_JOB, Supervisor, Supervisor, Supervisor},
        {VX_VARIABLE_GLOBAL, Supervisor, Supervisor, Supervisor},
        {VX_VARIABLE_HOST, Worker, Worker, Supervisor},
        {VX_VARIABLE_SCOPED, Worker, Worker, Supervisor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        std::vector<PeerAction> sup, wrk;
        // Adds a reply to the script of the peer that should be asked. Content for Nowhere is
        // deleted here, since no reply takes it over.
        auto answer = [&](Where w, VxPack* content) {
            if (w != Nowhere)
                (w == Supervisor ? sup : wrk).push_back(PeerAction::reply(vxtag::Ok, content));
            else
                delete content;
        };
        // The scripts are filled in the order of the calls below, get, set, delete, because a peer
        // answers its connections in that order.
        answer(c.get, new VxVariable(VxString("v")));
        answer(c.set, nullptr);
        answer(c.del, nullptr);
        servePair(sup, wrk);
        VxVariableId id(-1, VxString("frames"));
        id.cls(c.cls);
        VxVariable read;
        EXPECT_EQ(vxgetvariable(id, read), c.get != Nowhere ? 1 : 0);
        if (c.get != Nowhere) {
            EXPECT_EQ(str(read.value()), "v");
            // The id was made with -1, which the call replaces in the caller's own object with the
            // job id of the assignment.
            EXPECT_EQ(id.pid(), 12);
        }
        VxVariable v(VxString("x"));
        v.pid(-1);
        v.cls(c.cls);
        int set = -1;
        // Only setting a variable of an unknown class prints something; getting and deleting one
        // just return 0.
        EXPECT_EQ(stdoutOf([&] { set = vxsetvariable(v); }),
                  c.set == Nowhere ? "unidentified type!!!\n" : "");
        EXPECT_EQ(set, c.set != Nowhere ? 1 : 0);
        EXPECT_EQ(vxdeletevariable(id), c.del != Nowhere ? 1 : 0);

        std::vector<int> expectSup, expectWrk;
        const int tags[] = {vxtag::GetVariable, vxtag::SetVariable, vxtag::DeleteVariable};
        const Where where[] = {c.get, c.set, c.del};
        // For a host variable this gives the worker GetVariable and SetVariable and the supervisor
        // only DeleteVariable.
        for (int i = 0; i < 3; ++i)
            if (where[i] != Nowhere) (where[i] == Supervisor ? expectSup : expectWrk).push_back(tags[i]);
        std::vector<int> sawSup, sawWrk;
        for (const auto& r : peer().requests(expectSup.size(), 500)) {
            VxMessage m;
            ASSERT_TRUE(TestPeer::decode(r.payload, m));
            sawSup.push_back(m.tag());
        }
        for (const auto& r : workers().requests(expectWrk.size(), 500)) {
            VxMessage m;
            ASSERT_TRUE(TestPeer::decode(r.payload, m));
            sawWrk.push_back(m.tag());
        }
        // Comparing both complete lists also catches a request that went to the wrong peer, since
        // it would be missing in one and extra in the other.
        EXPECT_EQ(sawSup, expectSup);
        EXPECT_EQ(sawWrk, expectWrk);
    }
}

TEST_F(JobInstanceTest, OnlyAVariableIsReadAndRefusalsFail) {
    struct Case {
        const char* what;
        int tag;
        VxPack* content;
        int get, set;
    };
    const Case cases[] = {
        {"a variable", vxtag::Ok, new VxVariable(VxString("v")), 1, 1},
        {"a string list", vxtag::Ok, new VxStringList(), 0, 1},
        {"nothing", vxtag::Ok, nullptr, 0, 1},
        {"a refusal", vxtag::Refused, new VxVariable(VxString("v")), 0, 0},
        {"an error", vxtag::Error, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second reply carries only the tag, which is all that setting looks at. That is why a
        // string list under Ok fails the get and the set still succeeds.
        serve({PeerAction::reply(c.tag, c.content), PeerAction::reply(c.tag)});
        VxVariableId id(5, VxString("frames"));
        id.cls(VX_VARIABLE_JOB);
        VxVariable read(VxString("before"));
        EXPECT_EQ(vxgetvariable(id, read), c.get);
        // A failed get leaves the caller's variable as it was, so "before" must still be there.
        EXPECT_EQ(str(read.value()), c.get ? "v" : "before");
        VxVariable v(VxString("x"));
        v.cls(VX_VARIABLE_GLOBAL);
        EXPECT_EQ(vxsetvariable(v), c.set);
    }
}

}  // namespace
