#ifndef VX_API_VXCONFIGQUERIES_H
#define VX_API_VXCONFIGQUERIES_H

#include "config/VxConfig.h"
#include "core/VxString.h"

// vxworkerconfig without taking the client lock, for client functions already holding it.
int vx_workerconfig_unlocked(const VxString& host, VxConfig& out);

#endif
