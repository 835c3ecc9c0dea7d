#ifndef VX_CORE_VXMACHINENAME_H
#define VX_CORE_VXMACHINENAME_H

#include "core/VxString.h"

// The machine's own host name as gethostname gives it, terminated whatever its length
// (a name that fills the buffer comes without a terminator). False, with name empty,
// when the system cannot tell; each caller chooses what stands in for it then.
bool vx_machine_name(VxString& name);

#endif
