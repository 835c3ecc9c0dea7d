#ifndef VX_EXPR_VXVALUETESTING_H
#define VX_EXPR_VXVALUETESTING_H

// For tests only: makes the dynamic values read the current time (in the time's own
// epoch seconds, offset included) from clock instead of the system clock; null puts
// the system clock back.
void _vx_value_clock(int (*clock)());

#endif
