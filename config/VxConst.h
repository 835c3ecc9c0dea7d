#ifndef VX_CONFIG_VXCONST_H
#define VX_CONFIG_VXCONST_H

#include "core/VxString.h"

// The number behind the symbolic name of a job command, a work command or an
// administration-order action ("VX_COMMAND_KILL_JOB" is 207), as scripts name them.
// The name must match exactly (case, no blanks); any other text gives 0, which is no
// code of the table.
int vxCONST(const VxString& name);

#endif
