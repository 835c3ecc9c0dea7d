/*
 * Turns the textual name of a job, work or admin-order constant into its integer code by searching
 * a fixed table that is never modified after start-up.
 */
#include "config/VxConst.h"

namespace {

struct ConstRow {
    // Points at a string literal, so a row owns nothing and needs no cleanup.
    const char* name;
    // No row holds 0, since a caller could not tell such a row from an unknown name.
    int value;
};

// The interrupt job command (208) has no name here on purpose; VX_REVERSE shares its 1
// with the set action.
const ConstRow kConstants[] = {
    {"VX_COMMAND_REMOVE_JOB", 201},
    {"VX_COMMAND_KILL_JOB", 207},
    {"VX_COMMAND_PREEMPT_JOB", 209},
    {"VX_COMMAND_BLOCK_JOB", 210},
    {"VX_COMMAND_MODIFY_JOB", 211},
    {"VX_COMMAND_UNBLOCK_JOB", 215},
    {"VX_COMMAND_SUSPEND_JOB", 216},
    {"VX_COMMAND_RESUME_JOB", 217},
    {"VX_COMMAND_REQUEUE_JOB", 219},
    {"VX_COMMAND_RETRY_JOB", 220},
    {"VX_COMMAND_RESUBMIT_JOB", 221},
    {"VX_COMMAND_BUMP_JOB", 223},
    {"VX_COMMAND_MIGRATE_JOB", 224},
    {"VX_COMMAND_SHOVE_JOB", 225},
    {"VX_COMMAND_FAIL_JOB", 226},
    {"VX_COMMAND_RETIRE_JOB", 227},
    {"VX_COMMAND_RESET_JOB", 231},
    {"VX_COMMAND_RETRY_WORK", 604},
    {"VX_COMMAND_KILL_WORK", 605},
    {"VX_COMMAND_INTERRUPT_WORK", 606},
    {"VX_COMMAND_PREEMPT_WORK", 607},
    {"VX_COMMAND_BLOCK_WORK", 608},
    {"VX_COMMAND_MODIFY_WORK", 609},
    {"VX_COMMAND_UNBLOCK_WORK", 610},
    {"VX_COMMAND_SUSPEND_WORK", 611},
    {"VX_COMMAND_RESUME_WORK", 612},
    {"VX_COMMAND_REQUEUE_WORK", 613},
    {"VX_COMMAND_COMPLETE_WORK", 614},
    {"VX_COMMAND_RETIRE_WORK", 615},
    {"VX_ADMIN_ORDER_ACTION_SET", 1},
    {"VX_ADMIN_ORDER_ACTION_UNSET", 2},
    {"VX_ADMIN_ORDER_ACTION_MANAGE_USER", 3},
    {"VX_ADMIN_ORDER_ACTION_MANAGE_GROUP", 4},
    {"VX_ADMIN_ORDER_ACTION_RESYNC", 5},
    {"VX_ADMIN_ORDER_ACTION_BACKUP", 6},
    {"VX_ADMIN_ORDER_ACTION_RESET", 8},
    {"VX_ADMIN_ORDER_ACTION_REFRESH_WORKERS", 9},
    {"VX_ADMIN_ORDER_ACTION_UPDATE_WORKERS", 10},
    {"VX_ADMIN_ORDER_ACTION_REVERIFY_WORKERS", 12},
    {"VX_REVERSE", 1},
};

}  // namespace

// For example, "VX_COMMAND_KILL_JOB" fails on the first row, matches the second and gives 207.
int vxCONST(const VxString& name) {
    // The scan stops at the first match, so if a name were listed twice the later row would be
    // unreachable; a miss builds a temporary string for every row.
    for (const ConstRow& row : kConstants)
        if (name == VxString(row.name)) return row.value;
    // An unlisted name ends here without any message.
    return 0;
}
