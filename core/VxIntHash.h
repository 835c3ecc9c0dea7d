#ifndef VX_CORE_VXINTHASH_H
#define VX_CORE_VXINTHASH_H

#include "core/VxContainer.h"
#include "core/VxDataHash.h"

// Table from a string key to a plain integer, in both record forms.
VX_CONTAINER(VxIntHash, VxDataHash, int){};

#endif
