// The package kind of the Python module on a 1 MB nested value (a job's package of many
// shots with their settings): packing into a tree and writing its compact text, and
// reading the text and building the value again, each beside the interpreter's own JSON
// module doing the same work on the same value. And jobinfo() of 10,000 generated jobs
// into dicts against a forked responder, beside json.loads of the same dicts as JSON, with
// the pieces of its time on their own: the reply's inflate and record decode, and the
// building of the dicts.
#include <Python.h>

#include <fcntl.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "api/VxApi.h"
#include "config/VxConfig.h"
#include "config/VxDefaultsTesting.h"
#include "core/VxDebug.h"
#include "farm/VxResult.h"
#include "job/VxAssignment.h"
#include "job/VxHistory.h"
#include "job/VxWork.h"
#include "net/VxMessage.h"
#include "net/VxTags.h"
#include "python/VxPyPackage.h"
#include "python/VxPyRecordDicts.h"
#include "python/VxPyRecordList.h"
#include "python/VxPyRef.h"
#include "tests/python/EmbeddedPython.h"
#include "tests/support/FarmJobs.h"
#include "tests/support/TestPeer.h"

namespace {

const char* const Setup = R"(
import json
shots = []
for i in xrange(4700):
    shots.append({'name': 'sq%03d_sh%04d' % (i // 40, i), 'range': '1-%d' % (24 + i % 200),
                  'layers': ['beauty', 'shadow', 'depth', 'id%d' % i],
                  'settings': {'samples': 64 + i % 7, 'camera': 'cam_main', 'motion_blur': 1,
                               'res': [1920, 1080], 'out': '/shows/x/sq%03d/sh%04d/' % (i // 40, i)}})
value = {'show': 'x', 'shots': shots}
text = json.dumps(value)
)";

PyObject* global(const char* name) {
    return PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name);
}

// Calls json.<function>(argument) once per iteration.
void runJson(benchmark::State& state, const char* function, PyObject* argument) {
    VxPyRef json(PyImport_ImportModule("json"));
    VxPyRef call(PyObject_GetAttrString(json.get(), function));
    for (auto _ : state) {
        VxPyRef out(PyObject_CallFunctionObjArgs(call.get(), argument, nullptr));
        if (!out) state.SkipWithError("json failed");
    }
}

void BM_PackCompact(benchmark::State& state) {
    PyObject* value = global("value");
    for (auto _ : state) {
        VxString text;
        if (!vxpy::packageText(value, text)) state.SkipWithError("pack failed");
        benchmark::DoNotOptimize(text.length());
    }
}

void BM_JsonDumps(benchmark::State& state) { runJson(state, "dumps", global("value")); }

void BM_ExpandUnpack(benchmark::State& state) {
    VxString text;
    vxpy::packageText(global("value"), text);
    state.counters["bytes"] = text.length();
    for (auto _ : state) {
        VxPyRef value(vxpy::packageValue(text.value()));
        if (!value) state.SkipWithError("unpack failed");
    }
}

void BM_JsonLoads(benchmark::State& state) {
    state.counters["bytes"] = static_cast<double>(PyString_GET_SIZE(global("text")));
    runJson(state, "loads", global("text"));
}

// Frame ranges: the module's rangesplit of 100,000 frames beside the interpreter making
// the same list of formatted numbers.
const char* const RangeSetup = R"(
import _vx
def formatted():
    return ['%d' % i for i in xrange(1, 100001)]
)";

void callGlobal(benchmark::State& state, PyObject* function, PyObject* argument) {
    for (auto _ : state) {
        VxPyRef out(PyObject_CallFunctionObjArgs(function, argument, nullptr));
        if (!out || PyList_GET_SIZE(out.get()) != 100000) state.SkipWithError("wrong list");
    }
}

void BM_RangeSplit(benchmark::State& state) {
    VxPyRef module(PyImport_ImportModule("_vx"));
    VxPyRef split(PyObject_GetAttrString(module.get(), "rangesplit"));
    VxPyRef range(PyString_FromString("1-100000"));
    callGlobal(state, split.get(), range.get());
}

void BM_FormattedNumbers(benchmark::State& state) { callGlobal(state, global("formatted"), nullptr); }

BENCHMARK(BM_PackCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDumps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandUnpack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormattedNumbers)->Unit(benchmark::kMillisecond);

// ---- jobinfo() of a farm's queue ----

constexpr int QueueJobs = 10000;

// The reply a supervisor sends to the query, framed once, and the responder sending it.
struct Queue {
    std::string frame;
    std::unique_ptr<Responder> responder;
    std::string json;    // json.dumps of jobinfo()'s result
    std::string config;  // the configuration file naming the responder's port
};

Queue& queue() {
    static Queue q;
    return q;
}

bool prepareQueue() {
    Queue& q = queue();
    VxMessage reply(1);
    VxJobList* jobs = new VxJobList();
    for (int i = 0; i < QueueJobs; ++i)
        jobs->pushOwned(farmJob(i));
    reply.content(jobs);
    reply.pack();
    q.frame = frameOf(std::string(reply.packContents(), static_cast<size_t>(reply.packSize())));
    q.responder.reset(new Responder(q.frame));
    char dir[] = "/tmp/vxbench.XXXXXX";
    if (q.responder->port == 0 || mkdtemp(dir) == nullptr) return false;
    q.config = std::string(dir) + "/vx.conf";
    std::ofstream(q.config) << "supervisor_port = " << q.responder->port << "\nclient_timeout = 60000\n";
    _vx_client_config_set_path(VxString(q.config.c_str()));
    vx_debug_filename(VxString("/dev/null"), 0);
    vxsetsupervisor(VxString("127.0.0.1"));
    if (!runPython("import _vx\njobs = _vx.jobinfo()\nqueue = json.dumps(jobs)\n").empty()) return false;
    PyObject* jobsNow = global("jobs");
    return jobsNow != nullptr && PyList_Check(jobsNow) && PyList_GET_SIZE(jobsNow) == QueueJobs;
}

// The reply's job list as the client decodes it: the frame's body inflated and unpacked.
std::unique_ptr<VxMessage> decodeQueue() { return decodeFrame(queue().frame); }

void BM_JobInfoDicts(benchmark::State& state) {
    VxPyRef module(PyImport_ImportModule("_vx"));
    VxPyRef jobinfo(PyObject_GetAttrString(module.get(), "jobinfo"));
    for (auto _ : state) {
        VxPyRef jobs(PyObject_CallObject(jobinfo.get(), nullptr));
        if (!jobs || PyList_GET_SIZE(jobs.get()) != QueueJobs) state.SkipWithError("jobinfo failed");
    }
}

void BM_JobInfoJsonLoads(benchmark::State& state) {
    state.counters["bytes"] = static_cast<double>(PyString_GET_SIZE(global("queue")));
    runJson(state, "loads", global("queue"));
}

void BM_JobInfoDecode(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<VxMessage> reply = decodeQueue();
        const VxJobList* jobs = reply ? dynamic_cast<const VxJobList*>(reply->content()) : nullptr;
        if (jobs == nullptr || jobs->length() != QueueJobs) state.SkipWithError("decode failed");
    }
}

void BM_JobInfoBuildDicts(benchmark::State& state) {
    std::unique_ptr<VxMessage> reply = decodeQueue();
    VxJobList* jobs = reply ? dynamic_cast<VxJobList*>(reply->content()) : nullptr;
    if (jobs == nullptr) return state.SkipWithError("decode failed");
    for (auto _ : state) {
        VxPyRef dicts(vxpy::recordList(*jobs, [](VxJob& job) { return _vx_py_job_dict(&job); }));
        if (!dicts) state.SkipWithError("dicts failed");
    }
}

BENCHMARK(BM_JobInfoDicts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobInfoJsonLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobInfoDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobInfoBuildDicts)->Unit(benchmark::kMillisecond);

// ---- hist() and kill() ----
//
// hist() of 100,000 history entries into dicts beside json.loads of the same dicts as
// JSON; kill() of 10,000 id arguments beside the same ids as one "jobids" list. Each has
// a responder of its own; the benchmark points the configuration at it while it runs.

constexpr int HistoryEntries = 100000;
constexpr int KillIds = 10000;

struct Served {
    std::unique_ptr<Responder> responder;
    std::string config;  // a configuration file naming the responder's port
};

Served serve(VxPack* content) {
    VxMessage reply(1);
    reply.content(content);
    reply.pack();
    Served s;
    s.responder.reset(
        new Responder(frameOf(std::string(reply.packContents(), static_cast<size_t>(reply.packSize())))));
    char dir[] = "/tmp/vxbench.XXXXXX";
    if (s.responder->port == 0 || mkdtemp(dir) == nullptr) return s;
    s.config = std::string(dir) + "/vx.conf";
    std::ofstream(s.config) << "supervisor_port = " << s.responder->port << "\nclient_timeout = 60000\n";
    return s;
}

Served& history() {
    static Served s = [] {
        VxHistoryList* list = new VxHistoryList();
        for (int i = 0; i < HistoryEntries; ++i) {
            VxHistory* h = new VxHistory();
            h->jobid(1000 + i / 100);
            h->subid(i % 100);
            h->workid(VxString(("frame." + std::to_string(i % 1000)).c_str()));
            h->comment(VxString(
                ("subjob " + std::to_string(i % 100) + " complete on render" + std::to_string(i % 300))
                    .c_str()));
            h->stamp(VxTime(int64_t(1700000000 + i), VxTime_epoch(1)));
            list->pushOwned(h);
        }
        return serve(list);
    }();
    return s;
}

Served& killed() {
    static Served s = [] {
        VxResult* result = new VxResult();
        for (int i = 1; i <= KillIds; ++i)
            result->jobids().pushOwned(new VxJobId(i));
        return serve(result);
    }();
    return s;
}

// Points the client at s's responder for the life of the guard, then back at the queue's.
struct UseServed {
    explicit UseServed(Served& s) { _vx_client_config_set_path(VxString(s.config.c_str())); }
    ~UseServed() { _vx_client_config_set_path(VxString(queue().config.c_str())); }
};

void BM_HistDicts(benchmark::State& state) {
    UseServed use(history());
    VxPyRef module(PyImport_ImportModule("_vx"));
    VxPyRef hist(PyObject_GetAttrString(module.get(), "hist"));
    VxPyRef args(Py_BuildValue("(i)", 1000));
    for (auto _ : state) {
        VxPyRef entries(PyObject_CallObject(hist.get(), args.get()));
        if (!entries || PyList_GET_SIZE(entries.get()) != HistoryEntries) state.SkipWithError("hist failed");
    }
}

void BM_HistJsonLoads(benchmark::State& state) {
    {
        UseServed use(history());
        if (!runPython("history = json.dumps(_vx.hist(1000))\n").empty())
            return state.SkipWithError("hist failed");
    }
    state.counters["bytes"] = static_cast<double>(PyString_GET_SIZE(global("history")));
    runJson(state, "loads", global("history"));
}

void runKill(benchmark::State& state, const char* source) {
    UseServed use(killed());
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    VxPyRef code(Py_CompileString(source, "kill", Py_eval_input));
    if (!runPython("import _vx\nids = [str(i) for i in xrange(1, 10001)]\njobids = {'jobids': ids}\n")
             .empty())
        return state.SkipWithError("setup failed");
    for (auto _ : state) {
        VxPyRef out(PyEval_EvalCode(reinterpret_cast<PyCodeObject*>(code.get()), globals, globals));
        if (!out || PyList_GET_SIZE(out.get()) != KillIds) state.SkipWithError("kill failed");
    }
}

void BM_KillIdArguments(benchmark::State& state) { runKill(state, "_vx.kill(*ids)"); }
void BM_KillJobIdsList(benchmark::State& state) { runKill(state, "_vx.kill(jobids)"); }

BENCHMARK(BM_HistDicts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistJsonLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KillIdArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KillJobIdsList)->Unit(benchmark::kMillisecond);

// ---- a job instance's work rounds ----
//
// 1,000 rounds of asking for a work item and reporting it complete, through the module
// and through the library's own calls, against one scripted peer that plays the
// sub-supervisor and the local worker: the module's share of a round is the ratio. Each
// round is four conversations (the request, its confirmation, the notice to the worker,
// the report) and a look at the worker's configuration for the post-flight check.

constexpr int WorkRounds = 1000;

struct WorkFarm {
    std::unique_ptr<TestPeer> peer;
    std::string config;
    VxAssignment assignment;
};

WorkFarm& workFarm() {
    static WorkFarm f = [] {
        WorkFarm w;
        w.peer.reset(new TestPeer());
        w.peer->lifetime(3600).respond([](const PeerRequest& r) {
            if (r.message == nullptr) return PeerAction::closeNow();
            if (r.message->tag() == vxtag::RequestWork) {
                VxWork* item = new VxWork();
                item->pid(7);
                item->id(1);
                item->name(VxString("1-10"));
                item->status(VxStatus(336));
                return PeerAction::reply(1, item);
            }
            if (r.message->tag() == vxtag::WorkerConfig) return PeerAction::reply(1, new VxConfig());
            return PeerAction::reply(1);
        });
        w.peer->start();
        char dir[] = "/tmp/vxbench.XXXXXX";
        if (!w.peer->ok() || mkdtemp(dir) == nullptr) return w;
        w.config = std::string(dir) + "/vx.conf";
        std::ofstream(w.config) << "supervisor_port = " << w.peer->port()
                                << "\nsupervisor_sub_port = " << w.peer->port()
                                << "\nworker_port = " << w.peer->port() << "\nclient_timeout = 60000\n";
        w.assignment.job().id(7);
        return w;
    }();
    return f;
}

// The client at the work farm, with the instance's assignment and its chatter on standard
// error silenced, for the life of the guard.
struct UseWorkFarm {
    UseWorkFarm() : _stderr(dup(2)) {
        WorkFarm& f = workFarm();
        _vx_client_config_set_path(VxString(f.config.c_str()));
        _vx_set_assign(&f.assignment);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~UseWorkFarm() {
        dup2(_stderr, 2);
        close(_stderr);
        _vx_set_assign(nullptr);
        _vx_client_config_set_path(VxString(queue().config.c_str()));
    }
    int _stderr;
};

void BM_WorkRoundsPython(benchmark::State& state) {
    UseWorkFarm use;
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    VxPyRef code(
        Py_CompileString("for i in xrange(1000):\n"
                         "    w = _vx.requestwork()\n"
                         "    _vx.reportwork({'name': w['name'], 'status': 'complete'})\n",
                         "rounds", Py_file_input));
    for (auto _ : state) {
        VxPyRef out(PyEval_EvalCode(reinterpret_cast<PyCodeObject*>(code.get()), globals, globals));
        if (!out) state.SkipWithError("the rounds failed");
    }
    state.counters["rounds/s"] =
        benchmark::Counter(WorkRounds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WorkRoundsLibrary(benchmark::State& state) {
    UseWorkFarm use;
    for (auto _ : state) {
        for (int i = 0; i < WorkRounds; ++i) {
            VxWork item;
            vxrequestwork(item);
            VxWork report;
            report.name(item.name());
            report.status(VxStatus(16));
            if (!vxreportwork(report)) state.SkipWithError("a report failed");
        }
    }
    state.counters["rounds/s"] =
        benchmark::Counter(WorkRounds, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_WorkRoundsPython)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkRoundsLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!benchInit(argc, argv, args)) return 1;
    startPython();
    if (!runPython(Setup).empty() || !runPython(RangeSetup).empty()) {
        std::fprintf(stderr, "cannot build the benchmark's value\n");
        return 1;
    }
    if (!prepareQueue()) {
        std::fprintf(stderr, "cannot prepare the job queue: %s\n", takeException().c_str());
        return 1;
    }
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of this run:\n");
    reporter.ratio("pack+compact / json.dumps", "BM_PackCompact/", "BM_JsonDumps/", 1.5);
    reporter.ratio("expand+unpack / json.loads", "BM_ExpandUnpack/", "BM_JsonLoads/", 1.5);
    reporter.ratio("rangesplit / formatted list", "BM_RangeSplit/", "BM_FormattedNumbers/", 1.5);
    reporter.ratio("jobinfo() of 10,000 jobs / json.loads", "BM_JobInfoDicts/", "BM_JobInfoJsonLoads/", 1.5);
    reporter.ratio("  of which inflate+decode / json.loads", "BM_JobInfoDecode/", "BM_JobInfoJsonLoads/", 0);
    reporter.ratio("  of which dict building / json.loads", "BM_JobInfoBuildDicts/", "BM_JobInfoJsonLoads/",
                   0);
    reporter.ratio("hist() of 100,000 entries / json.loads", "BM_HistDicts/", "BM_HistJsonLoads/", 1.5);
    reporter.ratio("kill() of 10,000 id arguments / one jobids list", "BM_KillIdArguments/",
                   "BM_KillJobIdsList/", 0);
    reporter.ratio("1,000 work rounds: module / library", "BM_WorkRoundsPython/", "BM_WorkRoundsLibrary/", 0);
    benchmark::Shutdown();
    return 0;
}
