#ifndef VX_PYTHON_VXPYRESULTDICTS_H
#define VX_PYTHON_VXPYRESULTDICTS_H

#include <Python.h>

#include "farm/VxResult.h"
#include "job/VxHistory.h"
#include "job/VxLog.h"
#include "job/VxLogList.h"
#include "python/VxPyRecordDicts.h"

// What commands, log reads and history reads hand back to scripts: new dicts (and lists
// of them) made from records, or null with an exception set (out of memory). They run
// with the interpreter lock held, and are internal to the module.

// "jobids", "workids" and "hostnames" as lists of texts, each only when not empty; a null
// result gives an empty dict.
VXPY_INTERNAL PyObject* _vx_py_result_dict(const VxResult* result);
// The generic command method's result: the same dict.
VXPY_INTERNAL PyObject* _vx_py_command_result_dict(const VxResult* result);
// "jobid", "subid", "fullsize" (the whole 64-bit size: a log past 2 GiB keeps its size)
// and "data".
VXPY_INTERNAL PyObject* _vx_py_log_dict(const VxLog* log);
// "jobid", "subid", "workid", "comment", "stamp" (local time text, "None" when unset) and
// "timestamp" (Unix seconds).
VXPY_INTERNAL PyObject* _vx_py_history_dict(const VxHistory* history);

namespace vxpy {

// One dict per element of the list that is not null, in order.
PyObject* logDicts(const VxLogList& logs);
PyObject* historyDicts(const VxHistoryList& entries);
// The text of each id, in order.
PyObject* idTexts(const VxJobIdList& ids);
PyObject* idTexts(const VxWorkIdList& ids);

}  // namespace vxpy

#endif
