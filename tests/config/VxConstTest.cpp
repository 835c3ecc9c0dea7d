/*
 * Checks that vxCONST turns the listed constant names into their numbers and gives 0 for near
 * misses: other case, added blanks, missing prefixes or a cut end. Both tests walk a table, and a
 * failure prints the text that was asked.
 */
#include "config/VxConst.h"

#include <gtest/gtest.h>

namespace {

struct ConstCase {
    const char* name;
    int value;
};

TEST(VxConstTest, NamesGiveTheirNumbers) {
    const ConstCase cases[] = {
        {"VX_COMMAND_REMOVE_JOB", 201},
        {"VX_COMMAND_KILL_JOB", 207},
        {"VX_COMMAND_PREEMPT_JOB", 209},
        {"VX_COMMAND_BUMP_JOB", 223},
        {"VX_COMMAND_RESET_JOB", 231},
        {"VX_COMMAND_RETRY_WORK", 604},
        {"VX_COMMAND_INTERRUPT_WORK", 606},
        {"VX_COMMAND_RETIRE_WORK", 615},
        {"VX_ADMIN_ORDER_ACTION_SET", 1},
        {"VX_ADMIN_ORDER_ACTION_RESET", 8},
        {"VX_ADMIN_ORDER_ACTION_REVERIFY_WORKERS", 12},
        {"VX_REVERSE", 1},
    };
    for (const ConstCase& c : cases)
        EXPECT_EQ(c.value, vxCONST(c.name)) << c.name;
}

TEST(VxConstTest, AnythingButTheExactNameGivesZero) {
    const char* misses[] = {
        "vx_command_kill_job",
        " VX_COMMAND_KILL_JOB",
        "VX_COMMAND_KILL_JOB ",
        "KILL_JOB",
        "COMMAND_KILL_JOB",
        "VX_COMMAND_KILL_JO",
        "",
        "VX_COMMAND_INTERRUPT_JOB",
    };
    for (const char* name : misses)
        EXPECT_EQ(0, vxCONST(name)) << '"' << name << '"';
    // A NUL inside the text does not end the name early.
    EXPECT_EQ(0, vxCONST(VxString("VX_REVERSE\0X", 12)));
}

}  // namespace
