// Job, work and callback commands against a loopback peer, and the id texts that name
// their targets.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "api/VxApi.h"
#include "api/VxCallRows.h"
#include "api/VxCommandWrapper.h"
#include "core/VxLimits.h"
#include "core/VxOldError.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "farm/VxBumpCommand.h"
#include "tests/support/ApiContract.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"

namespace {

using CommandsTest = ApiFixture;

std::string jobsOf(const VxJobIdList& ids) {
    std::ostringstream out;
    for (int i = 0; i < ids.length(); ++i)
        out << (i ? " " : "") << ids.get(i)->id() << "." << ids.get(i)->subid();
    return out.str();
}
std::string worksOf(const VxWorkIdList& ids) {
    std::ostringstream out;
    for (int i = 0; i < ids.length(); ++i)
        out << (i ? " " : "") << ids.get(i)->id() << ":" << str(ids.get(i)->name());
    return out.str();
}
std::string callbacksOf(const VxCallbackIdList& ids) {
    std::ostringstream out;
    for (int i = 0; i < ids.length(); ++i)
        out << (i ? " " : "") << ids.get(i)->id() << "^" << ids.get(i)->callid();
    return out.str();
}

// A "Name:  123 kB" line of /proc/self/status in KiB; -1 when missing.
long long statusKiB(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, name.size(), name) == 0) return std::stoll(line.substr(name.size()));
    return -1;
}

// A result naming job 5, work 5:w and callback 5^1.
VxResult* resultOf5() {
    VxResult* r = new VxResult();
    r->jobids().pushOwned(new VxJobId(5));
    r->workids().pushOwned(new VxWorkId(5, VxString("w")));
    r->callbackids().pushOwned(new VxCallbackId(5, 1));
    return r;
}

VxJobIdList* jobList(std::initializer_list<int> ids) {
    VxJobIdList* list = new VxJobIdList();
    for (int id : ids)
        list->pushOwned(new VxJobId(id));
    return list;
}

// ---- id texts ----

