#ifndef VX_CONFIG_VXDEFAULTSTESTING_H
#define VX_CONFIG_VXDEFAULTSTESTING_H

#include "core/VxString.h"

// For tests only: puts the install directory back to its built-in value and level 0,
// so that tests that move it do not depend on their order.
void _vx_default_reset_vxdir();

// For tests and fuzz targets only: the client configuration file that
// vx_client_config_path() names from now on, so that nothing they run reads the
// machine's own; an empty path puts the default back.
void _vx_client_config_set_path(const VxString& path);

#endif
