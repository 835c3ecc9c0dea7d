#include "python/VxPyCommandDicts.h"

#include <memory>
#include <string>

#include "python/VxPyCallBudget.h"
#include "python/VxPyCommandArgs.h"
#include "python/VxPyConvert.h"
#include "python/VxPyItems.h"
#include "python/VxPyJobDict.h"
#include "python/VxPyPackage.h"
#include "python/VxPyRecordList.h"
#include "python/VxPyRef.h"

namespace {

using vxpy::dictItem;

// How many names vxpy::eachName gives for value when that is known without running
// Python code; else 0.
Py_ssize_t plainNameCount(PyObject* value) {
    if (value == nullptr) return 0;
    if (PyString_Check(value) || PyUnicode_Check(value)) return 1;
    if (PyList_CheckExact(value)) return PyList_GET_SIZE(value);
    if (PyTuple_CheckExact(value)) return PyTuple_GET_SIZE(value);
    return 0;
}

// A flag byte: the low 8 bits of a number.
unsigned char flagByte(int number) { return static_cast<unsigned char>(number & 0xff); }

// ---- the attribute keys of a modify dict ----

// Each reads a value into the job, what it builds counted in the conversion the dict's
// job keys make together.
template <void (VxJob::*Set)(int)>
bool integer(VxJob& job, PyObject* value, vxpy::JobConversion&) {
    int number = 0;
    if (!vxpy::integer(value, number)) return false;
    (job.*Set)(number);
    return true;
}

template <void (VxJob::*Set)(const VxString&)>
bool text(VxJob& job, PyObject* value, vxpy::JobConversion& conversion) {
    VxString t;
    if (!vxpy::text(value, t) || !conversion.bytes(t.length())) return false;
    (job.*Set)(t);
    return true;
}

// "*" (a str, or a unicode that encodes to it) for any number of cpus, else a number.
bool maxCpus(VxJob& job, PyObject* value, vxpy::JobConversion&) {
    int number = -1;
    if (PyUnicode_Check(value)) {
        VxString t;
        if (!vxpy::text(value, t)) return false;
        if (t != VxString("*")) number = t.integervalue();
    } else if (!(PyString_Check(value) && std::string(PyString_AS_STRING(value)) == "*") &&
               !vxpy::integer(value, number)) {
        return false;
    }
    job.max_cpus(number);
    return true;
}

// Counted in the conversion as it is packed.
bool package(VxJob& job, PyObject* value, vxpy::JobConversion&) {
    VxString text;
    if (!vxpy::packageText(value, text)) return false;
    job.data(text);
    return true;
}

bool env(VxJob& job, PyObject* value, vxpy::JobConversion& conversion) {
    return vxpy::readEnv(value, job.env(), conversion);
}

struct Attribute {
    const char* key;
    const char* field;  // the name of the job field the modification changes
    bool (*set)(VxJob& job, PyObject* value, vxpy::JobConversion& conversion);
};

// In the order the keys are read and their fields appended.
const Attribute Attributes[] = {
    {"priority", "priority", integer<&VxJob::priority>},
    {"p_agenda_priority", "p_agenda_priority", integer<&VxJob::p_agenda_priority>},
    {"timeout", "timeout", integer<&VxJob::timeout>},
    {"agenda_timeout", "agenda_timeout", integer<&VxJob::agenda_timeout>},
    {"agendatimeout", "agenda_timeout", integer<&VxJob::agenda_timeout>},
    {"retrysubjob", "retrysubjob", integer<&VxJob::retrysubjob>},
    {"retrywork", "retrywork", integer<&VxJob::retrywork>},
    {"retrywork_delay", "retrywork_delay", integer<&VxJob::retrywork_delay>},
    {"mailaddress", "mailaddress", text<&VxJob::mailaddress>},
    {"notes", "notes", text<&VxJob::notes>},
    {"name", "name", text<&VxJob::name>},
    {"cluster", "cluster", text<&VxJob::cluster>},
    {"account", "account", text<&VxJob::account>},
    {"restrictions", "restrictions", text<&VxJob::restrictions>},
    {"requirements", "requirements", text<&VxJob::requirements>},
    {"reservations", "reservations", text<&VxJob::reservations>},
    {"omitgroups", "omitgroups", text<&VxJob::omitgroups>},
    {"omithosts", "omithosts", text<&VxJob::omithosts>},
    {"groups", "groups", text<&VxJob::groups>},
    {"hosts", "hosts", text<&VxJob::hosts>},
    {"hostorder", "hostorder", text<&VxJob::hostorder>},
    {"cpus", "cpus", integer<&VxJob::cpus>},
    {"max_cpus", "max_cpus", maxCpus},
    {"data", "data", text<&VxJob::data>},
    {"package", "data", package},
    {"pgrp", "pgrp", integer<&VxJob::pgrp>},
    {"env", "env", env},
    {"prod_show", "prod_show", text<&VxJob::prod_show>},
    {"prod_shot", "prod_shot", text<&VxJob::prod_shot>},
    {"prod_seq", "prod_seq", text<&VxJob::prod_seq>},
    {"prod_client", "prod_client", text<&VxJob::prod_client>},
    {"prod_dept", "prod_dept", text<&VxJob::prod_dept>},
    {"prod_custom1", "prod_custom1", text<&VxJob::prod_custom1>},
    {"prod_custom2", "prod_custom2", text<&VxJob::prod_custom2>},
    {"prod_custom3", "prod_custom3", text<&VxJob::prod_custom3>},
    {"prod_custom4", "prod_custom4", text<&VxJob::prod_custom4>},
    {"prod_custom5", "prod_custom5", text<&VxJob::prod_custom5>},
    {"preflights", "preflights", text<&VxJob::preflights>},
    {"postflights", "postflights", text<&VxJob::postflights>},
    {"agenda_preflights", "agenda_preflights", text<&VxJob::agenda_preflights>},
    {"agenda_postflights", "agenda_postflights", text<&VxJob::agenda_postflights>},
};

// Reads the attribute keys the dict holds into job, appending a field for each; the
// number read, or -1 with the exception when a value cannot be read.
int readAttributes(PyObject* dict, VxJob& job, VxFieldList& fields, vxpy::JobConversion& conversion) {
    int counted = 0;
    for (const Attribute& a : Attributes) {
        VxPyRef value, current;
        if (!dictItem(dict, a.key, value)) return -1;
        if (!value) continue;
        // The older spelling counts only when the current one is absent.
        if (std::string(a.key) == "agendatimeout") {
            if (!dictItem(dict, "agenda_timeout", current)) return -1;
            if (current) continue;
        }
        if (a.set == env && !PyDict_Check(value.get())) continue;
        if (a.set == package && !vxpy::givenPackage(value.get())) continue;
        if (!a.set(job, value.get(), conversion)) return -1;
        fields.pushOwned(new VxField(VxString(a.field)));
        ++counted;
    }
    return counted;
}

}  // namespace

