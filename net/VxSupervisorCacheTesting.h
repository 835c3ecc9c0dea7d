#ifndef VX_NET_VXSUPERVISORCACHETESTING_H
#define VX_NET_VXSUPERVISORCACHETESTING_H

#include "core/VxString.h"

// For tests only: places the supervisor cache file in dir instead of the directory of the
// defaults (null restores that), so tests never touch the real one.
void _vx_supervisor_cache_dir(const VxString* dir);

#endif
