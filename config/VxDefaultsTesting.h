#ifndef VX_CONFIG_VXDEFAULTSTESTING_H
#define VX_CONFIG_VXDEFAULTSTESTING_H

// For tests only: puts the install directory back to its built-in value and level 0,
// so that tests that move it do not depend on their order.
void _vx_default_reset_vxdir();

#endif