int __vx_py_dict_command(PyObject* object, VxCommand* command) {
    if (object == nullptr || command == nullptr || !PyDict_Check(object)) return 0;
    if (!vxpy::numberAt(object, "restrictions", [&](int n) { command->restrictions(flagByte(n)); }) ||
        !vxpy::numberAt(object, "background", [&](int n) { command->background(flagByte(n)); }) ||
        !vxpy::numberAt(object, "limit", [&](int n) { command->limit(n); }) ||
        !vxpy::numberAt(object, "action", [&](int n) { command->action(n); }))
        return 0;
    VxPyRef v;
    // The ids, groups, filters and their fields share the call's budget: counted before
    // anything is built where the values tell their number without running Python code,
    // and in any case as each is made.
    const VxPyCallBudget::Scope scope;
    VxPyCallBudget& budget = scope.budget();
    const long long ids = vxpy::plainIdCount(object);
    if (ids < 0 || !budget.fitsIds(ids) || !budget.fitsRecords(ids + vxpy::plainCommand(object))) return 0;
    VxPyRef filters;
    if (!vxpy::sequenceAt(object, "filters", filters)) return 0;
    if (filters && !vxpy::readCountedRecords(filters.get(), command->filters(), _vx_py_dict_filter)) return 0;
    if (!dictItem(object, "jobids", v)) return 0;
    if (v) {
        if (!vxpy::eachName(v.get(), [&](const VxString& t) {
                if (!budget.ids(1) || !budget.text(t.length())) return false;
                command->jobids().pushOwned(new VxJobId(t));
                return true;
            }))
            return 0;
    }
    if (!dictItem(object, "workids", v)) return 0;
    if (v) {
        if (!vxpy::eachName(v.get(), [&](const VxString& t) {
                if (!budget.ids(1) || !budget.text(t.length())) return false;
                command->workids().pushOwned(new VxWorkId(t));
                return true;
            }))
            return 0;
    }
    if (!dictItem(object, "groups", v)) return 0;
    if (v) {
        if (!vxpy::eachName(v.get(), [&](const VxString& t) {
                if (!budget.record(t.length())) return false;
                command->groups().pushOwned(new VxString(t));
                return true;
            }))
            return 0;
    }
    return 1;
}

