#include "python/VxPyResultDicts.h"

#include "python/VxPyKeyTable.h"
#include "python/VxPyRecordList.h"
#include "python/VxPyRef.h"

namespace {

// Sizes and Unix times are 64 bits; a Python int holds them on the platforms built for.
static_assert(sizeof(long) >= 8, "a Python int holds 64 bits");

// Enters value (a new reference, or null after a failure) under key; false on failure.
bool put(PyObject* dict, const char* key, PyObject* value) {
    VxPyRef held(value);
    return held && PyDict_SetItemString(dict, key, held.get()) == 0;
}

// A list of each element's text (value()), in order; null elements are left out.
template <class T>
PyObject* texts(const VxBaseList<T>& list) {
    return vxpy::recordList(list, [](T& element) { return vxpy::textObject(element.value()); });
}

// Enters the texts of list under key when the list is not empty.
template <class T>
bool putTexts(PyObject* dict, const char* key, const VxBaseList<T>& list) {
    return list.length() == 0 || put(dict, key, texts(list));
}

}  // namespace

PyObject* _vx_py_result_dict(const VxResult* result) {
    VxPyRef dict(PyDict_New());
    if (!dict || result == nullptr) return dict.release();
    if (!putTexts(dict.get(), "jobids", result->jobids()) ||
        !putTexts(dict.get(), "workids", result->workids()) ||
        !putTexts(dict.get(), "hostnames", result->hostnames()))
        return nullptr;
    return dict.release();
}

PyObject* _vx_py_command_result_dict(const VxResult* result) { return _vx_py_result_dict(result); }

PyObject* _vx_py_log_dict(const VxLog* log) {
    VxPyRef dict(PyDict_New());
    if (!dict) return nullptr;
    if (!put(dict.get(), "jobid", PyInt_FromLong(log->jobid())) ||
        !put(dict.get(), "subid", PyInt_FromLong(log->subid())) ||
        !put(dict.get(), "fullsize", PyInt_FromLong(static_cast<long>(log->fullsize()))) ||
        !put(dict.get(), "data", vxpy::textObject(log->data())))
        return nullptr;
    return dict.release();
}

PyObject* _vx_py_history_dict(const VxHistory* history) {
    VxPyRef dict(PyDict_New());
    if (!dict) return nullptr;
    if (!put(dict.get(), "jobid", PyInt_FromLong(history->jobid())) ||
        !put(dict.get(), "subid", PyInt_FromLong(history->subid())) ||
        !put(dict.get(), "workid", vxpy::textObject(history->workid())) ||
        !put(dict.get(), "comment", vxpy::textObject(history->comment())) ||
        !put(dict.get(), "stamp", vxpy::textObject(history->stamp().ascii())) ||
        !put(dict.get(), "timestamp", PyInt_FromLong(static_cast<long>(history->stamp().unixvalue()))))
        return nullptr;
    return dict.release();
}

namespace vxpy {

PyObject* logDicts(const VxLogList& logs) {
    return recordList(logs, [](VxLog& log) { return _vx_py_log_dict(&log); });
}
PyObject* historyDicts(const VxHistoryList& entries) {
    return recordList(entries, [](VxHistory& entry) { return _vx_py_history_dict(&entry); });
}
PyObject* idTexts(const VxJobIdList& ids) { return texts(ids); }
PyObject* idTexts(const VxWorkIdList& ids) { return texts(ids); }

}  // namespace vxpy
