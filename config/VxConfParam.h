#ifndef VX_CONFIG_VXCONFPARAM_H
#define VX_CONFIG_VXCONFPARAM_H

#include "core/VxString.h"

class VxConfig;

// Configuration values of flag or enumeration type may be written as numbers or as names;
// these translate a value into its other form for a given key, and list a section with
// each translatable value followed by its other form.

// Fixed underlying type: numbers outside the named values are legal and print as empty
// text (or "unknown" for the worker execution mode).
enum VxPreemptPolicy : int {
    VX_PREEMPT_DEFAULT = -1,
    VX_PREEMPT_DISABLED = 0,
    VX_PREEMPT_PASSIVE = 1,
    VX_PREEMPT_AGGRESSIVE = 2,
    VX_PREEMPT_MIXED = 3,
};
enum VxSmartShareMode : int { VX_SMART_SHARE_NONE = 0, VX_SMART_SHARE_JOBS = 1 };
enum VxWorkerExecMode : int { VX_WORKER_EXEC_SERVICE = 0, VX_WORKER_EXEC_DESKTOP = 1 };

// Names compare exactly; an unknown name gives 0 ("disabled", "none") or -1 for the
// worker execution mode.
VxString vx_preempt_policy_string(VxPreemptPolicy policy);
int vx_preempt_policy_int(const VxString& name);
VxString vx_smart_share_mode_string(VxSmartShareMode mode);
int vx_smart_share_mode_int(const VxString& name);
VxString vx_worker_exec_mode_string(VxWorkerExecMode mode);
int vx_worker_exec_mode_int(const VxString& name);

// The flag value in its other form under the key's flag table, or empty text for a key
// without a table.
VxString vx_flags_to_string_or_integer(const VxString& key, const VxString& value);
// The value in its other form; a key with "_flags" in it always goes to the flag
// translator (empty text when it has no table); keys without a translation keep the value.
VxString vx_conf_param_to_string_or_integer(const VxString& key, const VxString& value);

// 1, -1 or 0 by VxString's order (empty first, then unsigned bytes).
int vx_cmp_strings(const VxString* a, const VxString* b);

// Writes "items: N" and one "i: key=value" line per key in byte order to standard output,
// with " (translation)" where the translation differs from the value.
void vxdisplayconfig(const VxConfig& config);

#endif
