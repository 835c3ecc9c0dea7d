// The package kind of the Python module on a 1 MB nested value (a job's package of many
// shots with their settings): packing into a tree and writing its compact text, and
// reading the text and building the value again, each beside the interpreter's own JSON
// module doing the same work on the same value.
#include <Python.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "python/VxPyPackage.h"
#include "python/VxPyRef.h"
#include "tests/python/EmbeddedPython.h"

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

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!benchInit(argc, argv, args)) return 1;
    startPython();
    if (!runPython(Setup).empty() || !runPython(RangeSetup).empty()) {
        std::fprintf(stderr, "cannot build the benchmark's value\n");
        return 1;
    }
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of this run:\n");
    reporter.ratio("pack+compact / json.dumps", "BM_PackCompact/", "BM_JsonDumps/", 1.5);
    reporter.ratio("expand+unpack / json.loads", "BM_ExpandUnpack/", "BM_JsonLoads/", 1.5);
    reporter.ratio("rangesplit / formatted list", "BM_RangeSplit/", "BM_FormattedNumbers/", 1.5);
    benchmark::Shutdown();
    return 0;
}
