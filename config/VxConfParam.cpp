/*
 * Translates configuration values between their numeric and named forms, and prints a section with
 * both. The key alone picks the translation: flag keys go through a table of parse and print
 * functions, while preempt and smart share keys go through small value/name tables. The value then
 * picks the direction, integer text becoming names and other text becoming a number. The listing
 * sends each option through the same translator and shows the result only where it differs from
 * the stored value.
 */
#include "config/VxConfParam.h"

#include <iostream>

#include "config/VxConfig.h"
#include "config/VxFlags.h"
#include "core/VxStringList.h"

namespace {

struct EnumName {
    int value;
    const char* name;
};

const EnumName kPreemptNames[] = {
    {-1, "default"}, {0, "disabled"}, {1, "passive"}, {2, "aggressive"}, {3, "mixed"},
};
const EnumName kSmartShareNames[] = {{0, "none"}, {1, "jobs"}};
const EnumName kWorkerExecNames[] = {{0, "service"}, {1, "desktop"}};

// N is deduced from the array, so a row added to a name table is picked up without a count to
// maintain.
template <size_t N>
VxString enumName(const EnumName (&names)[N], int value, const char* unknown) {
    for (const EnumName& row : names)
        if (row.value == value) return VxString(row.name);
    return VxString(unknown);
}

template <size_t N>
int enumValue(const EnumName (&names)[N], const VxString& name, int unknown) {
    for (const EnumName& row : names)
        if (name == VxString(row.name)) return row.value;
    return unknown;
}

// Both functions of a row must belong to the same flag family, or a value translated to names and
// back would change.
struct FlagKey {
    const char* key;
    int (*parse)(const VxString&);
    VxString (*print)(int);
};

// Tried in order; the first exactly equal key decides the table.
const FlagKey kFlagKeys[] = {
    {"supervisor_flags", vx_supervisor_flag_int, vx_supervisor_flag_string},
    {"supervisor_language_flags", vx_supervisor_language_flag_int, vx_supervisor_language_flag_string},
    {"supervisor_log_flags", vx_supervisor_log_flag_int, vx_supervisor_log_flag_string},
    {"supelog_flags", vx_supelog_flag_int, vx_supelog_flag_string},
    {"supervisor_manifest_flags", vx_supervisor_manifest_flag_int, vx_supervisor_manifest_flag_string},
    {"supervisor_job_flags", vx_job_flag_int, vx_job_flag_string},
    {"client_job_flags", vx_job_flag_int, vx_job_flag_string},
    {"job_flags", vx_job_flag_int, vx_job_flag_string},
    {"supervisor_mode_flags", vx_supervisor_mode_flag_int, vx_supervisor_mode_flag_string},
    {"worker_flags", vx_worker_flag_int, vx_worker_flag_string},
    {"client_flags", vx_client_flag_int, vx_client_flag_string},
    {"database_flags", vx_database_flag_int, vx_database_flag_string},
    {"permission_flags", vx_permission_flag_int, vx_permission_flag_string},
    {"supervisor_default_security", vx_permission_flag_int, vx_permission_flag_string},
    {"supervisor_default_group_security", vx_permission_flag_int, vx_permission_flag_string},
    {"supervisor_verbosity", vx_supelog_flag_int, vx_supelog_flag_string},
};

// The result points into the static table, so it stays valid and is not to be deleted; null means
// the key has no flag table.
const FlagKey* flagKey(const VxString& key) {
    for (const FlagKey& row : kFlagKeys)
        if (key == VxString(row.key)) return &row;
    return nullptr;
}

bool isPreemptKey(const VxString& key) {
    return key == VxString("supervisor_preempt_policy") ||
           key == VxString("supervisor_smart_share_preempt_policy");
}

}  // namespace

VxString vx_preempt_policy_string(VxPreemptPolicy policy) { return enumName(kPreemptNames, policy, ""); }
// Falling back to 0 makes an unknown name indistinguishable from "disabled"; "default" is the only
// name that gives -1.
int vx_preempt_policy_int(const VxString& name) { return enumValue(kPreemptNames, name, 0); }
VxString vx_smart_share_mode_string(VxSmartShareMode mode) { return enumName(kSmartShareNames, mode, ""); }
int vx_smart_share_mode_int(const VxString& name) { return enumValue(kSmartShareNames, name, 0); }
VxString vx_worker_exec_mode_string(VxWorkerExecMode mode) {
    return enumName(kWorkerExecNames, mode, "unknown");
}
// Here 0 is a real mode, "service", so -1, which no row uses, marks an unknown name.
int vx_worker_exec_mode_int(const VxString& name) { return enumValue(kWorkerExecNames, name, -1); }

VxString vx_flags_to_string_or_integer(const VxString& key, const VxString& value) {
    const FlagKey* row = flagKey(key);
    if (row == nullptr) return VxString();
    // Integer text is printed as flag names; anything else is parsed as names and returned as the
    // number's text.
    if (value.isinteger()) return row->print(value.integervalue());
    return VxString(row->parse(value));
}

VxString vx_conf_param_to_string_or_integer(const VxString& key, const VxString& value) {
    // The three keys spelled out have flag tables but lack "_flags" in their names. A new table
    // row with such a key must be added here too, or its value comes back untranslated.
    if (key.find("_flags") || key == VxString("supervisor_default_security") ||
        key == VxString("supervisor_default_group_security") || key == VxString("supervisor_verbosity"))
        return vx_flags_to_string_or_integer(key, value);
    const bool preempt = isPreemptKey(key);
    const bool smartShare = key == VxString("supervisor_smart_share_mode");
    if (!preempt && !smartShare) return value;
    // For supervisor_preempt_policy, "2" gives "aggressive", "passive" gives "1", and "7", which
    // has no row, gives empty text.
    if (value.isinteger()) {
        const int number = value.integervalue();
        return preempt ? vx_preempt_policy_string(static_cast<VxPreemptPolicy>(number))
                       : vx_smart_share_mode_string(static_cast<VxSmartShareMode>(number));
    }
    return VxString(preempt ? vx_preempt_policy_int(value) : vx_smart_share_mode_int(value));
}

int vx_cmp_strings(const VxString* a, const VxString* b) { return vx_string_sort_func(a, b); }

void vxdisplayconfig(const VxConfig& config) {
    VxStringList keys = config.optionlist();
    // optionlist() returns a copy, so sorting it leaves the section's own key order alone.
    keys.sort(vx_cmp_strings);
    std::cout << "items: " << keys.length() << std::endl;
    for (int i = 0; i < keys.length(); ++i) {
        const VxString& key = *keys.get(i);
        const VxString& value = config.option(key);
        VxString line(i);
        line += ": ";
        line += key;
        line += "=";
        line += value;
        const VxString translation = vx_conf_param_to_string_or_integer(key, value);
        // An empty translation of a non-empty value also differs, so a preempt policy of 7 is
        // listed as "=7 ()".
        if (translation != value) {
            line += " (";
            line += translation;
            line += ")";
        }
        std::cout << line << std::endl;
    }
}
