// Submission: the companion split, the supervisor's p-agenda limit, the completion of
// jobs from the configurations and the environment, debug mode, and every reply the four
// submitting conversations must survive.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/VxAgendaSplit.h"
#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxCallRows.h"
#include "core/VxTypeCodes.h"
#include "job/VxJob.h"
#include "tests/support/ApiContract.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/CpuTime.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"
#include "tests/support/TempDir.h"

namespace {

using SubmitTest = ApiFixture;

using Names = std::vector<std::string>;

void fill(VxWorkList& list, const Names& names) {
    for (const std::string& n : names) {
        VxWork* w = new VxWork();
        w->name(VxString(n.c_str()));
        list.pushOwned(w);
    }
}

Names names(VxWorkList& list) {
    Names out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(str(list.get(i)->name()));
    return out;
}

VxJob* job(const char* name, const Names& agenda, const Names& pagenda = {}, int flags = 0) {
    VxJob* j = new VxJob();
    j->name(VxString(name));
    fill(j->agenda(), agenda);
    fill(j->p_agenda(), pagenda);
    j->flags(flags);
    return j;
}

// The jobs of the submission request the peer read, in the order sent.
std::vector<VxJob> sentJobs(TestPeer& peer, size_t index, int* tag = nullptr) {
    std::vector<VxJob> out;
    auto seen = peer.requests(index + 1);
    if (seen.size() <= index) return out;
    VxMessage m;
    if (!TestPeer::decode(seen[index].payload, m)) return out;
    if (tag != nullptr) *tag = m.tag();
    const VxJobList* list = dynamic_cast<const VxJobList*>(m.content());
    for (int i = 0; list != nullptr && i < list->length(); ++i)
        out.push_back(*list->get(i));
    return out;
}

VxConfig* supervisorConfig(const char* max) {
    VxConfig* c = new VxConfig();
    c->option(VxString("supervisor_p_agenda_max"), VxString(max));
    return c;
}

TEST(SubmitRows, AreTheTableOfSubmission) {
    EXPECT_EQ(describeRows({&vxrow::submit, &vxrow::submitflagged, &vxrow::submitgraph, &vxrow::submitpost,
                            &vxrow::submitcallback}),
              "vxsubmit 200 supervisor set | - +error | 4:error 3:error | 5 list code | move\n"
              "vxsubmit 232 supervisor set | - +error | 4:error 3:error | 5 list code | move\n"
              "vxsubmitgraph 1100 supervisor set | - | 4:error 3:- | 113 list print | assign\n"
              "vxsubmitpost 1100 supervisor set | - | 4:- 3:- | 0 | none\n"
              "vxsubmitcallback 801 supervisor set | - | 4:error 3:- | 47 list print | move\n");
}

// The agenda divided between job and companion: a spread sample (first, last, middle of
// the rest) without a p-agenda, the p-agenda's namesakes otherwise, each p-agenda item
// taking only the first agenda item of its name.
TEST(AgendaSplit, DividesAsTheCasesSay) {
    struct Case {
        const char* what;
        Names agenda, pagenda, companion, job;
    } cases[] = {
        {"five, no p-agenda", {"1", "2", "3", "4", "5"}, {}, {"1", "5", "3"}, {"2", "4"}},
        {"six, no p-agenda", {"1", "2", "3", "4", "5", "6"}, {}, {"1", "6", "4"}, {"2", "3", "5"}},
        {"three", {"1", "2", "3"}, {}, {"1", "3", "2"}, {}},
        {"two", {"1", "2"}, {}, {"1", "2"}, {}},
        {"one", {"1"}, {}, {"1"}, {}},
        {"namesakes, one without", {"a", "b", "c", "d"}, {"d", "z", "b"}, {"d", "z", "b"}, {"a", "c"}},
        {"repeated names go first come first",
         {"b", "a", "b", "c", "b"},
         {"b", "b"},
         {"b", "b"},
         {"a", "c", "b"}},
        {"p-agenda of all", {"x", "y"}, {"y", "x", "x"}, {"y", "x", "x"}, {}},
    };
    for (const Case& c : cases) {
        VxWorkList agenda, pagenda, companion;
        fill(agenda, c.agenda);
        fill(pagenda, c.pagenda);
        fill(companion, {"stale"});
        vx_agenda_split(agenda, pagenda, companion);
        EXPECT_EQ(names(companion), c.companion) << c.what;
        EXPECT_EQ(names(agenda), c.job) << c.what;
        EXPECT_EQ(names(pagenda), c.pagenda) << c.what;
    }
}

// Companion before its job in the send, with the flag moved to it, its own priority and
// an instance count per item; the limit fetched once for the call.
TEST_F(SubmitTest, CompanionIsSentBeforeItsJob) {
    serve({PeerAction::reply(1, supervisorConfig("")), PeerAction::reply(1, new VxJobList())});
    VxJobList jobs, out;
    jobs.pushOwned(job("five", {"1", "2", "3", "4", "5"}, {}, 0x8000));
    jobs.get(0)->p_agenda_priority(7);
    jobs.pushOwned(job("named", {"a", "b", "c"}, {"c", "z"}));
    jobs.get(1)->p_agenda_cpus(9);
    jobs.pushOwned(job("no agenda", {}, {"p"}, 0x8000));
    EXPECT_EQ(vxsubmit(jobs, out, 0), 1);

    auto seen = peer().requests(2);
    ASSERT_EQ(seen.size(), 2u);
    VxMessage first;
    ASSERT_TRUE(TestPeer::decode(seen[0].payload, first));
    EXPECT_EQ(first.tag(), 111);
    int tag = 0;
    std::vector<VxJob> sent = sentJobs(peer(), 1, &tag);
    EXPECT_EQ(tag, 200);
    ASSERT_EQ(sent.size(), 5u);
    Names order;
    for (VxJob& j : sent)
        order.push_back(str(j.name()));
    EXPECT_EQ(order, (Names{"five", "five", "named", "named", "no agenda"}));
    EXPECT_EQ(names(sent[0].agenda()), (Names{"1", "5", "3"}));
    EXPECT_EQ(names(sent[1].agenda()), (Names{"2", "4"}));
    EXPECT_NE(sent[0].flags() & 0x8000, 0);
    EXPECT_EQ(sent[1].flags() & 0x8000, 0);
    EXPECT_EQ(sent[0].priority(), 7);
    EXPECT_EQ(sent[0].cpus(), 3);
    EXPECT_EQ(names(sent[2].agenda()), (Names{"c", "z"}));
    EXPECT_EQ(names(sent[3].agenda()), (Names{"a", "b"}));
    EXPECT_EQ(sent[2].priority(), -1);
    EXPECT_EQ(sent[2].cpus(), 9);
    EXPECT_NE(sent[2].flags() & 0x8000, 0);
    // The caller's own jobs are divided and completed in place, and stay the caller's.
    ASSERT_EQ(jobs.length(), 3);
    EXPECT_EQ(names(jobs.get(0)->agenda()), (Names{"2", "4"}));
    EXPECT_EQ(jobs.get(0)->flags() & 0x8000, 0);
}

// A job over the supervisor's limit is dropped with its line; the next goes on, and the
// configuration is asked for once.
TEST_F(SubmitTest, JobOverTheLimitIsSkipped) {
    serve({PeerAction::reply(1, supervisorConfig("2")), PeerAction::reply(1, new VxJobList())});
    VxJobList jobs, out;
    jobs.pushOwned(job("big \"one\"", {"a"}, {"1", "2", "3"}));
    jobs.pushOwned(job("small", {"a", "b"}, {"b"}));
    StreamCapture err;
    EXPECT_EQ(vxsubmit(jobs, out, 0), 1);
    err.restore();
    EXPECT_EQ(
        err.text(),
        "ERROR: job (name[\"big \"one\"\"]) has requested more p-agenda items[3] than the supervisor allows "
        "(supervisor_p_agenda_max[2])... job NOT submitted\n");
    std::vector<VxJob> sent = sentJobs(peer(), 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(str(sent[1].name()), "small");
    EXPECT_EQ(peer().requests(2, 300).size(), 2u);
    // The dropped job was neither divided nor completed.
    EXPECT_EQ(names(jobs.get(0)->agenda()), (Names{"a"}));
    EXPECT_EQ(jobs.get(0)->path().length(), 0);
}

// Every job dropped: the empty list is still sent. A failed fetch means no limit.
TEST_F(SubmitTest, EmptySendAndFailedFetch) {
    serve({PeerAction::reply(1, supervisorConfig("1")), PeerAction::reply(1, new VxJobList()),
           PeerAction::closeNow(), PeerAction::reply(1, new VxJobList())});
    VxJobList jobs, out;
    jobs.pushOwned(job("big", {"a"}, {"1", "2"}));
    StreamCapture err;
    EXPECT_EQ(vxsubmit(jobs, out, 0), 1);
    EXPECT_EQ(sentJobs(peer(), 1).size(), 0u);
    VxJobList again;
    again.pushOwned(job("big", {"a"}, {"1", "2"}));
    EXPECT_EQ(vxsubmit(again, out, 0), 1);
    err.restore();
    EXPECT_NE(err.text().find("ERROR: unable to contact supervisor.\n"), std::string::npos);
    EXPECT_EQ(sentJobs(peer(), 3).size(), 2u);
}

// The flag changes the request's tag and nothing else; the supervisor's jobs come back
// behind what out held.
TEST_F(SubmitTest, FlagOnlyChangesTheTag) {
    VxJobList* back = new VxJobList();
    back->pushOwned(job("back", {}));
    serve({PeerAction::reply(1, new VxJobList()), PeerAction::reply(1, back)});
    VxJobList jobs, out;
    jobs.pushOwned(job("j", {"a"}));
    out.pushOwned(job("held", {}));
    EXPECT_EQ(vxsubmit(jobs, out, 0), 1);
    EXPECT_EQ(vxsubmit(jobs, out, 1), 1);
    int plain = 0, flagged = 0;
    std::vector<VxJob> a = sentJobs(peer(), 0, &plain);
    std::vector<VxJob> b = sentJobs(peer(), 1, &flagged);
    EXPECT_EQ(plain, 200);
    EXPECT_EQ(flagged, 232);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].flags(), b[0].flags());
    auto seen = peer().requests(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].payload.size(), seen[1].payload.size());
    ASSERT_EQ(out.length(), 2);
    EXPECT_EQ(str(out.get(1)->name()), "back");
}

