#ifndef VX_JOB_VXLOGSCAN_H
#define VX_JOB_VXLOGSCAN_H

#include <cstddef>

#include "core/VxString.h"
#include "job/VxLogMapReader.h"

// The readers of the job log tree's texts, over bytes in memory: the work map and the
// names of a job directory's entries. VxLog and VxLogList read files through them.

// The work map as VxLogMapReader reads it, in one piece: the instance of workname's first
// line, -1 when no line names it.
int _vx_log_readmap(const char* text, size_t length, const VxString& workname);
// The first line of each name asked for, all of them in one pass.
void _vx_log_mapindex(const char* text, size_t length, VxLogMapIndex& wanted);

// Whether a job directory entry is the instance log "<jobid>_<sub>.<ext>": the leading
// digits read as the job id, one byte skipped (when one is left), the digits after it
// give sub, one more byte skipped, and all that remains equals ext (neither part may be
// empty). Numbers clamp instead of overflowing.
bool _vx_log_entry(const VxString& name, int jobid, const VxString& ext, int& sub);

#endif
