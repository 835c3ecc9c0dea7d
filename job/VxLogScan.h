#ifndef VX_JOB_VXLOGSCAN_H
#define VX_JOB_VXLOGSCAN_H

#include <cstddef>
#include <string>
#include <unordered_map>

#include "core/VxString.h"

// The readers of the job log tree's texts, over bytes in memory: the work map and the
// names of a job directory's entries. VxLog and VxLogList read files through them.

// Work map: a line ends at a line feed or the end of the text, carriage returns are
// dropped wherever they stand, fields are TAB-separated (an empty last field does not
// count). A line of at least four fields whose fourth equals a work name exactly records
// that name's instance in its second field (read as VxString::integervalue reads it).

// The instance of workname's first line, -1 when no line names it.
int _vx_log_readmap(const char* text, size_t length, const VxString& workname);

// The first line of each name asked for, all of them in one pass.
struct VxLogMapEntry {
    bool found = false;
    int subid = -1;  // -1 while not found
};
typedef std::unordered_map<std::string, VxLogMapEntry> VxLogMapIndex;
void _vx_log_mapindex(const char* text, size_t length, VxLogMapIndex& wanted);

// Whether a job directory entry is the instance log "<jobid>_<sub>.<ext>": the leading
// digits read as the job id, one byte skipped (when one is left), the digits after it
// give sub, one more byte skipped, and all that remains equals ext (neither part may be
// empty). Numbers clamp instead of overflowing.
bool _vx_log_entry(const VxString& name, int jobid, const VxString& ext, int& sub);

#endif
