/*
 * Constructor and destructor are defaulted here, with VxPackage's header included.
 */
#include "core/VxPackageList.h"

#include "core/VxPackage.h"

VxPackageList::VxPackageList() = default;

VxPackageList::~VxPackageList() = default;
