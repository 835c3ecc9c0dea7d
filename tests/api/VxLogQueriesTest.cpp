// Logs, history and queue counts: local reads from a log tree, the supervisor's chunked
// log read with its bound, one instance's log bytes from an offset, and every reply the
// list readers must survive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "api/VxApi.h"
#include "api/VxApiTesting.h"
#include "api/VxCallRows.h"
#include "api/VxLogChunks.h"
#include "core/VxLimits.h"
#include "core/VxTypeCodes.h"
#include "job/VxLog.h"
#include "tests/support/ApiContract.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/CpuTime.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kChunk = 1024000;

struct Piece {
    int jobid;
    int subid;
    std::string text;
};

VxLogList* logsOf(const std::vector<Piece>& pieces) {
    VxLogList* list = new VxLogList();
    for (const Piece& p : pieces) {
        VxLog* log = new VxLog();
        log->jobid(p.jobid);
        log->subid(p.subid);
        log->data(p.text.data(), static_cast<int>(p.text.size()));
        list->pushOwned(log);
    }
    return list;
}

// A null element of the list shows as the piece {-1, -1, "<null>"}.
std::vector<Piece> piecesOf(const VxLogList& list) {
    std::vector<Piece> out;
    for (int i = 0; i < list.length(); ++i) {
        const VxLog* log = list.get(i);
        out.push_back(log == nullptr ? Piece{-1, -1, "<null>"}
                                     : Piece{log->jobid(), log->subid(), str(log->data())});
    }
    return out;
}

bool operator==(const Piece& a, const Piece& b) {
    return a.jobid == b.jobid && a.subid == b.subid && a.text == b.text;
}

VxCommand commandOfJob(int id) {
    VxCommand c;
    c.jobids().pushOwned(new VxJobId(id));
    return c;
}

// "name=value" of each filter's first field, in order.
std::vector<std::string> filtersOf(const VxCommand& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.filters().length(); ++i) {
        const VxFilter* f = c.filters().get(i);
        out.push_back(str(f->name()) + "=" +
                      (f->fields().length() > 0 ? str(f->fields().get(0)->value()) : ""));
    }
    return out;
}

// The "pos" field of each request the peer read, decoded.
std::vector<std::string> positionsAsked(TestPeer& peer, size_t count) {
    std::vector<std::string> out;
    for (const auto& r : peer.requests(count)) {
        VxMessage m;
        if (!TestPeer::decode(r.payload, m)) return {"<undecodable>"};
        const VxCommand* c = dynamic_cast<const VxCommand*>(m.content());
        if (c == nullptr) return {"<no command>"};
        std::string pos = "-";
        for (int i = 0; i < c->filters().length(); ++i)
            if (str(c->filters().get(i)->name()) == "pos")
                pos = str(c->filters().get(i)->fields().get(0)->value());
        out.push_back(std::to_string(m.tag()) + ":" + pos);
    }
    return out;
}

// A log tree in a temporary directory, named as the client and worker log root.
class LogQueriesTest : public ApiFixture {
public:
    void TearDown() override {
        _vx_remote_log_cap(0);
        ApiFixture::TearDown();
    }
    std::string rootConfig() const {
        return "client_logpath = " + tree.path() + "\nworker_logpath = " + tree.path() + "\n";
    }
    TestPeer& serveLogs(const std::vector<PeerAction>& script) {
        return serve(script, Reach::Override, rootConfig());
    }
    // The log file of an instance in the tree, with bytes.
    std::string writeLog(int id, int sub, int cls, const std::string& bytes) {
        VxLog::jobbuilddir(VxString(tree.path().c_str()), id);
        const std::string path = str(VxLog::joblogfile(VxString(tree.path().c_str()), id, sub, cls));
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    }

    TempDir tree;
};

using LogQueriesContract = LogQueriesTest;

