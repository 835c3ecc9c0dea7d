#include "python/VxPyCommandArgs.h"

#include <utility>

#include "api/VxApi.h"
#include "core/VxLimits.h"
#include "core/VxStringList.h"
#include "python/VxPyCallBudget.h"
#include "python/VxPyCommandDicts.h"
#include "python/VxPyConvert.h"
#include "python/VxPyItems.h"
#include "python/VxPyQueryArgs.h"
#include "python/VxPyRef.h"

namespace vxpy {

std::unique_ptr<VxCommand> commandFromArgs(PyObject* args) {
    const Py_ssize_t n = PyTuple_GET_SIZE(args);
    PyObject* first = n > 0 ? PyTuple_GET_ITEM(args, 0) : nullptr;
    std::unique_ptr<VxCommand> command(_vx_py_parse_command(first));
    if (command || PyErr_Occurred()) return command;
    command.reset(new VxCommand());
    Py_ssize_t position = 0;
    const VxPyCallBudget::Scope scope;
    VxPyCallBudget& budget = scope.budget();
    if (first != nullptr && PyDict_Check(first)) {
        if (!appendFilters(first, command->filters())) return nullptr;
        position = 1;
    }
    // Every id is checked before any is read, so a wrong one costs no range expansion.
    for (Py_ssize_t k = position; k < n; ++k) {
        PyObject* id = PyTuple_GET_ITEM(args, k);
        if (!PyString_Check(id) && !PyUnicode_Check(id) && !PyInt_Check(id) && !PyLong_Check(id)) {
            PyErr_Format(PyExc_RuntimeError, "incorrect parameter at pos[%zd]", k);
            return nullptr;
        }
    }
    // All texts of the call share one id bound; past it the call is refused whole.
    VxStringList texts;
    if (!eachLooseText(args, position, [&](VxString& text) {
            texts.pushOwned(new VxString(std::move(text)));
            command->restrictions(0);
            return true;
        }))
        return nullptr;
    // The texts may name only the ids the call's budget has left after the filters, and
    // their work ids copy only the name bytes it has left after the texts. The refusal's
    // own text: the arguments are read without the binding lock, while another thread's
    // call may record its error in vxerror().
    long long names = 0;
    VxString reason;
    if (!_vx_interprit_commandids(texts, *command, budget.recordsLeft(), budget.textLeft(), &names,
                                  &reason)) {
        PyErr_SetString(PyExc_RuntimeError, reason.value());
        return nullptr;
    }
    if (!budget.ids(static_cast<long long>(command->jobids().length()) + command->workids().length()) ||
        !budget.text(names))
        return nullptr;
    return command;
}

bool roomForIds(long long more) {
    const VxPyCallBudget::Scope scope;
    return scope.budget().ids(more);
}

const char* commandGap(const VxCommand& command, int code) {
    if (command.workids().length() == 0 && command.jobids().length() == 0)
        return "workids() and jobids() are both empty";
    if (command.workids().length() == 0 && _vx_is_work_command(code))
        return "workids() empty for work-mode command";
    if (command.jobids().length() == 0 && _vx_is_job_command(code))
        return "jobids() empty for job-mode command";
    return nullptr;
}

bool logRequest(const char* method, PyObject* ids, int pos, int len, VxCommand& command) {
    if (!PyList_Check(ids) && !PyTuple_Check(ids)) {
        PyErr_Format(PyExc_TypeError, "%s() argument 1 must be a list or tuple of strings, not %s", method,
                     Py_TYPE(ids)->tp_name);
        return false;
    }
    // Read every text first, so that a wrong item leaves the command as it was. Each id
    // makes an id and two filters.
    const VxPyCallBudget::Scope scope;
    VxPyCallBudget& budget = scope.budget();
    if (!budget.fitsRecords(3 * plainItems(ids))) return false;
    VxJobIdList jobids;
    VxString idText;
    for (Py_ssize_t i = 0;; ++i) {
        const VxPyRef item = listItem(ids, i);
        if (!item) break;
        if (!budget.records(3)) return false;
        if (!PyString_Check(item.get()) && !PyUnicode_Check(item.get())) {
            PyErr_Format(PyExc_TypeError, "%s() argument 1 item %zd must be a string, not %s", method, i,
                         Py_TYPE(item.get())->tp_name);
            return false;
        }
        if (!text(item.get(), idText) || !budget.text(idText.length())) return false;
        VxJobId* id = new VxJobId(idText);
        if (id->subid() < 0) id->subid(0);
        jobids.pushOwned(id);
    }
    const VxString at(pos), length(len);
    for (int i = 0; i < jobids.length(); ++i) {
        command.jobids().pushOwned(new VxJobId(*jobids.get(i)));
        command.filters().pushOwned(new VxFilter(VxString("pos"), at));
        command.filters().pushOwned(new VxFilter(VxString("len"), length));
    }
    return true;
}

}  // namespace vxpy