// Each text through the three interpreters: a kind's own separator splits it, another
// kind's separator before it rejects it, and what follows the split is never tested.
TEST(IdTexts, NameTheIdsOfTheirKind) {
    const struct {
        const char* text;
        const char* jobs;
        const char* works;
        const char* callbacks;
    } cases[] = {
        {"12", "12.-1", "12:", "12^-1"},
        {"10-12", "10.-1 11.-1 12.-1", "10: 11: 12:", "10^-1 11^-1 12^-1"},
        {"12.0-3", "12.0 12.1 12.2 12.3", "", ""},
        {"12.*", "12.-1", "", ""},
        {"12.0,2", "12.0 12.2", "", ""},
        {"1-2.3-2", "1.3 1.2 2.3 2.2", "", ""},
        {"5^1", "", "", "5^1"},
        {"5:1", "", "5:1", ""},
        {"12:frame.0001", "", "12:frame.0001", ""},
        {"12.3:x", "12.3", "", ""},
        {"7^2", "", "", "7^2"},
        {"7^2.1:z", "", "", "7^2"},
        {"", "", "", ""},
        {"*", "", "", ""},
        {"shot.1", "", "", ""},
        {"3:", "", "3:", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        VxJobIdList jobs;
        VxWorkIdList works;
        VxCallbackIdList callbacks;
        EXPECT_EQ(_vx_interprit_jobids(VxString(c.text), jobs), 0);
        EXPECT_EQ(_vx_interprit_workids(VxString(c.text), works), 0);
        EXPECT_EQ(_vx_interprit_callbackids(VxString(c.text), callbacks), 0);
        EXPECT_EQ(jobsOf(jobs), c.jobs);
        EXPECT_EQ(worksOf(works), c.works);
        EXPECT_EQ(callbacksOf(callbacks), c.callbacks);
    }
}

TEST(IdTexts, AppendBehindWhatTheListHolds) {
    VxJobIdList jobs;
    jobs.pushOwned(new VxJobId(99, 1));
    _vx_interprit_jobids(VxString("1-2"), jobs);
    _vx_interprit_jobids(VxString("3.4"), jobs);
    EXPECT_EQ(jobsOf(jobs), "99.1 1.-1 2.-1 3.4");
}

// The most memory a call takes while it runs, in KiB above what the process held when it
// began: run in a child process whose peak is first reset to what it holds. -1 when the
// child could not tell.
long long peakKiBOf(const std::function<void()>& call) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        long long grown = -1;
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts at what is held now
        const long long before = statusKiB("VmHWM:");
        call();
        const long long after = statusKiB("VmHWM:");
        if (before >= 0 && after >= 0) grown = after - before;
        if (write(pipeEnds[1], &grown, sizeof grown) != sizeof grown) _exit(1);
        _exit(0);
    }
    close(pipeEnds[1]);
    long long grown = -1;
    if (child < 0 || read(pipeEnds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
    close(pipeEnds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return grown;
}

VxStringList textsOf(const std::vector<std::string>& texts) {
    VxStringList list;
    for (const std::string& t : texts)
        list.pushOwned(new VxString(t.data(), static_cast<int>(t.size())));
    return list;
}

// The id bound holds for one call, job ids and work ids together, whatever its texts: a
// list filled to the bound takes no further id, a command's texts that would pass it
// name nothing, and the reason is left in vxerror(). A refusal is fast and builds nothing
// the texts name. The interpreters once bounded each text alone: one text could build ten
// million ids (over a gigabyte) and every further text as many again.
TEST(IdTexts, OneCallNamesAtMostTheIdBound) {
    const int bound = vxlimit::CommandIds;
    const std::string at = "0-" + std::to_string(bound - 1);        // exactly the bound
    const std::string past = "0-" + std::to_string(bound);          // one past it
    const std::string half = "0-" + std::to_string(bound / 2 - 1);  // as job ids and work ids
    const std::string quarter = "0-" + std::to_string(bound / 4 - 1);
    const std::string refusal = "id texts name more than " + std::to_string(bound) + " ids in one call";
    const struct {
        const char* name;
        std::vector<std::string> texts;
        bool commandForm;  // one call's texts into a command (else one by one into a list)
        long long ids;     // what the lists hold afterwards
        int lastJob;       // the job of the last job id
        bool refused;      // the last text (the call) was refused
    } cases[] = {
        {"one text at the bound", {at}, false, bound, bound - 1, false},
        {"one text past it", {past}, false, 0, 0, true},
        {"parts whose product passes it", {"0-9999999.0-9999999"}, false, 0, 0, true},
        {"texts into one list passing it", {half, half, half, "7"}, false, bound, bound / 2 - 1, true},
        {"a text naming nothing once full", {at, "*", "5^1"}, false, bound, bound - 1, false},
        {"job and work ids at the bound", {half}, true, bound, bound / 2 - 1, false},
        {"job and work ids one past it", {"0-" + std::to_string(bound / 2)}, true, 0, 0, true},
        {"texts passing it only together", {quarter, quarter, quarter}, true, 0, 0, true},
        {"a last small text passing it", {half, "12.0-3"}, true, 0, 0, true},
        // A part the range reader stops at its own bound names more than any call may:
        // refused whole, never cut to the elements before the one it refused.
        {"a later element past the frame bound", {"1-5,6-12000000"}, true, 0, 0, true},
        {"one such text into a list", {"1-5,6-12000000"}, false, 0, 0, true},
        {"subjobs past it after a small first part", {"7.0-2,3-12000000"}, true, 0, 0, true},
        {"the same in the second of two texts", {"7", "1-5,6-12000000"}, true, 0, 0, true},
        {"a first element past the frame bound", {"0-10000000"}, true, 0, 0, true},
        {"subjobs past it under a part naming nothing", {"x.0-12000000"}, true, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _vx_api_reset();
        VxCommand command;
        bool refused = false;
        if (c.commandForm) {
            const VxStringList texts = textsOf(c.texts);
            refused = _vx_interprit_commandids(texts, command) == 0;
        } else {
            for (const std::string& t : c.texts) {
                const int before = command.jobids().length();
                _vx_api_reset();
                EXPECT_EQ(
                    _vx_interprit_jobids(VxString(t.data(), static_cast<int>(t.size())), command.jobids()),
                    0);
                refused = vxerror().integervalue() == 100000;
                if (refused) {
                    EXPECT_EQ(command.jobids().length(), before);
                }
            }
        }
        EXPECT_EQ(command.jobids().length() + command.workids().length(), c.ids);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(str(vxerror().value()), c.refused ? refusal : "none");
        if (c.ids > 0) {
            EXPECT_EQ(command.jobids().get(0)->id(), 0);
            EXPECT_EQ(command.jobids().get(command.jobids().length() - 1)->id(), c.lastJob);
        }
        if (!c.refused) continue;
        // In a child process, whose peak stays far below a tenth of what the ids of the
        // bound would take.
        const long long kib = peakKiBOf([&c] {
            const VxStringList texts = textsOf(c.texts);
            VxCommand command;
            if (_vx_interprit_commandids(texts, command) != 0 || command.jobids().length() != 0) _exit(2);
        });
        ASSERT_GE(kib, 0);
        EXPECT_LT(kib, 16 * 1024);
    }
}

// A caller with a bound of its own that other records already share (the Python module's
// per-call budget) hands in what is left: the texts may name that many ids and no more,
// counted before any is made, however far the lists are from the id bound.
TEST(IdTexts, TextsNameNoMoreThanTheRoomTheCallerLeaves) {
    const VxStringList texts = textsOf({"0-9"});  // ten job ids and ten work ids
    for (const long long room : {20LL, 19LL, 0LL}) {
        SCOPED_TRACE(room);
        _vx_api_reset();
        VxCommand command;
        const bool made = _vx_interprit_commandids(texts, command, room) != 0;
        EXPECT_EQ(made, room >= 20);
        EXPECT_EQ(command.jobids().length() + command.workids().length(), made ? 20 : 0);
    }
}

// Every work id gets its own copy of its text's name. The copies count against the text
// bound, or what a caller's own text budget has left, before any id is made: a 1 KB text
// of 1.8 million ids and a 1,000-byte name would otherwise copy 1.8 GB of names.
TEST(IdTexts, WorkIdNamesStayWithinTheTextRoom) {
    const std::string refusal =
        "arguments carry more than " + std::to_string(vxlimit::CallTextBytes) + " bytes of texts in one call";
    const std::string bulk = "0-" + std::to_string(vxlimit::CommandIds - 1) + ":" + std::string(1000, 'x');
    const struct {
        const char* name;
        std::vector<std::string> texts;
        long long room;  // of name bytes
        long long made;  // name bytes made, or -1 for a refusal
    } cases[] = {
        {"names filling the room", {"0-9:abcd"}, 40, 40},
        {"names one byte past it", {"0-9:abcd"}, 39, -1},
        {"texts within it together", {"0-4:ab", "7:abcdefghij", "3"}, 20, 20},
        {"texts passing it only together", {"0-4:ab", "7:abcdefghij", "3"}, 19, -1},
        {"ids without a name copy none", {"0-99", "5.1"}, 0, 0},
        {"1.8 million ids of a 1,000-byte name", {bulk}, vxlimit::CallTextBytes, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _vx_api_reset();
        const VxStringList texts = textsOf(c.texts);
        VxCommand command;
        long long made = -7;
        const int ok = _vx_interprit_commandids(texts, command, vxlimit::CommandIds, c.room, &made);
        EXPECT_EQ(ok != 0 ? made : -1, c.made);
        EXPECT_EQ(str(vxerror().value()), c.made < 0 ? refusal : "none");
        if (c.made < 0) {
            EXPECT_EQ(command.jobids().length() + command.workids().length(), 0);
        }
    }
    // One text into a list is held to the whole bound, and refused building nothing.
    _vx_api_reset();
    VxWorkIdList works;
    EXPECT_EQ(_vx_interprit_workids(VxString(bulk.data(), static_cast<int>(bulk.size())), works), 0);
    EXPECT_EQ(works.length(), 0);
    EXPECT_EQ(str(vxerror().value()), refusal);
    const long long kib = peakKiBOf([&bulk] {
        VxCommand command;
        if (_vx_interprit_commandids(textsOf({bulk}), command) != 0) _exit(2);
    });
    ASSERT_GE(kib, 0);
    EXPECT_LT(kib, 16 * 1024);
}

// Callback ids and work ids are bounded alike, each list on its own, and refuse a part
// cut short by the range reader as the job ids do.
TEST(IdTexts, EveryKindStopsAtTheBound) {
    const struct {
        bool work;
        std::string text;
    } cases[] = {
        {true, "0-" + std::to_string(vxlimit::CommandIds)},
        {true, "1-5,6-12000000:a"},
        {false, "1-2^0-9999999"},
        {false, "1-2^0,1-12000000"},
        {false, "1-5,6-12000000^1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const VxString text(c.text.data(), static_cast<int>(c.text.size()));
        VxWorkIdList works;
        VxCallbackIdList callbacks;
        _vx_api_reset();
        EXPECT_EQ(c.work ? _vx_interprit_workids(text, works) : _vx_interprit_callbackids(text, callbacks),
                  0);
        EXPECT_EQ(works.length() + callbacks.length(), 0);
        EXPECT_EQ(vxerror().integervalue(), 100000);
    }
}

// ---- codes ----

TEST(CommandCodes, PredicatesAtTheirEdges) {
    const struct {
        int code;
        bool job, work;
    } cases[] = {{199, false, false},  {200, true, false}, {299, true, false}, {300, false, false},
                 {599, false, false},  {600, false, true}, {699, false, true}, {700, false, false},
                 {-200, false, false}, {231, true, false}, {802, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(_vx_is_job_command(c.code), c.job);
        EXPECT_EQ(_vx_is_work_command(c.code), c.work);
    }
}

// The named commands are the table of commands: name, code and the kind of id they
// hand back (the functions are made from these rows and checked against their kind).
TEST(CommandWrappers, AreTheTableOfCommands) {
    std::ostringstream out;
    for (const VxCommandWrapper* w : vxwrapper::all)
        out << w->name << " " << w->code << " "
            << (w->kind == VxCommandWrapper::Job    ? "job"
                : w->kind == VxCommandWrapper::Work ? "work"
                                                    : "callback")
            << "\n";
    EXPECT_EQ(out.str(),
              "vxremove 201 job\nvxkill 207 job\nvxinterrupt 208 job\nvxpreempt 209 job\nvxblock 210 job\n"
              "vxunblock 215 job\nvxsuspend 216 job\nvxresume 217 job\nvxrequeue 219 job\nvxretry 220 job\n"
              "vxmigrate 224 job\nvxshove 225 job\nvxretire 227 job\nvxreset 231 job\n"
              "vxretrywork 604 work\nvxkillwork 605 work\nvxblockwork 608 work\nvxunblockwork 610 work\n"
              "vxrequeuework 613 work\nvxcompletework 614 work\nvxretirework 615 work\n"
              "vxremovecallback 802 callback\n");
}

// What a named command answered and the ids it handed back, as text.
struct Handed {
    int result;
    std::string ids;
};
using Named = std::function<Handed(VxCommand&)>;

Named handsJobs(int (*fn)(VxCommand&, VxJobIdList&)) {
    return [fn](VxCommand& c) {
        VxJobIdList ids;
        const int r = fn(c, ids);
        return Handed{r, jobsOf(ids)};
    };
}
Named handsWork(int (*fn)(VxCommand&, VxWorkIdList&)) {
    return [fn](VxCommand& c) {
        VxWorkIdList ids;
        const int r = fn(c, ids);
        return Handed{r, worksOf(ids)};
    };
}
Named handsCallbacks(int (*fn)(VxCommand&, VxCallbackIdList&)) {
    return [fn](VxCommand& c) {
        VxCallbackIdList ids;
        const int r = fn(c, ids);
        return Handed{r, callbacksOf(ids)};
    };
}

// Every named command: its name, its call (into ids of its own kind) and its code.
struct NamedCommand {
    const char* name;
    Named call;
    int code;
};
const std::vector<NamedCommand>& namedCommands() {
    static const std::vector<NamedCommand> named = {
        {"vxremove", handsJobs(vxremove), 201},
        {"vxkill", handsJobs(vxkill), 207},
        {"vxinterrupt", handsJobs(vxinterrupt), 208},
        {"vxpreempt", handsJobs(vxpreempt), 209},
        {"vxblock", handsJobs(vxblock), 210},
        {"vxunblock", handsJobs(vxunblock), 215},
        {"vxsuspend", handsJobs(vxsuspend), 216},
        {"vxresume", handsJobs(vxresume), 217},
        {"vxrequeue", handsJobs(vxrequeue), 219},
        {"vxretry", handsJobs(vxretry), 220},
        {"vxmigrate", handsJobs(vxmigrate), 224},
        {"vxshove", handsJobs(vxshove), 225},
        {"vxretire", handsJobs(vxretire), 227},
        {"vxreset", handsJobs(vxreset), 231},
        {"vxretrywork", handsWork(vxretrywork), 604},
        {"vxkillwork", handsWork(vxkillwork), 605},
        {"vxblockwork", handsWork(vxblockwork), 608},
        {"vxunblockwork", handsWork(vxunblockwork), 610},
        {"vxrequeuework", handsWork(vxrequeuework), 613},
        {"vxcompletework", handsWork(vxcompletework), 614},
        {"vxretirework", handsWork(vxretirework), 615},
        {"vxremovecallback", handsCallbacks(vxremovecallback), 802},
    };
    return named;
}

// Each named command end to end: the tag and the action the peer decoded are its code,
// the caller's command takes that action, and the ids of its own kind come back.
TEST_F(CommandsTest, NamedCommandsSendTheirCode) {
    const std::vector<NamedCommand>& named = namedCommands();
    std::vector<PeerAction> script;
    for (size_t i = 0; i < named.size(); ++i)
        script.push_back(PeerAction::reply(1, resultOf5()));
    TestPeer& peer = serve(script);
    for (const auto& n : named) {
        SCOPED_TRACE(n.name);
        VxCommand command(7);
        command.jobids().pushOwned(new VxJobId(41, 2));
        const Handed got = n.call(command);
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.ids, n.code == 802 ? "5^1" : n.code >= 600 ? "5:w" : "5.-1");
        EXPECT_EQ(command.action(), n.code);
    }
    const auto seen = peer.requests(named.size());
    ASSERT_EQ(seen.size(), named.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(named[i].name);
        VxMessage m;
        ASSERT_TRUE(TestPeer::decode(seen[i].payload, m));
        EXPECT_EQ(m.tag(), named[i].code);
        const VxCommand* sent = dynamic_cast<const VxCommand*>(m.content());
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->action(), named[i].code);
        EXPECT_EQ(jobsOf(sent->jobids()), "41.2");
    }
}

// A named command whose peer hangs up, before its reply or in the middle of it, leaves
// the client's reason in vxerror(): the caller's only sign, besides the empty list, that
// the farm was never reached. An answer leaves vxerror() as it was.
TEST_F(CommandsTest, NamedCommandsRecordAFailedConversation) {
    const std::string frame = frameOf(PeerAction::reply(1, resultOf5()).bytes);
    const struct {
        PeerAction answer;
        int result;
        const char* error;
    } steps[] = {
        {PeerAction::closeNow(), 0, "blank message"},
        {PeerAction::closeAfter(frame, static_cast<int>(frame.size() / 2)), 0, "general error"},
        {PeerAction::reply(1, resultOf5()), 1, Unchanged},
    };
    std::vector<PeerAction> script;
    for (size_t i = 0; i < namedCommands().size(); ++i)
        for (const auto& step : steps)
            script.push_back(step.answer);
    serve(script);
    for (const auto& n : namedCommands()) {
        SCOPED_TRACE(n.name);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.error);
            vxerror().set(VxString("ERROR"), VxString(Unchanged));
            vxerror().value(100000);
            VxCommand command(7);
            command.jobids().pushOwned(new VxJobId(41));
            EXPECT_EQ(n.call(command).result, step.result);
            EXPECT_EQ(str(vxerror().value()), step.error);
        }
    }
}

TEST(CommandRows, AreTheTableOfTheCommands) {
    EXPECT_EQ(describeRows({&vxrow::command, &vxrow::top, &vxrow::bottom, &vxrow::modify}),
              "vxcommand 0 supervisor set | - +error | 4:error 3:refused | 188 report print | steal\n"
              "vxtop 223 supervisor set | - +error | 4:error 3:refused | 188 report print | steal\n"
              "vxbottom 223 supervisor set | - +error | 4:error 3:refused | 188 report print | steal\n"
              "vxmodify 211 supervisor set | - +error | 4:error 3:refused | 188 report print | steal\n");
}

// Every accepted action goes out with its own tag (top and bottom as a bump); any other
// is logged and refused before a connection is made.
TEST_F(CommandsTest, AcceptedActionsSendTheirTag) {
    const std::vector<int> accepted = {201, 207, 208, 209, 210, 211, 215, 216, 217, 219, 220,
                                       221, 223, 224, 225, 226, 227, 231, 290, 291, 604, 605,
                                       606, 607, 608, 609, 610, 611, 612, 613, 614, 615, 802};
    std::vector<PeerAction> script;
    for (size_t i = 0; i < accepted.size(); ++i)
        script.push_back(PeerAction::reply(1, resultOf5()));
    TestPeer& peer = serve(script);
    for (int code : {202, 218, 222, 228, 600, 616, 801, 0, -1}) {
        VxCommand command(code);
        VxResult result;
        EXPECT_EQ(vxcommand(command, result), 0) << code;
        EXPECT_NE(log.text().find("ERROR: unknown command: " + std::to_string(code) + "\n"),
                  std::string::npos)
            << code;
    }
    std::vector<int> expected, sent;
    for (int code : accepted) {
        VxCommand command(code);
        VxResult result;
        EXPECT_EQ(vxcommand(command, result), 1) << code;
        expected.push_back(code == 290 || code == 291 ? 223 : code);
    }
    for (const auto& r : peer.requests(accepted.size())) {
        VxMessage m;
        ASSERT_TRUE(TestPeer::decode(r.payload, m));
        sent.push_back(m.tag());
    }
    EXPECT_EQ(sent, expected);  // and no request of the refused actions before them
}

// The top and bottom actions travel as a bump carrying the command part, direction 1 or
// 2 and diff 0. Through vxcommand the caller's command takes the action and nothing else;
// vxtop and vxbottom leave it as it was.
TEST_F(CommandsTest, TopAndBottomSendABump) {
    const struct {
        const char* name;
        std::function<int(VxCommand&, VxJobIdList&)> fn;
        int direction;
        int actionAfter;  // the caller's command afterwards (it starts at 7)
    } cases[] = {
        {"vxcommand 290", [](VxCommand& c, VxJobIdList& l) { return vxcommand(290, c, l); }, 1, 290},
        {"vxcommand 291", [](VxCommand& c, VxJobIdList& l) { return vxcommand(291, c, l); }, 2, 291},
        {"vxtop", vxtop, 1, 7},
        {"vxbottom", vxbottom, 2, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve({PeerAction::reply(1, resultOf5())});
        VxCommand command(7);
        command.jobids().pushOwned(new VxJobId(41, 2));
        command.filters().pushOwned(new VxFilter(VxString("user"), VxString("ann")));
        command.limit(3);
        VxJobIdList ids;
        ids.pushOwned(new VxJobId(99));
        EXPECT_EQ(c.fn(command, ids), 1);
        EXPECT_EQ(jobsOf(ids), "99.-1 5.-1");

        const auto seen = peer().requests(1);
        ASSERT_EQ(seen.size(), 1u);
        VxMessage m;
        ASSERT_TRUE(TestPeer::decode(seen[0].payload, m));
        EXPECT_EQ(m.tag(), 223);
        const VxBumpCommand* sent = dynamic_cast<const VxBumpCommand*>(m.content());
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->direction(), c.direction);
        EXPECT_EQ(sent->diff(), 0);
        EXPECT_EQ(sent->action(), c.actionAfter);
        EXPECT_EQ(jobsOf(sent->jobids()), "41.2");
        ASSERT_EQ(sent->filters().length(), 1);
        EXPECT_EQ(str(sent->filters().get(0)->name()), "user");
        EXPECT_EQ(sent->limit(), 3);

        EXPECT_EQ(command.action(), c.actionAfter);
        EXPECT_EQ(jobsOf(command.jobids()), "41.2");
        EXPECT_EQ(command.filters().length(), 1);
        EXPECT_EQ(command.limit(), 3);
    }
}

// A supervisor of version 530 or more answers with a result whose lists replace the
// caller's; an older one with a bare id list, moved behind what the caller holds, or with
// anything else, which counts as done with nothing moved. The top command takes only job
// ids from an older supervisor.
TEST_F(CommandsTest, RepliesByVersion) {
    // A reply of an older supervisor declaring a job-id list and carrying nothing.
    RecordBytes blank;
    blank.integer(1, 1).integer(4, vxtype::VxJobIdList).integer(7, 350);
    const struct {
        const char* name;
        std::function<PeerAction()> reply;
        bool top;  // vxtop into a job-id list; else the generic command into a result
        int result;
        const char* lines;
        const char* jobs;
        const char* works;
    } cases[] = {
        {"530 result", [] { return PeerAction::reply(1, resultOf5(), 530); }, false, 1, "", "5.-1", "5:w"},
        {"350 job ids",
         [] {
             return PeerAction::reply(1, jobList({3, 4}), 350);
         },
         false, 1, "", "99.-1 3.-1 4.-1", "98:h"},
        {"350 work ids",
         [] {
             VxWorkIdList* w = new VxWorkIdList();
             w->pushOwned(new VxWorkId(6, VxString("f")));
             return PeerAction::reply(1, w, 350);
         },
         false, 1, "", "99.-1", "98:h 6:f"},
        {"350 another type", [] { return PeerAction::reply(1, new VxStringList(), 350); }, false, 1, "",
         "99.-1", "98:h"},
        {"350 nothing", [] { return PeerAction::reply(1, nullptr, 350); }, false, 1, "", "99.-1", "98:h"},
        {"350 job ids declared, none sent", [blank] { return PeerAction::raw(frameOf(blank.packed())); },
         false, 0, "ERROR: data returned blank\n", "99.-1", "98:h"},
        {"350 error", [] { return PeerAction::reply(4, new VxOldError(VxString("gone")), 350); }, false, 0,
         "", "99.-1", "98:h"},
        {"350 refused with job ids", [] { return PeerAction::reply(3, jobList({3}), 350); }, false, 0, "",
         "99.-1", "98:h"},
        {"530 job ids", [] { return PeerAction::reply(1, jobList({3}), 530); }, false, 0,
         "ERROR: report object returned invalid. - 18\n", "99.-1", "98:h"},
        {"top, 530 result", [] { return PeerAction::reply(1, resultOf5(), 530); }, true, 1, "", "99.-1 5.-1",
         ""},
        {"top, 350 job ids", [] { return PeerAction::reply(1, jobList({3}), 350); }, true, 1, "",
         "99.-1 3.-1", ""},
        {"top, 350 work ids",
         [] {
             VxWorkIdList* w = new VxWorkIdList();
             w->pushOwned(new VxWorkId(6, VxString("f")));
             return PeerAction::reply(1, w, 350);
         },
         true, 1, "", "99.-1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve({c.reply()});
        VxCommand command(vxtag::KillJob);
        VxResult result;
        result.jobids().pushOwned(new VxJobId(99));
        result.workids().pushOwned(new VxWorkId(98, VxString("h")));
        int r;
        std::string lines;
        {
            StreamCapture err;
            r = c.top ? vxtop(command, result.jobids()) : _vx_api_command(command, result);
            lines = err.text();
        }
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(jobsOf(result.jobids()), c.jobs);
        if (!c.top) {
            EXPECT_EQ(worksOf(result.workids()), c.works);
        }
    }
}

// ---- every reply a command must survive ----

// The generic command's result is replaced by the reply's; the list forms append.
struct CommandContract {
    VxCommand command{vxtag::RemoveJob};
    VxModifyCommand modify;
    VxJobIdList jobs;
    VxResult result;

    ApiSubject common(const VxCall::Row& row, int requestClass) {
        ApiSubject s;
        s.row = &row;
        s.requestClass = requestClass;
        s.normal = [] { return resultOf5(); };
        s.expect = [&row](ApiCase c) -> ApiOutcome {
            switch (c) {
            case ApiCase::Normal:
            case ApiCase::Followed: return {1, "", Unchanged};
            case ApiCase::WrongClass:
            case ApiCase::ForgedClass: return {0, "ERROR: report object returned invalid. - 55\n", Unchanged};
            case ApiCase::OldError: return {0, "", "peer says no"};
            case ApiCase::Error: return {0, "", PeerErrorText};
            case ApiCase::Refused: return {0, "", "access denied"};
            case ApiCase::ErrorNothing: return {0, "", "unspecifed error"};
            case ApiCase::Redirected:
                return {0, "ERROR: report object returned invalid. - 63\n", "unspecifed error"};
            case ApiCase::NoContent: return {0, "ERROR: data returned blank\n", Unchanged};
            case ApiCase::Closed:
            case ApiCase::Cut:
            case ApiCase::Stalled: return {0, "", unreachedError(row, c)};
            }
            return {};
        };
        return s;
    }
    // A function appending job ids to jobs.
    ApiSubject intoList(const VxCall::Row& row, int requestClass, std::function<int(VxJobIdList&)> fn) {
        ApiSubject s = common(row, requestClass);
        s.prepare = [this] {
            jobs.clear();
            jobs.pushOwned(new VxJobId(99));
        };
        s.call = [this, fn] { return fn(jobs); };
        s.untouched = [this] { return jobsOf(jobs) == "99.-1"; };
        s.checkNormal = [this] { EXPECT_EQ(jobsOf(jobs), "99.-1 5.-1"); };
        return s;
    }
};

TEST_F(CommandsTest, GenericCommandUnderTheContract) {
    CommandContract k;
    static constexpr VxCall::Row row = vxrow::command.tagged(vxtag::SuspendJob);
    ApiSubject s = k.common(row, vxtype::VxCommand);
    s.prepare = [&k] {
        k.command.action(vxtag::SuspendJob);
        k.result = VxResult();
        k.result.jobids().pushOwned(new VxJobId(99));
        k.result.faults().pushOwned(new VxFault());
    };
    s.call = [&k] { return vxcommand(k.command, k.result); };
    s.untouched = [&k] { return jobsOf(k.result.jobids()) == "99.-1" && k.result.faults().length() == 1; };
    s.checkNormal = [&k] {
        EXPECT_EQ(jobsOf(k.result.jobids()), "5.-1");
        EXPECT_EQ(worksOf(k.result.workids()), "5:w");
        EXPECT_EQ(callbacksOf(k.result.callbackids()), "5^1");
        EXPECT_EQ(k.result.faults().length(), 0);
    };
    playContract(*this, s);
}

TEST_F(CommandsTest, WrapperUnderTheContract) {
    CommandContract k;
    static constexpr VxCall::Row row = vxrow::command.tagged(vxtag::RemoveJob);
    playContract(*this,
                 k.intoList(row, vxtype::VxCommand, [&k](VxJobIdList& l) { return vxremove(k.command, l); }));
}

TEST_F(CommandsTest, TopUnderTheContract) {
    CommandContract k;
    playContract(*this, k.intoList(vxrow::top, vxtype::VxBumpCommand,
                                   [&k](VxJobIdList& l) { return vxtop(k.command, l); }));
}

TEST_F(CommandsTest, ModifyUnderTheContract) {
    CommandContract k;
    playContract(*this, k.intoList(vxrow::modify, vxtype::VxModifyCommand,
                                   [&k](VxJobIdList& l) { return vxmodify(k.modify, l); }));
}

// Work and callback forms hand back their own kind of id, behind the caller's.
TEST_F(CommandsTest, WorkAndCallbackFormsTakeTheirIds) {
    serve({PeerAction::reply(1, resultOf5()), PeerAction::reply(1, resultOf5())});
    VxCommand command;
    VxWorkIdList works;
    works.pushOwned(new VxWorkId(1, VxString("a")));
    EXPECT_EQ(vxcompletework(command, works), 1);
    EXPECT_EQ(command.action(), vxtag::CompleteWork);
    EXPECT_EQ(worksOf(works), "1:a 5:w");
    VxCallbackIdList callbacks;
    EXPECT_EQ(vxremovecallback(command, callbacks), 1);
    EXPECT_EQ(command.action(), vxtag::RemoveCallback);
    EXPECT_EQ(callbacksOf(callbacks), "5^1");
}

}  // namespace
