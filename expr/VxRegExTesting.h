#ifndef VX_EXPR_VXREGEXTESTING_H
#define VX_EXPR_VXREGEXTESTING_H

// A clock for the time bound of a match: a reading in nanoseconds.
using VxRegExClock = long long (*)();

// For tests only: the time bound of every match reads clock both for the time that has
// passed and for the processor time its thread has spent (null restores the steady clock
// and the thread's processor time), so that a test can make a match's time a count of its
// steps: a clock that moves on by a fixed amount at each reading stops a match after as
// many readings as the bound holds, whatever the machine's speed or load.
void _vx_regex_clock(VxRegExClock clock);

#endif
