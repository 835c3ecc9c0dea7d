/*
 * Converts between lists of flag names and int masks, driven wholly by constant tables. A table's
 * rows give name, bit and whether the name is printed; table() adds the row count, and
 * VX_FLAG_PAIR generates the public _int and _string functions that hand it to parseFlags and
 * printFlags. No state is kept between calls. One name can stand for different bits in different
 * tables, so a mask must be printed with the table it was parsed with.
 */
#include "config/VxFlags.h"

#include <cstdint>
#include <cstring>

#include "core/VxStringList.h"
#include "expr/VxExpression.h"

namespace {

// One name of a table. Parse-only rows (spelling aliases) are read but never printed.
struct FlagRow {
    const char* name;
    // A single bit in each row of these tables. printFlags only tests for a non-zero overlap, so a
    // row with two bits would be printed when just one of them is set.
    int value;
    bool printed;
};

// Borrows the rows without copying them, so the array must outlive it; the constant tables below
// do.
struct FlagTable {
    const FlagRow* rows;
    int count;
};

// Taking the array by reference lets the compiler deduce N, so a row added to a table is counted
// without any other edit.
template <int N>
constexpr FlagTable table(const FlagRow (&rows)[N]) {
    return FlagTable{rows, N};
}

// Rows in print order; where it departs from bit order, it is on purpose.
constexpr FlagRow kPermission[] = {
    {"submit_job", 0x1, true},
    {"submit_callback", 0x2, true},
    {"submit_global_callback", 0x4, true},
    {"bump", 0x8, true},
    {"kill", 0x10, true},
    {"remove", 0x20, true},
    {"modify", 0x40, true},
    {"preempt", 0x80, true},
    {"block", 0x100, true},
    {"interrupt", 0x200, true},
    {"complete", 0x400, true},
    {"unblock", 0x800, true},
    {"suspend", 0x1000, true},
    {"resume", 0x2000, true},
    {"retry", 0x4000, true},
    {"reset", 0x100000, true},
    {"requeue", 0x8000, true},
    {"migrate", 0x10000, true},
    {"shove", 0x20000, true},
    {"fail", 0x40000, true},
    {"retire", 0x80000, true},
    {"lock_host", 0x8000000, true},
    {"sudo_admin", 0x10000000, true},
    {"impersonate", 0x20000000, true},
    {"admin", 0x40000000, true},
};

// Row order decides the printed text: 0x68 gives "thrifty,expand,auto_mount", from 0x40, 0x20 and
// 0x8.
constexpr FlagRow kJob[] = {
    {"uninterruptible", 0x1, true},
    {"memory_hard_limit", 0x2, true},
    {"grid", 0x4, true},
    {"thrifty", 0x40, true},
    {"expand", 0x20, true},
    {"auto_mount", 0x8, true},
    {"export_environment", 0x10, true},
    {"host_list", 0x100, true},
    {"elite", 0x200, true},
    {"mail", 0x400, true},
    {"disable_windows_job_object", 0x800, true},
    {"disable_cpu_limit", 0x1000, true},
    {"disable_auto_complete", 0x2000, true},
    {"auto_wrangling", 0x4000, true},
    {"p_agenda", 0x8000, true},
    {"migrate_on_frame_retry", 0x10000, true},
    {"convert_path", 0x20000, true},
    {"enable_windows_job_object", 0x40000, true},
    {"no_defaults", 0x80000, true},
    {"uninterruptable", 0x1, false},  // old spelling, still read
};

// Here 0x808 prints as "running_monitor,clone_logs", the higher bit first.
constexpr FlagRow kSupervisor[] = {
    {"enforce_password", 0x1, true},
    {"host_recontact", 0x2, true},
    {"heartbeat_monitor", 0x4, true},
    {"running_monitor", 0x800, true},
    {"clone_logs", 0x8, true},
    {"remove_logs", 0x10, true},
    {"master", 0x20, true},
    {"ssl", 0x40, true},
    {"multicast", 0x80, true},
    {"schedule", 0x100, true},
    {"stub_optimize", 0x400, true},
    {"rotate_logs", 0x200, true},
    {"retry_busy", 0x1000, true},
    {"ignore_duplicate_peer", 0x2000, true},
    {"enable_max_connections", 0x4000, true},
    {"enable_prediction", 0x8000, true},
    {"disable_submit_check", 0x10000, true},
    {"archive_jobs", 0x20000, true},
};

// A mask of 0x3 prints as "dynamic,dedicated". Note that "ssl" is 0x20 here but 0x40 in
// kSupervisor and kClient.
constexpr FlagRow kWorker[] = {
    {"dynamic", 0x2, true},       {"dedicated", 0x1, true},       {"auto_mount", 0x4, true},
    {"remove_logs", 0x8, true},   {"load_profile", 0x10, true},   {"rotate_logs", 0x40, true},
    {"ssl", 0x20, true},          {"enable_winbind", 0x80, true}, {"disable_quickboot", 0x100, true},
    {"auto_remove", 0x200, true},
};

// Supervisor verbosity and event-log categories.
constexpr FlagRow kSupelog[] = {
    {"startup", 0x1, true},     {"work", 0x2, true},     {"subjob", 0x4, true},
    {"job", 0x8, true},         {"host", 0x10, true},    {"log", 0x20, true},
    {"admin", 0x40, true},      {"command", 0x80, true}, {"query", 0x100, true},
    {"sync", 0x200, true},      {"queue", 0x400, true},  {"callback", 0x800, true},
    {"debug", 0x1000, true},    {"error", 0x2000, true}, {"warning", 0x4000, true},
    {"security", 0x8000, true}, {"auth", 0x10000, true}, {"preempt", 0x20000, true},
    {"memory", 0x40000, true},  {"web", 0x80000, true},  {"info", 0x100000, true},
    {"file", 0x400000, true},
};

// Not interchangeable with kSupelog although names recur: 0x8 is "callback" here and "job" there.
constexpr FlagRow kSupervisorLog[] = {
    {"job", 0x1, true},   {"subjob", 0x2, true}, {"work", 0x4, true},  {"callback", 0x8, true},
    {"user", 0x10, true}, {"admin", 0x20, true}, {"mail", 0x40, true},
};

constexpr FlagRow kSupervisorLanguage[] = {
    {"vexo", 0x1, true},  {"perl", 0x2, true},        {"python", 0x4, true},          {"post", 0x8, true},
    {"mail", 0x10, true}, {"dependency", 0x20, true}, {"auto_wrangling", 0x40, true},
};

// The same names and bits as the first three rows of kSupervisorLog.
constexpr FlagRow kSupervisorManifest[] = {
    {"job", 0x1, true},
    {"subjob", 0x2, true},
    {"work", 0x4, true},
};

// "enforce_password" is 0x4 here, while kSupervisor has it as 0x1.
constexpr FlagRow kSupervisorMode[] = {
    {"reject_submit", 0x1, true},
    {"stop_activity", 0x2, true},
    {"enforce_password", 0x4, true},
};

// The lowest named bit is 0x40, so a mask such as 0x3 prints "0".
constexpr FlagRow kClient[] = {
    {"ssl", 0x40, true},
    {"restrict_domain", 0x80, true},
};

constexpr FlagRow kDatabase[] = {
    {"lazy", 0x1, true},
    {"log_times", 0x2, true},
};

bool sameText(const VxString& item, const char* name) {
    // The lengths are compared first, which keeps memcmp inside both buffers and stops a mere
    // prefix from matching: "log" is not "log_times".
    const size_t n = std::strlen(name);
    return static_cast<size_t>(item.length()) == n && std::memcmp(item.value(), name, n) == 0;
}

// For the job table, "grid,elite,grid" gives 0x4 | 0x200 | 0x4 = 0x204.
int parseFlags(const FlagTable& t, const VxString& text) {
    // Must come before the split: inside the list loop a number matches no row and would add
    // nothing.
    if (text.isinteger()) return text.integervalue();
    VxStringList items;
    VxExpression::split(text, items);
    // Bits are or-ed: a name given twice must not carry into the next bit (and, for the
    // top bit, overflow the int).
    uint32_t mask = 0;
    for (int i = 0; i < items.length(); ++i) {
        const VxString& item = *items.get(i);
        for (int r = 0; r < t.count; ++r) {
            if (sameText(item, t.rows[r].name)) {
                mask |= static_cast<uint32_t>(t.rows[r].value);
                // Names are unique within a table, so no later row could match this item.
                break;
            }
        }
    }
    return static_cast<int>(mask);
}

// Walks the rows rather than the bits, which is what makes the table's order the printed order.
VxString printFlags(const FlagTable& t, int flags) {
    VxString out;
    for (int r = 0; r < t.count; ++r) {
        // Skipping unprinted rows keeps an alias from repeating its bit: job mask 0x1 gives
        // "uninterruptible" alone.
        if (!t.rows[r].printed || (flags & t.rows[r].value) == 0) continue;
        if (out.length() > 0) out += ',';
        out += t.rows[r].name;
    }
    // Never returns empty text; parseFlags reads "0" back through its integer branch as an empty
    // mask.
    if (out.length() == 0) out = "0";
    return out;
}

}  // namespace

