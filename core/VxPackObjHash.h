#ifndef VX_CORE_VXPACKOBJHASH_H
#define VX_CORE_VXPACKOBJHASH_H

#include "core/VxBaseHash.h"

class VxPackObj;

// A node's child nodes by element name.
class VxPackObjHash : public VxBaseHash<VxPackObj> {};

#endif
