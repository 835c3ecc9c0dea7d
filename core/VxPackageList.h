#ifndef VX_CORE_VXPACKAGELIST_H
#define VX_CORE_VXPACKAGELIST_H

#include "core/VxBaseList.h"

class VxPackage;

// The ordered children of a package node. A plain container: no type code and no record
// format. Deleting a child deletes its subtree without recursion (see VxPackage).
class VxPackageList : public VxBaseList<VxPackage> {
public:
    VxPackageList();
    ~VxPackageList() override;
};

#endif
