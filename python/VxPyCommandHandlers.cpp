// The job and work commands, the history, statistics and log reads, the generic command
// and modification, and the worker and user list edits.
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "api/VxApi.h"
#include "python/VxPyCallBudget.h"
#include "python/VxPyCommandArgs.h"
#include "python/VxPyCommandDicts.h"
#include "python/VxPyHandlers.h"
#include "python/VxPyItems.h"
#include "python/VxPyRef.h"
#include "python/VxPyResultDicts.h"

namespace {

// The command code each job or work command method sends.
const struct {
    const char* method;
    int code;
} Commands[] = {
    {"remove", 201},      {"kill", 207},       {"interrupt", 208}, {"preempt", 209},   {"block", 210},
    {"unblock", 215},     {"suspend", 216},    {"resume", 217},    {"requeue", 219},   {"retry", 220},
    {"migrate", 224},     {"shove", 225},      {"retire", 227},    {"reset", 231},     {"top", 290},
    {"bottom", 291},      {"retrywork", 604},  {"killwork", 605},  {"blockwork", 608}, {"unblockwork", 610},
    {"requeuework", 613}, {"retirework", 615},
};

int codeOf(const char* method) {
    for (const auto& c : Commands)
        if (std::strcmp(c.method, method) == 0) return c.code;
    return 0;
}

// The command the arguments name, checked for what code acts on; null with the
// exception.
std::unique_ptr<VxCommand> checkedCommand(VxPyCall& call, int code) {
    std::unique_ptr<VxCommand> command = vxpy::commandFromArgs(call.args());
    if (!command) return nullptr;
    if (const char* gap = vxpy::commandGap(*command, code)) {
        PyErr_SetString(PyExc_RuntimeError, gap);
        return nullptr;
    }
    return command;
}

// History and statistics: the command grammar with action 0; the entries that arrived,
// whatever the call answered.
template <class List, class Read, class Convert>
PyObject* readByCommand(VxPyCall& call, Read read, Convert convert) {
    std::unique_ptr<VxCommand> command = checkedCommand(call, 0);
    if (!command) return nullptr;
    command->action(0);
    List list;
    return call.library(
        [&] {
            read(*command, list);
            command.reset();
        },
        [&] { return convert(list); });
}

// The standard output and error reads: the log request of the id list, pos and len.
PyObject* readLogs(VxPyCall& call, int (*read)(VxCommand&, VxLogList&)) {
    PyObject* ids = nullptr;
    int pos = 0, len = 0;
    if (!call.parse(&ids, &pos, &len)) return nullptr;
    VxCommand command;
    if (!vxpy::logRequest(call.method().name, ids, pos, len, command)) return nullptr;
    VxLogList logs;
    return call.library([&] { read(command, logs); }, [&] { return vxpy::logDicts(logs); });
}

// The worker list edits: the text items (str or unicode) of a list of names.
PyObject* editWorkerList(VxPyCall& call, int (*edit)(const VxString&, VxStringList&)) {
    const char* hostText = nullptr;
    PyObject* list = nullptr;
    if (!call.parse(&hostText, &list)) return nullptr;
    VxString host;
    if (!vxpy::text(hostText, host)) return nullptr;
    if (!PyList_Check(list)) {
        std::fprintf(stderr, "ERROR: 2nd argument to vx.%s() must be a list\n", call.method().name);
        Py_RETURN_FALSE;
    }
    VxStringList names;
    VxString name;
    const VxPyCallBudget::Scope scope;
    VxPyCallBudget& budget = scope.budget();
    if (!budget.fitsRecords(vxpy::plainItems(list))) return nullptr;
    for (Py_ssize_t i = 0;; ++i) {
        const VxPyRef item = vxpy::listItem(list, i);
        if (!item) break;
        if (!budget.records(1)) return nullptr;
        if (!PyString_Check(item.get()) && !PyUnicode_Check(item.get())) continue;
        if (!vxpy::text(item.get(), name) || !budget.text(name.length())) return nullptr;
        names.pushOwned(new VxString(name));
    }
    int ok = 0;
    return call.library([&] { ok = edit(host, names); }, [&] { return PyBool_FromLong(ok); });
}

// A job id argument of modify: a str (or a unicode by its encoding) by its text, an int or
// long inside 32 bits by its number. False for anything else, a text too long or a number
// outside 32 bits included (it names no job; read as 32 bits it would name another); false
// with the exception when a unicode's encoding raised (it does not encode).
bool modifyTarget(PyObject* value, VxJobIdList& ids) {
    if (PyString_Check(value) || PyUnicode_Check(value)) {
        VxString text;
        if (!vxpy::text(value, text)) {
            if (PyErr_ExceptionMatches(PyExc_OverflowError)) PyErr_Clear();  // names no job
            return false;
        }
        ids.pushOwned(new VxJobId(text));
        return true;
    }
    if (!PyInt_Check(value) && !PyLong_Check(value)) return false;
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (n == -1 && PyErr_Occurred()) PyErr_Clear();
    if (overflow != 0 || n < INT_MIN || n > INT_MAX) return false;
    ids.pushOwned(new VxJobId(static_cast<int>(n)));
    return true;
}

}  // namespace

