#ifndef VX_JOB_VXJOBLABELHASH_H
#define VX_JOB_VXJOBLABELHASH_H

#include "core/VxContainer.h"
#include "core/VxHash.h"
#include "job/VxJob.h"

// Jobs by their graph label. Compiling a graph uses one to find the last job of each
// label; there it only borrows the jobs, so it is emptied with release().
VX_CONTAINER(VxJobLabelHash, VxHash, VxJob){};

#endif