TEST(LogQueryRows, AreTheirTable) {
    EXPECT_EQ(describeRows({&vxrow::stdoutlog, &vxrow::stderrlog, &vxrow::stats, &vxrow::hist,
                            &vxrow::queuesummary, &vxrow::queuetally}),
              "vxstdout 104 supervisor set | - | 4:- 3:- | 37 list print | move\n"
              "vxstderr 105 supervisor set | - | 4:- 3:- | 37 list print | move\n"
              "vxstats 110 supervisor set | - | 4:- 3:- | 37 list print | move\n"
              "vxhist 103 supervisor set | - | 4:- 3:- | 35 list print | move\n"
              "vxqueuesummary 106 supervisor set | - | 4:- 3:- | 39 list print | move\n"
              "vxqueuetally 115 supervisor set | - | 4:- 3:- | 39 list print | move\n");
}

// One list reader under the contract: the normal reply's two elements come behind the
// one the caller held; every failure leaves that list as it was.
template <class List, class Element>
ApiSubject listSubject(const VxCall::Row& row, int requestClass, List& out, std::function<int()> call) {
    ApiSubject s;
    s.row = &row;
    s.requestClass = requestClass;
    s.normal = [] {
        List* list = new List();
        list->pushOwned(new Element());
        list->pushOwned(new Element());
        return list;
    };
    auto held = std::make_shared<Element*>(nullptr);
    s.prepare = [&out, held] {
        // The log tree is not asked: every read goes to the peer.
        vxsetclientlogpath(VxString("USE_SUPERVISOR"));
        out.clear();
        *held = new Element();
        out.pushOwned(*held);
    };
    s.call = call;
    s.untouched = [&out, held] { return out.length() == 1 && out.get(0) == *held; };
    s.checkNormal = [&out, held] {
        ASSERT_EQ(out.length(), 3);
        EXPECT_EQ(out.get(0), *held);
    };
    s.expect = [](ApiCase c) -> ApiOutcome {
        switch (c) {
        case ApiCase::Normal:
        case ApiCase::Followed: return {1, "", Unchanged};
        case ApiCase::WrongClass:
        case ApiCase::ForgedClass: return {0, "ERROR: list object returned invalid. - 55\n", Unchanged};
        // Tag 4 is not treated apart: its content is judged as a list first, then the
        // peer's error is recorded.
        case ApiCase::OldError: return {0, "ERROR: list object returned invalid. - 52\n", "peer says no"};
        case ApiCase::Error: return {0, "ERROR: list object returned invalid. - 175\n", PeerErrorText};
        case ApiCase::ErrorNothing: return {0, "ERROR: data returned blank\n", "unspecifed error"};
        case ApiCase::Refused: return {0, "", "access denied"};
        case ApiCase::Redirected:
            return {0, "ERROR: list object returned invalid. - 63\n", "unspecifed error"};
        case ApiCase::NoContent: return {0, "ERROR: data returned blank\n", Unchanged};
        case ApiCase::Closed:
        case ApiCase::Cut:
        case ApiCase::Stalled: return {0, "", Unchanged};
        }
        return {};
    };
    return s;
}

// The log readers asked with a "len" filter: one conversation, like the other readers.
TEST_F(LogQueriesContract, LogReadersUnderTheContract) {
    VxLogList out;
    VxCommand command = commandOfJob(7);
    command.filters().pushOwned(new VxFilter(VxString("len"), VxString("100")));
    playContract(*this, listSubject<VxLogList, VxLog>(vxrow::stdoutlog, vxtype::VxCommand, out,
                                                      [&] { return vxstdout(command, out); }));
    playContract(*this, listSubject<VxLogList, VxLog>(vxrow::stderrlog, vxtype::VxCommand, out,
                                                      [&] { return vxstderr(command, out); }));
    ApiSubject stats = listSubject<VxLogList, VxLog>(vxrow::stats, vxtype::VxCommand, out,
                                                     [&] { return vxstats(command, out); });
    stats.stall = true;
    playContract(*this, stats);
    // The single request left the caller's filters as they were.
    EXPECT_EQ(filtersOf(command), (std::vector<std::string>{"len=100"}));
}