namespace vxpyhandler {

PyObject* idCommand(VxPyCall& call) {
    const int code = codeOf(call.method().name);
    std::unique_ptr<VxCommand> command = checkedCommand(call, code);
    if (!command) return nullptr;
    command->action(code);
    VxResult result;
    return call.library(
        [&] {
            vxcommand(*command, result);
            command.reset();
        },
        [&] {
            return _vx_is_work_command(code) ? vxpy::idTexts(result.workids())
                                             : vxpy::idTexts(result.jobids());
        });
}

PyObject* hist(VxPyCall& call) {
    return readByCommand<VxHistoryList>(
        call, [](VxCommand& c, VxHistoryList& l) { return vxhist(c, l); }, vxpy::historyDicts);
}

PyObject* stats(VxPyCall& call) {
    return readByCommand<VxLogList>(
        call, [](VxCommand& c, VxLogList& l) { return vxstats(c, l); }, vxpy::logDicts);
}

PyObject* stdoutLog(VxPyCall& call) { return readLogs(call, vxstdout); }
PyObject* stderrLog(VxPyCall& call) { return readLogs(call, vxstderr); }

PyObject* command(VxPyCall& call) {
    PyObject* args = call.args();
    std::unique_ptr<VxCommand> command(
        _vx_py_dict_command(PyTuple_GET_SIZE(args) > 0 ? PyTuple_GET_ITEM(args, 0) : nullptr));
    if (!command) {
        if (PyErr_Occurred()) return nullptr;
        Py_RETURN_NONE;
    }
    VxResult result;
    int ok = 0;
    return call.library(
        [&] {
            ok = vxcommand(*command, result);
            command.reset();
        },
        [&]() -> PyObject* {
            if (ok) return _vx_py_command_result_dict(&result);
            Py_RETURN_NONE;
        });
}

PyObject* modify(VxPyCall& call) {
    PyObject* args = call.args();
    const Py_ssize_t n = PyTuple_GET_SIZE(args);
    if (n == 0) Py_RETURN_NONE;
    // Each further argument is one job id: with the dict's they share the call's id bound,
    // checked before the dict is read and taken once its ids are made.
    PyObject* dict = PyTuple_GET_ITEM(args, 0);
    const VxPyCallBudget::Scope budget;
    const Py_ssize_t plainIds = vxpy::plainIdCount(dict);
    if (plainIds < 0 || (PyDict_Check(dict) && !budget.budget().fitsIds(plainIds + (n - 1)))) return nullptr;
    std::unique_ptr<VxModifyCommand> command(_vx_py_dict_modifycommand(dict));
    if (!command) {
        if (PyErr_Occurred()) return nullptr;
        Py_RETURN_NONE;
    }
    if (!vxpy::roomForIds(n - 1)) return nullptr;
    for (Py_ssize_t k = 1; k < n; ++k) {
        if (!modifyTarget(PyTuple_GET_ITEM(args, k), command->jobids()))
            return PyErr_Occurred() ? nullptr : PyString_FromString("invalid reference");
        command->restrictions(0);
    }
    VxJobIdList modified;
    return call.library(
        [&] {
            vxmodify(*command, modified);
            command.reset();
        },
        [&] { return vxpy::idTexts(modified); });
}

PyObject* deleteworkerresources(VxPyCall& call) { return editWorkerList(call, vxdeleteworkerresources); }
PyObject* deleteworkerproperties(VxPyCall& call) { return editWorkerList(call, vxdeleteworkerproperties); }

PyObject* setusers(VxPyCall& call) {
    const char *methodText = nullptr, *userText = nullptr, *groupText = nullptr;
    int value = 0;
    if (!call.parse(&methodText, &userText, &groupText, &value)) return nullptr;
    VxString method, user, group;
    if (!vxpy::text(methodText, method) || !vxpy::text(userText, user) || !vxpy::text(groupText, group))
        return nullptr;
    VxStringList users;
    users.pushOwned(new VxString(user));
    int ok = 0;
    return call.library(
        [&] {
            ok = group.length() > 0 ? vxadmingroupperm(method, value, group, users)
                                    : vxadminuserperm(method, value, users);
        },
        [&] { return PyBool_FromLong(ok); });
}

}  // namespace vxpyhandler
