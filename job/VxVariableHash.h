#ifndef VX_JOB_VXVARIABLEHASH_H
#define VX_JOB_VXVARIABLEHASH_H

#include "core/VxContainer.h"
#include "core/VxHash.h"
#include "job/VxVariable.h"

// Variables by key, owned: the variables of one running instance as its worker files them.
VX_CONTAINER(VxVariableHash, VxHash, VxVariable){};

#endif
