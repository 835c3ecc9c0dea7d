#ifndef VX_JOB_VXWORKHASH_H
#define VX_JOB_VXWORKHASH_H

#include "core/VxContainer.h"
#include "core/VxHash.h"
#include "job/VxWork.h"

// Work items by key, owned: the work of one running instance as its worker files it.
VX_CONTAINER(VxWorkHash, VxHash, VxWork){};

#endif