Py_ssize_t vxpy::plainIdCount(PyObject* object) {
    // Only a dict of plain str keys is looked in: another's lookups run code, which may
    // raise; its ids are counted as they are made.
    if (object == nullptr || !vxpy::plainKeys(object)) return 0;
    VxPyRef jobs, works;
    if (!dictItem(object, "jobids", jobs) || !dictItem(object, "workids", works)) return -1;
    return plainNameCount(jobs.get()) + plainNameCount(works.get());
}

VxCommand* _vx_py_dict_command(PyObject* object) {
    std::unique_ptr<VxCommand> command(new VxCommand());
    return __vx_py_dict_command(object, command.get()) ? command.release() : nullptr;
}

VxCommand* _vx_py_parse_command(PyObject* object) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    VxPyRef value;
    for (const char* key : {"restrictions", "background", "limit", "action"}) {
        if (!dictItem(object, key, value)) return nullptr;
        if (value) return _vx_py_dict_command(object);
    }
    for (const char* key : {"filters", "jobids", "workids", "groups"}) {
        if (!vxpy::sequenceAt(object, key, value)) return nullptr;
        if (value) return _vx_py_dict_command(object);
    }
    return nullptr;
}

VxModifyCommand* _vx_py_dict_modifycommand(PyObject* object) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    std::unique_ptr<VxModifyCommand> command(new VxModifyCommand());
    if (!__vx_py_dict_command(object, command.get())) return nullptr;
    // The job under "job" and the job the attribute keys make are the call's one conversion.
    const VxPyCallBudget::Scope scope;
    vxpy::JobConversion& conversion = scope.budget().jobs();
    VxPyRef given;
    if (!dictItem(object, "job", given)) return nullptr;
    if (given) {
        std::unique_ptr<VxJob> job(vxpy::readJob(given.get(), conversion));
        if (job)
            command->job(*job);
        else if (PyErr_Occurred())
            return nullptr;
    }
    VxPyRef fields;
    if (!vxpy::sequenceAt(object, "fields", fields)) return nullptr;
    if (fields)
        return scope.budget().fitsRecords(vxpy::plainItems(fields.get())) &&
                       vxpy::readCountedRecords(fields.get(), command->fields(), _vx_py_dict_field)
                   ? command.release()
                   : nullptr;
    VxJob job;
    const int counted = readAttributes(object, job, command->fields(), conversion);
    if (counted <= 0) return nullptr;
    command->job(job);
    return command.release();
}