// Parent and group come from the running instance's variables only when unset.
TEST_F(SubmitTest, ParentAndGroupFromTheEnvironment) {
    configure(9);
    vx_debug(VxString("on"));
    struct Case {
        const char* jobid;
        const char* pgrpid;
        int pid, pgrp, wantPid, wantPgrp;
    } cases[] = {{"17", "9", -1, -1, 17, 9},
                 {"17", "9", 5, 6, 5, 6},
                 {nullptr, nullptr, -1, -1, -1, -1},
                 {"", "", -1, -1, -1, -1}};
    for (const Case& c : cases) {
        EnvGuard guard;
        if (c.jobid != nullptr)
            guard.set("VXJOBID", c.jobid);
        else
            guard.unset("VXJOBID");
        if (c.pgrpid != nullptr)
            guard.set("VXPGRPID", c.pgrpid);
        else
            guard.unset("VXPGRPID");
        VxJobList jobs, out;
        jobs.pushOwned(job("j", {}));
        jobs.get(0)->pid(c.pid);
        jobs.get(0)->pgrp(c.pgrp);
        EXPECT_EQ(vxsubmit(jobs, out, 0), 1);
        EXPECT_EQ(jobs.get(0)->pid(), c.wantPid) << (c.jobid ? c.jobid : "unset");
        EXPECT_EQ(jobs.get(0)->pgrp(), c.wantPgrp);
    }
}

