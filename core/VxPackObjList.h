#ifndef VX_CORE_VXPACKOBJLIST_H
#define VX_CORE_VXPACKOBJLIST_H

#include "core/VxBaseList.h"

class VxPackObj;

// The stack of open nodes while an XML document is read; the last node is being filled.
class VxPackObjList : public VxBaseList<VxPackObj> {};

#endif