TEST_F(LogQueriesContract, HistoryAndQueueCountsUnderTheContract) {
    VxCommand command = commandOfJob(7);
    VxHistoryList history;
    playContract(*this, listSubject<VxHistoryList, VxHistory>(vxrow::hist, vxtype::VxCommand, history,
                                                              [&] { return vxhist(command, history); }));
    VxStringList names;
    names.pushOwned(new VxString("default"));
    VxDataTableList tables;
    playContract(*this,
                 listSubject<VxDataTableList, VxDataTable>(vxrow::queuesummary, vxtype::VxStringList, tables,
                                                           [&] { return vxqueuesummary(names, tables); }));
    playContract(*this, listSubject<VxDataTableList, VxDataTable>(vxrow::queuetally, 0, tables,
                                                                  [&] { return vxqueuetally(tables); }));
}

// Where each read is answered: the tree when one of the command's job ids has a directory
// there and local reads are on, else the peer.
TEST_F(LogQueriesTest, LocalReadsComeFromTheTree) {
    writeLog(42, 0, 1, "out of 42");
    writeLog(42, 0, 2, "err of 42");
    writeLog(42, 0, 3, "sts of 42");
    TempDir empty;
    enum Fn { Out, Err, Stats };
    const struct {
        const char* name;
        Fn fn;
        bool setRoot;           // vxsetclientlogpath(tree) over a configured empty root
        const char* setting;    // else this setting (nullptr: none)
        bool workOnly;          // the command names job 42 only through a work id
        const char* wantLocal;  // the text read from the tree; nullptr: asked of the peer
    } cases[] = {
        {"configured root, out", Out, false, nullptr, false, "out of 42"},
        {"configured root, err", Err, false, nullptr, false, "err of 42"},
        {"configured root, stats", Stats, false, nullptr, false, "sts of 42"},
        {"set root", Out, true, nullptr, false, "out of 42"},
        {"USE_SUPERVISOR", Out, false, "USE_SUPERVISOR", false, nullptr},
        {"USE_SUPERVISOR, stats", Stats, false, "USE_SUPERVISOR", false, nullptr},
        {"work ids only", Out, false, nullptr, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _vx_api_reset();
        const std::vector<PeerAction> script = {PeerAction::reply(1, logsOf({{42, 0, "remote"}})),
                                                PeerAction::reply(1, logsOf({{42, 0, ""}}))};
        TestPeer& peer = c.setRoot ? serve(script, Reach::Override, "client_logpath = " + empty.path() + "\n")
                                   : serveLogs(script);
        if (c.setRoot) vxsetclientlogpath(VxString(tree.path().c_str()));
        if (c.setting != nullptr) vxsetclientlogpath(VxString(c.setting));
        VxCommand command;
        if (c.workOnly)
            command.workids().pushOwned(new VxWorkId(42, VxString("render")));
        else
            command.jobids().pushOwned(new VxJobId(42));
        VxLogList out;
        const int r = c.fn == Out   ? vxstdout(command, out)
                      : c.fn == Err ? vxstderr(command, out)
                                    : vxstats(command, out);
        EXPECT_EQ(r, 1);
        ASSERT_GE(out.length(), 1);
        if (c.wantLocal != nullptr) {
            EXPECT_EQ(str(out.get(0)->data()), c.wantLocal);
            EXPECT_TRUE(peer.requests(1, 300).empty()) << "a local read sent a request";
        } else {
            EXPECT_EQ(str(out.get(0)->data()), "remote");
            EXPECT_FALSE(peer.requests(1).empty());
        }
    }
}

// The tree is writable by everyone: a log replaced by a link to the caller's own file
// reads as no log, locally and without asking the supervisor.
TEST_F(LogQueriesTest, ALinkInPlaceOfALogReadsAsNoLog) {
    TempDir mine;
    ASSERT_TRUE(mine.ok());
    const std::string secret = mine.write("secret", "only the caller may read this");
    const std::string out = writeLog(42, 0, 1, "");
    ASSERT_EQ(unlink(out.c_str()), 0);
    ASSERT_EQ(symlink(secret.c_str(), out.c_str()), 0);
    writeLog(42, 1, 1, "real");
    TestPeer& peer = serveLogs({PeerAction::reply(1, logsOf({{42, 0, "remote"}}))});
    VxCommand command;
    command.jobids().pushOwned(new VxJobId(42, 0));
    command.jobids().pushOwned(new VxJobId(42, 1));
    VxLogList logs;
    EXPECT_EQ(vxstdout(command, logs), 1);
    ASSERT_EQ(logs.length(), 2);
    EXPECT_EQ(str(logs.get(0)->data()), "");
    EXPECT_EQ(logs.get(0)->fullsize(), 0);
    EXPECT_EQ(str(logs.get(1)->data()), "real");
    EXPECT_TRUE(peer.requests(1, 300).empty());
    VxString stream("held");
    EXPECT_EQ(vxstdoutstream(42, 0, 0, stream), -1);
    EXPECT_EQ(str(stream), "");
}

TEST_F(LogQueriesTest, UnknownClassPrintsAndSendsNothing) {
    TestPeer& peer = serveLogs({PeerAction::reply(1, logsOf({}))});
    vxsetclientlogpath(VxString("USE_SUPERVISOR"));
    VxCommand command = commandOfJob(42);
    VxLogList out;
    StreamCapture err;
    EXPECT_EQ(_vx_get_log(command, out, 3), 0);
    EXPECT_EQ(err.text(), "ERROR: unknown logtype: 3\n");
    EXPECT_TRUE(peer.requests(1, 300).empty());
    EXPECT_TRUE(command.filters().length() == 0);
}

// Two and a half chunks of one instance arrive in three replies, then one that brings no
// text: four requests from the positions reached, one log holding the whole text, and the
// filters added left in the caller's command with the final position.
TEST_F(LogQueriesTest, ChunkedReadGathersOneLogPerInstance) {
    const std::string a(kChunk, 'a'), b(kChunk, 'b'), c(kChunk / 2, 'c');
    TestPeer& peer =
        serveLogs({PeerAction::reply(1, logsOf({{7, 0, a}})), PeerAction::reply(1, logsOf({{7, 0, b}})),
                   PeerAction::reply(1, logsOf({{7, 0, c}})), PeerAction::reply(1, logsOf({{7, 0, ""}}))});
    vxsetclientlogpath(VxString("USE_SUPERVISOR"));
    VxCommand command = commandOfJob(7);
    VxLogList out;
    EXPECT_EQ(vxstdout(command, out), 1);
    EXPECT_EQ(positionsAsked(peer, 4),
              (std::vector<std::string>{"104:0", "104:1024000", "104:2048000", "104:2560000"}));
    ASSERT_EQ(out.length(), 1);
    EXPECT_TRUE(str(out.get(0)->data()) == a + b + c);
    EXPECT_EQ(filtersOf(command), (std::vector<std::string>{"pos=2560000", "len=1024000"}));
}

// Instances of one job stay apart; text goes to the last log the caller already held for
// that instance; the position grows by the longest text of each reply; a negative
// position starts at 0 and the field ends at the final position; a command with "len"
// makes one request and gains no filter.
TEST_F(LogQueriesTest, ChunkedReadMergesPerInstanceAndKeepsThePosition) {
    {
        TestPeer& peer = serveLogs({PeerAction::reply(1, logsOf({{7, 0, "ab"}, {7, 1, "xyz"}})),
                                    PeerAction::reply(1, logsOf({{7, 0, "c"}, {7, 1, ""}, {8, 0, "new"}})),
                                    PeerAction::reply(1, logsOf({{7, 0, ""}, {7, 1, ""}}))});
        vxsetclientlogpath(VxString("USE_SUPERVISOR"));
        VxCommand command = commandOfJob(7);
        command.filters().pushOwned(new VxFilter(VxString("pos"), VxString("-5")));
        std::unique_ptr<VxLogList> held(logsOf({{7, 0, "old"}, {7, 0, "older"}, {9, 0, "other"}}));
        VxLogList& out = *held;
        EXPECT_EQ(vxstderr(command, out), 1);
        EXPECT_EQ(positionsAsked(peer, 3), (std::vector<std::string>{"105:0", "105:3", "105:6"}));
        EXPECT_EQ(piecesOf(out),
                  (std::vector<Piece>{
                      {7, 0, "old"}, {7, 0, "olderabc"}, {9, 0, "other"}, {7, 1, "xyz"}, {8, 0, "new"}}));
        EXPECT_EQ(filtersOf(command), (std::vector<std::string>{"pos=6", "len=1024000"}));
    }
    {
        TestPeer& peer = serveLogs({PeerAction::reply(1, logsOf({{7, 0, "tail"}}))});
        vxsetclientlogpath(VxString("USE_SUPERVISOR"));
        VxCommand command = commandOfJob(7);
        command.filters().pushOwned(new VxFilter(VxString("len"), VxString("10")));
        command.filters().pushOwned(new VxFilter(VxString("pos"), VxString("2")));
        VxLogList out;
        EXPECT_EQ(vxstdout(command, out), 1);
        EXPECT_EQ(positionsAsked(peer, 1), (std::vector<std::string>{"104:2"}));
        EXPECT_TRUE(peer.requests(2, 300).size() == 1);
        EXPECT_EQ(piecesOf(out), (std::vector<Piece>{{7, 0, "tail"}}));
        EXPECT_EQ(filtersOf(command), (std::vector<std::string>{"len=10", "pos=2"}));
    }
}

// Null elements of the caller's list are no logs: each of the three readers skips them in
// the merge and leaves them where they stood, while text still joins the caller's log.
TEST_F(LogQueriesTest, ChunkedReadSkipsNullElementsOfTheCallersList) {
    const struct {
        const char* name;
        int (*read)(VxCommand&, VxLogList&);
        int tag;
    } readers[] = {
        {"vxstdout", vxstdout, 104},
        {"vxstderr", vxstderr, 105},
        {"_vx_get_log", [](VxCommand& c, VxLogList& out) { return _vx_get_log(c, out, 1); }, 104},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        TestPeer& peer = serveLogs({PeerAction::reply(1, logsOf({{7, 0, "ab"}, {8, 0, "n"}})),
                                    PeerAction::reply(1, logsOf({{7, 0, ""}}))});
        vxsetclientlogpath(VxString("USE_SUPERVISOR"));
        VxCommand command = commandOfJob(7);
        VxLogList out;
        out.push(nullptr);
        std::unique_ptr<VxLogList> held(logsOf({{7, 0, "old"}}));
        out.push(held->shift());
        out.push(nullptr);
        EXPECT_EQ(r.read(command, out), 1);
        EXPECT_EQ(positionsAsked(peer, 2),
                  (std::vector<std::string>{std::to_string(r.tag) + ":0", std::to_string(r.tag) + ":2"}));
        EXPECT_EQ(piecesOf(out),
                  (std::vector<Piece>{{-1, -1, "<null>"}, {7, 0, "oldab"}, {-1, -1, "<null>"}, {8, 0, "n"}}));
    }
}

// A chunk that fails ends the read with 0; what earlier chunks brought stays, and the
// position field holds where they ended.
TEST_F(LogQueriesTest, FailedChunkKeepsWhatCameBefore) {
    const std::string a(kChunk, 'a'), b(kChunk, 'b');
    for (bool closes : {true, false}) {
        SCOPED_TRACE(closes ? "closed" : "no content");
        TestPeer& peer =
            serveLogs({PeerAction::reply(1, logsOf({{7, 0, a}})), PeerAction::reply(1, logsOf({{7, 0, b}})),
                       closes ? PeerAction::closeNow() : PeerAction::reply(1)});
        vxsetclientlogpath(VxString("USE_SUPERVISOR"));
        VxCommand command = commandOfJob(7);
        VxLogList out;
        StreamCapture err;
        EXPECT_EQ(vxstdout(command, out), 0);
        EXPECT_EQ(err.text(), closes ? "" : "ERROR: data returned blank\n");
        ASSERT_EQ(out.length(), 1);
        EXPECT_TRUE(str(out.get(0)->data()) == a + b);
        EXPECT_EQ(filtersOf(command), (std::vector<std::string>{"pos=2048000", "len=1024000"}));
        EXPECT_EQ(peer.requests(3).size(), 3u);
    }
}

// A peer that never sends the empty chunk: the read stops with 0 once it has gathered the
// bound, keeping what came, and asks no more. Replies of many empty logs and one byte
// count each log, so they reach the bound too.
TEST_F(LogQueriesTest, ReadStopsAtTheBound) {
    const std::string full(kChunk, 'f');
    std::vector<Piece> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back({7, i, ""});
    many.push_back({7, 0, "x"});
    const long long perManyReply = 1001 * vxlimit::RemoteLogCharge + 1;
    const struct {
        const char* name;
        std::vector<Piece> reply;
        long long cap;
        size_t logs;
        size_t text;  // of the first log
    } cases[] = {
        {"full chunks", {{7, 0, full}}, 3LL * kChunk, 1, 3u * kChunk},
        {"empty logs and a byte", many, 3 * perManyReply, 1000, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PeerAction> script;
        for (int i = 0; i < 5; ++i)
            script.push_back(PeerAction::reply(1, logsOf(c.reply)));
        TestPeer& peer = serveLogs(script);
        vxsetclientlogpath(VxString("USE_SUPERVISOR"));
        _vx_remote_log_cap(c.cap);
        VxCommand command = commandOfJob(7);
        VxLogList out;
        EXPECT_EQ(vxstdout(command, out), 0);
        ASSERT_EQ(static_cast<size_t>(out.length()), c.logs);
        EXPECT_EQ(static_cast<size_t>(out.get(0)->data().length()), c.text);
        EXPECT_EQ(peer.requests(4, 500).size(), 3u) << "asked again after the bound";
    }
}

// Each log of a reply finds the last log of its instance through an index, so a reply of
// ten times the instances costs about ten times as much; a scan of the output per log
// would cost a hundred times. The bound lies between the two. The cost of a reply of
// 4,000 is taken from ten such replies merged side by side, so that both sizes hold as
// many logs at once and the ratio shows the index's work rather than how much of it the
// processor's caches hold; each size takes its best of several rounds, so that only a
// real fault fails it.
TEST(LogChunks, MergeIsLinearInTheInstances) {
    const int total = 40000;
    auto merge = [&](int instances) {
        const int side = total / instances;
        double best = 1e9;
        for (int round = 0; round < 5; ++round) {
            std::vector<Piece> pieces;
            for (int i = 0; i < instances; ++i)
                pieces.push_back({1 + i % 7, i, "t"});
            std::vector<std::unique_ptr<VxLogList>> replies, outs;
            std::vector<std::unique_ptr<VxLogChunks>> chunks;
            for (int s = 0; s < side; ++s) {
                replies.emplace_back(logsOf(pieces));
                outs.emplace_back(new VxLogList());
                chunks.emplace_back(new VxLogChunks(*outs.back(), 0, vxlimit::RemoteLogBytes));
            }
            std::vector<VxLogChunks::Step> steps(static_cast<size_t>(side));
            const double t = cpuSecondsOf([&] {
                for (size_t s = 0; s < steps.size(); ++s)
                    steps[s] = chunks[s]->merge(*replies[s]);
            });
            for (size_t s = 0; s < steps.size(); ++s) {
                EXPECT_EQ(steps[s], VxLogChunks::More);
                EXPECT_EQ(outs[s]->length(), instances);
            }
            best = std::min(best, t / side);
        }
        return best;
    };
    const double small = merge(4000);
    const double large = merge(40000);
    EXPECT_LT(large, 25.0 * small) << "4k: " << small << " s, 40k: " << large << " s";
}

// The position never falls and texts join in arrival order; a reply without text ends it.
TEST(LogChunks, PositionAndSteps) {
    VxLogList out;
    VxLogChunks chunks(out, 10, 1000);
    std::unique_ptr<VxLogList> r1(logsOf({{1, 0, "abc"}, {1, 1, "z"}}));
    EXPECT_EQ(chunks.merge(*r1), VxLogChunks::More);
    EXPECT_EQ(r1->length(), 0);
    EXPECT_EQ(chunks.position(), 13);
    std::unique_ptr<VxLogList> r2(logsOf({{1, 1, ""}, {1, 0, ""}}));
    EXPECT_EQ(chunks.merge(*r2), VxLogChunks::Done);
    EXPECT_EQ(chunks.position(), 13);
    std::unique_ptr<VxLogList> r3(logsOf({{1, 0, std::string(600, 'q')}}));
    EXPECT_EQ(chunks.merge(*r3), VxLogChunks::Full);
    EXPECT_EQ(chunks.position(), 613);
    EXPECT_EQ(piecesOf(out), (std::vector<Piece>{{1, 0, "abc" + std::string(600, 'q')}, {1, 1, "z"}}));
}

// One instance's log bytes from an offset, under the worker log root: what is answered
// and read for each offset, a NUL byte ending the read, and -1 for anything but a regular
// file (a FIFO at once, without waiting for a writer).
TEST_F(LogQueriesTest, LogStreamReadsRegularFilesFromAnOffset) {
    configure(1, Reach::Override, rootConfig());
    writeLog(9, 0, 1, "0123456789");
    writeLog(9, 1, 2, std::string("abc\0def", 7));
    const std::string fifo = str(VxLog::joblogfile(VxString(tree.path().c_str()), 9, 2, 1));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    const std::string dir = str(VxLog::joblogfile(VxString(tree.path().c_str()), 9, 3, 1));
    ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
    const std::string device = str(VxLog::joblogfile(VxString(tree.path().c_str()), 9, 4, 1));
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
    const std::string other = str(VxLog::joblogfile(VxString(tree.path().c_str()), 9, 5, 2));
    ASSERT_EQ(symlink((tree.path() + "/job/0/9/9_0.out").c_str(), other.c_str()), 0);
    const struct {
        const char* name;
        int subid;
        int cls;
        int offset;
        int result;
        std::string text;
    } cases[] = {
        {"from the start", 0, 1, 0, 10, "0123456789"},
        {"from an offset", 0, 1, 4, 10, "456789"},
        {"at the end", 0, 1, 10, 10, ""},
        {"past the end", 0, 1, 25, 25, ""},
        {"negative", 0, 1, -3, 10, "0123456789"},
        {"up to a NUL byte", 1, 2, 0, 3, "abc"},
        {"after the NUL byte", 1, 2, 4, 7, "def"},
        {"other class missing", 0, 2, 0, -1, ""},
        {"missing", 5, 1, 0, -1, ""},
        {"FIFO", 2, 1, 0, -1, ""},
        {"directory", 3, 1, 0, -1, ""},
        {"link to a device", 4, 1, 0, -1, ""},
        {"link to a regular file", 5, 2, 0, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VxString out("held");
        const auto start = std::chrono::steady_clock::now();
        const int r = c.cls == 1 ? vxstdoutstream(9, c.subid, c.offset, out)
                                 : vxstderrstream(9, c.subid, c.offset, out);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(str(out), c.text);
    }
}

}  // namespace