// The rows argument must be the array itself, not a pointer, or table() cannot deduce its length.
#define VX_FLAG_PAIR(prefix, rows)                                                   \
    int prefix##_int(const VxString& text) { return parseFlags(table(rows), text); } \
    VxString prefix##_string(int flags) { return printFlags(table(rows), flags); }

VX_FLAG_PAIR(vx_permission_flag, kPermission)
VX_FLAG_PAIR(vx_job_flag, kJob)
VX_FLAG_PAIR(vx_supervisor_flag, kSupervisor)
VX_FLAG_PAIR(vx_worker_flag, kWorker)
VX_FLAG_PAIR(vx_supervisor_verbosity, kSupelog)
VX_FLAG_PAIR(vx_supelog_flag, kSupelog)
VX_FLAG_PAIR(vx_supervisor_log_flag, kSupervisorLog)
VX_FLAG_PAIR(vx_supervisor_language_flag, kSupervisorLanguage)
VX_FLAG_PAIR(vx_supervisor_manifest_flag, kSupervisorManifest)
VX_FLAG_PAIR(vx_supervisor_mode_flag, kSupervisorMode)
VX_FLAG_PAIR(vx_client_flag, kClient)
VX_FLAG_PAIR(vx_database_flag, kDatabase)

#undef VX_FLAG_PAIR

int vx_job_flag_valid(const VxString& text) {
    // A whole-number text passes whatever its value, even "0", because it is taken as a mask and
    // not looked up.
    if (text.isinteger()) return 1;
    VxStringList items;
    VxExpression::split(text, items);
    // Parsing each item alone exposes what a parse of the whole list would hide: "grid,gird" as a
    // whole gives 0x4, but "gird" alone gives 0 and fails the text.
    for (int i = 0; i < items.length(); ++i)
        if (vx_job_flag_int(*items.get(i)) == 0) return 0;
    return 1;
}
