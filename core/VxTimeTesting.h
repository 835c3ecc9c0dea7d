#ifndef VX_CORE_VXTIMETESTING_H
#define VX_CORE_VXTIMETESTING_H

#include "core/VxString.h"

#include <cstdint>

// For tests only: places the clock-offset file in dir instead of the temporary
// directory of the defaults (null restores that), so tests never touch the real one.
void _vx_time_offset_dir(const VxString* dir);
// The path of the clock-offset file as VxTime builds it.
VxString _vx_time_offset_path();
// For tests only: VxTime::setToNow() gives this Unix time, as if the clock and
// the supervisor offset together said so (null restores the real clock).
void _vx_time_fix_now(const int64_t* unixseconds);
// For tests only: sets the process-wide clock offset and its state (settled: the offset
// file is not read any more; reference: no offset ever), and tells whether it is settled.
void _vx_time_offset_state(int diff, bool settled, bool reference);
bool _vx_time_offset_settled();
// For tests only: VxTime::sleep_seconds(n) calls hook(n) instead of sleeping (null
// restores the real pause), so tests can assert every pause without waiting for it.
void _vx_time_sleep_hook(void (*hook)(int seconds));

#endif