// Debug mode completes and divides the jobs, sends nothing and answers 1; the limit is
// still asked for (here of no supervisor, which means no limit).
TEST_F(SubmitTest, DebugModeSendsNothing) {
    configure(9, Reach::Override, "client_account = acct\n");
    vx_debug(VxString("on"));
    VxJobList jobs, out;
    jobs.pushOwned(job("j", {"1", "2", "3", "4"}, {}, 0x8000));
    StreamCapture err;
    EXPECT_EQ(vxsubmit(jobs, out, 0), 1);
    err.restore();
    EXPECT_EQ(err.text(), "ERROR: unable to contact supervisor.\n");
    EXPECT_EQ(out.length(), 0);
    EXPECT_EQ(str(jobs.get(0)->account()), "acct");
    EXPECT_EQ(names(jobs.get(0)->agenda()), (Names{"2"}));
    VxJob a, b;
    _vx_debug_submit(jobs, out);
    EXPECT_EQ(_vx_debug_init_job(&a), 1);
    _vx_debug_init_job(&b);
    EXPECT_EQ(a.id(), 1);
    EXPECT_EQ(b.id(), 2);
}

// The debug ids are client state: both debug functions wait for the client lock, as a
// vxsubmit in debug mode on another thread holds it while it hands them out.
TEST_F(SubmitTest, DebugIdsWaitForTheClientLock) {
    const struct {
        const char* name;
        void (*call)();
    } calls[] = {
        {"_vx_debug_init_job",
         [] {
             VxJob job;
             _vx_debug_init_job(&job);
         }},
        {"_vx_debug_submit",
         [] {
             VxJobList jobs, out;
             _vx_debug_submit(jobs, out);
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> done(false);
        std::thread caller;
        {
            VxApiLock held;
            caller = std::thread([&] {
                c.call();
                done = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_FALSE(done.load()) << "ran while another call held the lock";
        }
        caller.join();
        EXPECT_TRUE(done.load());
    }
}

// The defaults: the client configuration before the job type, the job's own values
// before both; the search path from VXPATH and the user's template_path.
TEST_F(SubmitTest, DefaultsFromTheConfigurations) {
    TempDir types;
    ASSERT_EQ(mkdir((types / "render").c_str(), 0700), 0);
    types.write("render/job.conf",
                "job_account = typeacct\njob_cluster = typecl\njob_priority = 40\njob_cpus = 6\n"
                "job_name = typename\njob_kind = k\njob_flags = export_environment\njob_status = waiting\n");
    TempDir home;
    home.write(".vx.conf", "template_path = /tmpl\n");
    env.set("VXPATH", types.path());
    env.set("HOME", home.path());
    configure(9, Reach::Override,
              "client_cluster = clientcl\nclient_priority = 20\nclient_p_agenda_priority = 30\n");
    vx_debug(VxString("on"));
    VxJobList jobs, out;
    jobs.pushOwned(job("", {}));
    jobs.get(0)->prototype(VxString("render"));
    jobs.pushOwned(job("mine", {"a"}, {}, 0x8000));
    jobs.get(1)->prototype(VxString("render"));
    jobs.get(1)->cluster(VxString("own"));
    jobs.get(1)->priority(3);
    jobs.get(1)->path(VxString("/own"));
    EXPECT_EQ(vxsubmit(jobs, out, 0), 1);
    VxJob& a = *jobs.get(0);
    EXPECT_EQ(str(a.path()), types.path() + ":/tmpl");
    EXPECT_EQ(str(a.account()), "typeacct");
    EXPECT_EQ(str(a.cluster()), "clientcl");
    EXPECT_EQ(a.priority(), 20);
    EXPECT_EQ(a.cpus(), 1);  // a job's count is never below 1, so the type's is not taken
    EXPECT_EQ(str(a.name()), "typename");
    EXPECT_EQ(str(a.kind()), "k");
    EXPECT_EQ(a.flags() & 0x18, 0x18);
    EXPECT_EQ(str(a.subjobstatus().value()), "waiting");
    VxJob& b = *jobs.get(1);
    EXPECT_EQ(str(b.path()), "/own");
    EXPECT_EQ(str(b.cluster()), "own");
    EXPECT_EQ(b.priority(), 3);
    EXPECT_EQ(str(b.name()), "mine");
    // An unset VXPATH gives a path beginning with ":".
    env.unset("VXPATH");
    VxJobList bare;
    bare.pushOwned(job("x", {}));
    EXPECT_EQ(vxsubmit(bare, out, 0), 1);
    EXPECT_EQ(str(bare.get(0)->path()), ":/tmpl");
}

// The environment sent: the whole process's with "export_environment", else only the
// caller's variables; the caller's variables and working directory win; mounts kept with
// "auto_mount", the configured drive map always added.
TEST_F(SubmitTest, EnvironmentMerge) {
    env.set("VX_SUBMIT_PROBE", "process");
    env.set("VX_SUBMIT_ONLY", "process");
    configure(9, Reach::Override, "client_job_flags = 0\nclient_drive_map = Q|//srv/q\n");
    vx_debug(VxString("on"));
    struct Case {
        int flags;
        bool processVars, ownMount;
    } cases[] = {{0, false, false}, {0x10, true, false}, {0x8, false, true}, {0x18, true, true}};
    for (const Case& c : cases) {
        VxJobList jobs, out;
        VxJob* j = job("j", {}, {}, c.flags);
        j->env().set(VxString("VX_SUBMIT_PROBE"), VxString("mine"));
        j->env().set(VxString("OWN"), VxString("1"));
        j->env().set_cwd(VxString("/work/here"));
        j->env().mount(VxString("P"), VxString("//srv/p"));
        jobs.pushOwned(j);
        EXPECT_EQ(vxsubmit(jobs, out, 0), 1);
        VxEnv& e = j->env();
        EXPECT_EQ(str(e.value(VxString("VX_SUBMIT_PROBE"))), "mine") << c.flags;
        EXPECT_EQ(str(e.value(VxString("OWN"))), "1") << c.flags;
        EXPECT_EQ(e.exists(VxString("VX_SUBMIT_ONLY")), c.processVars) << c.flags;
        EXPECT_EQ(e.keys().length() == 2, !c.processVars) << c.flags;
        EXPECT_EQ(str(e.cwd()), "/work/here");
        EXPECT_EQ(str(e.mount(VxString("P"))), c.ownMount ? "//srv/p" : "") << c.flags;
        EXPECT_EQ(str(e.mount(VxString("Q"))), "//srv/q") << c.flags;
    }
    // Without a working directory of its own, the job takes the process's.
    VxJobList jobs, out;
    jobs.pushOwned(job("j", {}));
    EXPECT_EQ(vxsubmit(jobs, out, 0), 1);
    EXPECT_GT(jobs.get(0)->env().cwd().length(), 0);
}

// Children are completed too, before their parent.
TEST_F(SubmitTest, ChildrenAreCompleted) {
    configure(9, Reach::Override, "client_account = acct\n");
    VxJob parent;
    VxJob* child = new VxJob();
    child->children().pushOwned(new VxJob());
    parent.children().pushOwned(child);
    VxString path("/p");
    _vx_jobinit(&parent, path);
    _vx_jobinit(nullptr, path);
    EXPECT_EQ(str(parent.account()), "acct");
    EXPECT_EQ(str(child->account()), "acct");
    EXPECT_EQ(str(child->children().get(0)->path()), "/p");
}

// The caller's variables are set into the job's environment one by one on top of the
// process's: a job of 100,000 variables costs about ten times one of 10,000 (a walk of
// the names per variable would cost a hundred times; the bound lies far from both), and
// every variable goes out in order. The cost of a job of 10,000 is taken from one
// submission of ten such jobs, so that both submissions carry 100,000 variables and
// allocate, pack and send as much: the ratio shows the merge's work, not the allocator's
// or the caches'. Best of seven rounds each, the processor time of this thread (the
// peer's reading is not counted).
TEST_F(SubmitTest, ManyVariablesCostLinearTime) {
    const int rounds = 7;
    // The processor time of one job of count variables, submitted with as many others.
    auto perJob = [&](int count, size_t request) {
        const int side = 100000 / count;
        VxJobList jobs, out;
        for (int k = 0; k < side; ++k) {
            VxJob* j = job("many", {});
            for (int i = 0; i < count; ++i)
                j->env().set(VxString(("VAR_" + std::to_string(i)).c_str()), VxString(i));
            jobs.pushOwned(j);
        }
        int answer = 0;
        const double t = cpuSecondsOf([&] { answer = vxsubmit(jobs, out, 0); });
        EXPECT_EQ(answer, 1) << count;
        std::vector<VxJob> sent = sentJobs(peer(), request);
        EXPECT_EQ(sent.size(), static_cast<size_t>(side));
        if (!sent.empty()) {
            VxStringList& keys = sent.back().env().keys();
            VxStringList& values = sent.back().env().values();
            EXPECT_EQ(keys.length(), count);
            bool inOrder = values.length() == count;
            for (int i = 0; inOrder && i < count; ++i)
                inOrder =
                    str(*keys.get(i)) == "VAR_" + std::to_string(i) && values.get(i)->integervalue() == i;
            EXPECT_TRUE(inOrder);
        }
        return t / side;
    };
    double small = 1e9, large = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // A peer of its own for each round, living long enough for a round under a memory
        // checker on a busy machine.
        serve({PeerAction::reply(1, new VxJobList()), PeerAction::reply(1, new VxJobList())}, Reach::Override,
              std::string(), 300);
        small = std::min(small, perJob(10000, 0));
        large = std::min(large, perJob(100000, 1));
    }
    EXPECT_LT(large, 30 * small) << "10,000: " << small << " s, 100,000: " << large << " s";
}

// ---- the four conversations under the contract ----

const char* const kBlank = "ERROR: data returned blank\n";

struct SubmitContract {
    VxJobList jobs, out;
    ApiSubject subject() {
        ApiSubject s;
        s.row = &vxrow::submit;
        s.requestClass = vxtype::VxJobList;
        s.normal = [] {
            VxJobList* l = new VxJobList();
            l->pushOwned(job("back", {}));
            return l;
        };
        s.prepare = [this] {
            jobs.clear();
            jobs.pushOwned(job("mine", {}));
            out.clear();
            out.pushOwned(job("held", {}));
        };
        s.call = [this] { return vxsubmit(jobs, out, 0); };
        // The caller's job is still its own after every path.
        s.untouched = [this] {
            return out.length() == 1 && str(out.get(0)->name()) == "held" && jobs.length() == 1 &&
                   str(jobs.get(0)->name()) == "mine";
        };
        s.checkNormal = [this] {
            ASSERT_EQ(out.length(), 2);
            EXPECT_EQ(str(out.get(1)->name()), "back");
            EXPECT_EQ(str(jobs.get(0)->name()), "mine");
        };
        s.expect = [](ApiCase c) -> ApiOutcome {
            switch (c) {
            case ApiCase::Normal:
            case ApiCase::Followed: return {1, "", Unchanged};
            case ApiCase::WrongClass:
            case ApiCase::ForgedClass:
            case ApiCase::Redirected: return {0, "", "general error"};
            case ApiCase::OldError: return {0, "", "peer says no"};
            case ApiCase::Error: return {0, "", PeerErrorText};
            case ApiCase::ErrorNothing:
            case ApiCase::Refused: return {0, "", "unspecifed error"};
            case ApiCase::NoContent: return {0, "", "ERROR: data returned blank"};
            case ApiCase::Closed:
            case ApiCase::Cut:
            case ApiCase::Stalled: return {0, "", unreachedError(vxrow::submit, c)};
            }
            return {};
        };
        return s;
    }
};

TEST_F(SubmitTest, SubmitUnderTheContract) {
    SubmitContract c;
    playContract(*this, c.subject());
}

TEST_F(SubmitTest, GraphUnderTheContract) {
    VxJobGraph graph, out;
    ApiSubject s;
    s.row = &vxrow::submitgraph;
    s.requestClass = vxtype::VxJobGraph;
    s.normal = [] {
        VxJobGraph* g = new VxJobGraph();
        VxJobNode* n = new VxJobNode();
        n->job().name(VxString("back"));
        g->jobs().pushOwned(n);
        return g;
    };
    s.prepare = [&] {
        graph = VxJobGraph();
        VxJobNode* n = new VxJobNode();
        n->job().name(VxString("mine"));
        graph.jobs().pushOwned(n);
        out = VxJobGraph();
    };
    s.call = [&] { return vxsubmitgraph(graph, out); };
    s.untouched = [&] { return out.jobs().length() == 0 && graph.jobs().length() == 1; };
    s.checkNormal = [&] {
        ASSERT_EQ(out.jobs().length(), 1);
        EXPECT_EQ(str(out.jobs().get(0)->job().name()), "back");
        // The node's job was completed before the send.
        EXPECT_GT(graph.jobs().get(0)->job().env().cwd().length(), 0);
    };
    s.expect = [](ApiCase c) -> ApiOutcome {
        switch (c) {
        case ApiCase::Normal:
        case ApiCase::Followed: return {1, "", Unchanged};
        case ApiCase::WrongClass:
        case ApiCase::ForgedClass: return {0, "ERROR: list object returned invalid. - 55\n", Unchanged};
        case ApiCase::OldError: return {0, "", "peer says no"};
        case ApiCase::Error: return {0, "", PeerErrorText};
        case ApiCase::Refused: return {0, "", "access denied"};
        case ApiCase::ErrorNothing: return {0, "", "unspecifed error"};
        case ApiCase::Redirected:
            return {0, "ERROR: list object returned invalid. - 63\n", "unspecifed error"};
        case ApiCase::NoContent: return {0, kBlank, Unchanged};
        case ApiCase::Closed:
        case ApiCase::Cut:
        case ApiCase::Stalled: return {0, "", Unchanged};
        }
        return {};
    };
    playContract(*this, s);
}

TEST_F(SubmitTest, PostUnderTheContract) {
    VxPostList posts;
    ApiSubject s;
    s.row = &vxrow::submitpost;
    s.requestClass = vxtype::VxPostList;
    s.normal = [] { return nullptr; };
    s.prepare = [&] {
        posts.clear();
        posts.pushOwned(new VxPost());
    };
    s.call = [&] { return vxsubmitpost(posts); };
    s.untouched = [&] { return posts.length() == 1; };
    s.checkNormal = [] {};
    // The caller's posts stay as they were, also on success.
    s.expect = [](ApiCase c) {
        ApiOutcome o = outcomeByTags(vxrow::submitpost, c);
        o.keepsOutput = true;
        return o;
    };
    playContract(*this, s);
}

TEST_F(SubmitTest, CallbackUnderTheContract) {
    VxCallbackList callbacks, out;
    ApiSubject s;
    s.row = &vxrow::submitcallback;
    s.requestClass = vxtype::VxCallbackList;
    s.normal = [] {
        VxCallbackList* l = new VxCallbackList();
        l->pushOwned(new VxCallback());
        l->pushOwned(new VxCallback());
        return l;
    };
    s.prepare = [&] {
        callbacks.clear();
        callbacks.pushOwned(new VxCallback());
        out.clear();
    };
    s.call = [&] { return vxsubmitcallback(callbacks, out); };
    s.untouched = [&] { return out.length() == 0 && callbacks.length() == 1; };
    s.checkNormal = [&] { EXPECT_EQ(out.length(), 2); };
    s.expect = [](ApiCase c) -> ApiOutcome {
        switch (c) {
        case ApiCase::Normal:
        case ApiCase::Followed: return {1, "", Unchanged};
        case ApiCase::WrongClass:
        case ApiCase::ForgedClass: return {0, "ERROR: list object returned invalid. - 55\n", Unchanged};
        case ApiCase::OldError: return {0, "", "peer says no"};
        case ApiCase::Error: return {0, "", PeerErrorText};
        case ApiCase::Refused: return {0, "", "access denied"};
        case ApiCase::ErrorNothing: return {0, "", "unspecifed error"};
        case ApiCase::Redirected:
            return {0, "ERROR: list object returned invalid. - 63\n", "unspecifed error"};
        case ApiCase::NoContent: return {0, kBlank, Unchanged};
        case ApiCase::Closed:
        case ApiCase::Cut:
        case ApiCase::Stalled: return {0, "", Unchanged};
        }
        return {};
    };
    playContract(*this, s);
}

// The job-type questions.
TEST_F(SubmitTest, JobTypeQuestions) {
    TempDir types;
    for (const char* t : {"a", "b"}) {
        ASSERT_EQ(mkdir((types / t).c_str(), 0700), 0);
        types.write(std::string(t) + "/job.conf", "job_cpus = 2\ncallback_library = cb.conf\n");
    }
    env.set("VXPATH", types.path());
    configure(9);
    EXPECT_EQ(str(vxjobconfig(VxString("a"), VxString("job_cpus"), 0)), "2");
    EXPECT_EQ(str(vxjobconfig(VxString("a"), VxString("callback_library"), 1)), types / "a/cb.conf");
    EXPECT_EQ(str(vxjobconfig(VxString("a"), VxString("missing"), 0)), "");
    VxStringList list;
    VxString extra;
    EXPECT_EQ(vxjobtypeavailable(extra, list), 2);
}

}  // namespace
