#ifndef VX_JOB_VXHISTORYTESTING_H
#define VX_JOB_VXHISTORYTESTING_H

#include <cstddef>

#include "core/VxString.h"

class VxHistoryList;

// For tests and fuzzing only: reads history text from memory exactly as the queries read
// a file. which 0 takes every line (the job's and the host's whole history), 1 the lines
// of subjob subid, 2 the lines of work item workname.
void _vx_history_read(const char* text, size_t n, int which, int subid, const VxString& workname,
                      VxHistoryList& list);

#endif
