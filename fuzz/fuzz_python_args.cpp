// The module's argument readers over arbitrary bytes, without a network. The first byte
// chooses the road from the table below (cases are appended there):
//
// - args: the value builder makes Python values from the rest, its hostile objects
//   included (their code changes or frees what is being read), which go, as they are, in
//   argument tuples and shaped into dicts under the keys the readers know, through the
//   command argument grammar (job and work codes and the history code), the command,
//   modify and detector converters, the log request of the log reads and the query
//   grammar; every command built packs, unpacks and packs to the same bytes;
// - a result, log, history entry or list of logs or entries decoded from the rest (binary
//   or XML, by the second byte) goes out through its dict converter;
// - the administration roads of FuzzPyAdminRoads.h: order dicts, the administration
//   methods' items, range and configuration texts, and decoded preference rows;
// - the job instance road of FuzzPyInstanceRoads.h: report dicts and path map dicts.
//
// Nothing may crash or leave an exception other than the readers' own (RuntimeError,
// TypeError, OverflowError) or one the input's objects raised; no reference count of the
// input may change; a dict or list made is held once.
#include <Python.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/VxLimits.h"
#include "farm/VxModifyCommand.h"
#include "farm/VxQuery.h"
#include "farm/VxResult.h"
#include "fuzz/FuzzPyAdminRoads.h"
#include "fuzz/FuzzPyInstanceRoads.h"
#include "fuzz/FuzzPyValues.h"
#include "fuzz/FuzzRecordInput.h"
#include "job/VxHistory.h"
#include "job/VxLogList.h"
#include "python/VxPyCommandArgs.h"
#include "python/VxPyCommandDicts.h"
#include "python/VxPyQueryArgs.h"
#include "python/VxPyRef.h"
#include "python/VxPyResultDicts.h"

namespace {

const char* const Setup = R"(
HOSTILE = True

# The keys the readers know.
KEYS = ('restrictions background limit action filters jobids workids groups job fields '
        'priority agenda_timeout agendatimeout max_cpus cpus data package env notes name '
        'user status').split()

# One dict per stack value: four keys chosen by the bytes, each with a value from the
# stack from there on.
def keyed(data, stack):
    n = len(stack)
    if not data: return []
    return [dict((KEYS[ord(data[(j + k) % len(data)]) % len(KEYS)], stack[(j + k) % n]) for k in range(4))
            for j in range(n)]
)";

const auto check = fuzzPyCheck;

// After a reader: no exception, or one of those the readers raise (the value builder's
// objects raise none of their own; a unicode text that does not encode raises its
// UnicodeEncodeError), cleared.
void settled() {
    if (!PyErr_Occurred()) return;
    check(PyErr_ExceptionMatches(PyExc_RuntimeError) || PyErr_ExceptionMatches(PyExc_TypeError) ||
          PyErr_ExceptionMatches(PyExc_OverflowError) || PyErr_ExceptionMatches(PyExc_UnicodeEncodeError));
    PyErr_Clear();
}

// A command names at most one call's bound of ids, however its ids came (id texts, a
// command dict's items), and packs, unpacks and packs to the same bytes. The bound is far
// past what the round trip needs to show this; a command of more is only made.
void repacks(VxCommand& command, VxCommand& again) {
    const long long ids = static_cast<long long>(command.jobids().length()) + command.workids().length();
    check(ids <= vxlimit::CommandIds);
    if (ids > 20000) return;
    std::string first, second;
    fuzzRepack(command, again, first, second);
    check(fuzzPySamePacking(first, second));
}

void takeCommand(VxCommand* made) {
    std::unique_ptr<VxCommand> command(made);
    settled();
    if (!command) return;
    VxCommand again;
    repacks(*command, again);
}

void takeModify(VxModifyCommand* made) {
    std::unique_ptr<VxModifyCommand> command(made);
    settled();
    if (!command) return;
    VxModifyCommand again;
    repacks(*command, again);
}

// The command grammar for a job, a work and the history code.
void grammar(PyObject* args) {
    std::unique_ptr<VxCommand> command = vxpy::commandFromArgs(args);
    settled();
    if (!command) return;
    for (int code : {0, 207, 605})
        vxpy::commandGap(*command, code);
    VxCommand again;
    repacks(*command, again);
}

void readers(PyObject* value) {
    const Py_ssize_t references = Py_REFCNT(value);
    takeCommand(_vx_py_dict_command(value));
    takeCommand(_vx_py_parse_command(value));
    takeModify(_vx_py_dict_modifycommand(value));
    VxCommand logs;
    if (!vxpy::logRequest("stdout", value, -1, 7, logs)) settled();
    {
        VxPyRef pair(PyTuple_Pack(2, value, value)), single(PyTuple_Pack(1, value));
        check(pair && single);
        grammar(pair.get());
        grammar(single.get());
        delete vxpy::queryFromArgs(pair.get());
        settled();
    }
    check(Py_REFCNT(value) == references);
}

void argsRoad(const uint8_t* data, size_t size) {
    const FuzzPyStack made = fuzzPyStack(data, size, "keyed");
    for (PyObject* list : {made.values.get(), made.shaped.get()}) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i)
            readers(PyList_GET_ITEM(list, i));
        // The whole stack as one argument tuple: a first dict, then ids of every kind.
        VxPyRef args(PySequence_Tuple(list));
        check(static_cast<bool>(args));
        grammar(args.get());
    }
}

// A record decoded from the rest of the bytes (the first chooses the form), out through
// its converter: a new object held once.
template <class Record, PyObject* (*Out)(const Record*)>
void decodedRoad(const uint8_t* data, size_t size) {
    FuzzRecordInput input(data, size, 1);
    Record record;
    input.decode(record);
    VxPyRef made(Out(&record));
    if (!made) return settled();
    check(Py_REFCNT(made.get()) == 1);
}

PyObject* logsOut(const VxLogList* logs) { return vxpy::logDicts(*logs); }
PyObject* historiesOut(const VxHistoryList* entries) { return vxpy::historyDicts(*entries); }

// The roads, by the first byte.
void (*const Roads[])(const uint8_t* data, size_t size) = {
    argsRoad,
    decodedRoad<VxResult, _vx_py_result_dict>,
    decodedRoad<VxLog, _vx_py_log_dict>,
    decodedRoad<VxHistory, _vx_py_history_dict>,
    decodedRoad<VxLogList, logsOut>,
    decodedRoad<VxHistoryList, historiesOut>,
    fuzzadmin::adminArgsRoad,
    fuzzadmin::dbRowsRoad,
    fuzzinstance::instanceArgsRoad,
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzPyStart(Setup);
    fuzzPyCheck(runPython(fuzzadmin::Setup).empty());
    fuzzPyCheck(runPython(fuzzinstance::Setup).empty());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Roads[data[0] % (sizeof Roads / sizeof Roads[0])](data + 1, size - 1);
    check(!PyErr_Occurred());
    return 0;
}
