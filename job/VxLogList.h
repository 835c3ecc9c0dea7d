#ifndef VX_JOB_VXLOGLIST_H
#define VX_JOB_VXLOGLIST_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxString.h"
#include "job/VxLog.h"

class VxCommand;

// Logs read from the job log tree or sent by the supervisor. The loaders append new
// records and never clear the list.
VX_CONTAINER(VxLogList, VxList, VxLog) {
public:
    // Every instance log of one class of a job ("<jobid>_<sub>.<ext>" in the job's
    // directory), whole, in directory order.
    void load(const VxString& root, int jobid, int cls);
    // One log per work id (the item's sections, len counting lines), then one per job id
    // (a byte range, len counting bytes), in the command's order; its "pos" and "len"
    // filters give the range. With a positive limit no more than limit + 1 is asked for,
    // and a text longer than limit gets a line feed, the note and a line feed appended.
    // Every entry yields a record, also when its file is missing.
    void load(const VxString& root, const VxCommand& command, const VxString& note, int limit, int cls);
    void load(const VxString& root, const VxCommand& command, int cls) {
        load(root, command, VxString(), -1, cls);
    }
};

#endif
