/*
 * Checks the flag parsers and printers against one list of names and bits. A Pair joins the two
 * directions of a table, and the rows in kRows point at their Pair, so one table's rows can be
 * picked out by address. The first two tests derive their expectations from kRows; the later ones
 * spell out masks and texts for print order, parsing and job flag validity, and the last compares
 * two function families with each other. The tests share only constant data.
 */
#include "config/VxFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RecordBytes.h"

namespace {

typedef int (*ParseFn)(const VxString&);
typedef VxString (*PrintFn)(int);

struct Pair {
    const char* table;
    ParseFn parse;
    PrintFn print;
};

// The address of a Pair is its identity, since kRows and kPairs hold pointers. A second Pair with
// the same functions would match no rows.
const Pair kPermission{"permission", vx_permission_flag_int, vx_permission_flag_string};
const Pair kJob{"job", vx_job_flag_int, vx_job_flag_string};
const Pair kSupervisor{"supervisor", vx_supervisor_flag_int, vx_supervisor_flag_string};
const Pair kWorker{"worker", vx_worker_flag_int, vx_worker_flag_string};
const Pair kVerbosity{"verbosity", vx_supervisor_verbosity_int, vx_supervisor_verbosity_string};
const Pair kSupelog{"supelog", vx_supelog_flag_int, vx_supelog_flag_string};
const Pair kLog{"log", vx_supervisor_log_flag_int, vx_supervisor_log_flag_string};
const Pair kLanguage{"language", vx_supervisor_language_flag_int, vx_supervisor_language_flag_string};
const Pair kManifest{"manifest", vx_supervisor_manifest_flag_int, vx_supervisor_manifest_flag_string};
const Pair kMode{"mode", vx_supervisor_mode_flag_int, vx_supervisor_mode_flag_string};
const Pair kClient{"client", vx_client_flag_int, vx_client_flag_string};
const Pair kDatabase{"database", vx_database_flag_int, vx_database_flag_string};

// AllBitsPrintEveryNameInTableOrder visits just the tables listed here, so a new table needs an
// entry as well as rows. An entry without rows fails there: named stays 0, and print(-1) would
// have to give both empty text and "0".
const Pair* const kPairs[] = {&kPermission, &kJob,      &kSupervisor, &kWorker, &kVerbosity, &kSupelog,
                              &kLog,        &kLanguage, &kManifest,   &kMode,   &kClient,    &kDatabase};

// A value is a single bit, at most 0x40000000, so it stays positive. Row order within a table is
// part of the expectation: in job, thrifty (0x40) stands before expand (0x20), and sorting by
// value would break the test that joins the names. A spelling that only parses, such as
// uninterruptable, cannot have a row, because the printed text must equal the name.
struct Row {
    const Pair* pair;
    const char* name;
    int value;
};

// Every name of every table, each table's rows in print order.
const Row kRows[] = {
    {&kPermission, "submit_job", 0x1},
    {&kPermission, "submit_callback", 0x2},
    {&kPermission, "submit_global_callback", 0x4},
    {&kPermission, "bump", 0x8},
    {&kPermission, "kill", 0x10},
    {&kPermission, "remove", 0x20},
    {&kPermission, "modify", 0x40},
    {&kPermission, "preempt", 0x80},
    {&kPermission, "block", 0x100},
    {&kPermission, "interrupt", 0x200},
    {&kPermission, "complete", 0x400},
    {&kPermission, "unblock", 0x800},
    {&kPermission, "suspend", 0x1000},
    {&kPermission, "resume", 0x2000},
    {&kPermission, "retry", 0x4000},
    {&kPermission, "reset", 0x100000},
    {&kPermission, "requeue", 0x8000},
    {&kPermission, "migrate", 0x10000},
    {&kPermission, "shove", 0x20000},
    {&kPermission, "fail", 0x40000},
    {&kPermission, "retire", 0x80000},
    {&kPermission, "lock_host", 0x8000000},
    {&kPermission, "sudo_admin", 0x10000000},
    {&kPermission, "impersonate", 0x20000000},
    {&kPermission, "admin", 0x40000000},

    {&kJob, "uninterruptible", 0x1},
    {&kJob, "memory_hard_limit", 0x2},
    {&kJob, "grid", 0x4},
    {&kJob, "thrifty", 0x40},
    {&kJob, "expand", 0x20},
    {&kJob, "auto_mount", 0x8},
    {&kJob, "export_environment", 0x10},
    {&kJob, "host_list", 0x100},
    {&kJob, "elite", 0x200},
    {&kJob, "mail", 0x400},
    {&kJob, "disable_windows_job_object", 0x800},
    {&kJob, "disable_cpu_limit", 0x1000},
    {&kJob, "disable_auto_complete", 0x2000},
    {&kJob, "auto_wrangling", 0x4000},
    {&kJob, "p_agenda", 0x8000},
    {&kJob, "migrate_on_frame_retry", 0x10000},
    {&kJob, "convert_path", 0x20000},
    {&kJob, "enable_windows_job_object", 0x40000},
    {&kJob, "no_defaults", 0x80000},

    {&kSupervisor, "enforce_password", 0x1},
    {&kSupervisor, "host_recontact", 0x2},
    {&kSupervisor, "heartbeat_monitor", 0x4},
    {&kSupervisor, "running_monitor", 0x800},
    {&kSupervisor, "clone_logs", 0x8},
    {&kSupervisor, "remove_logs", 0x10},
    {&kSupervisor, "master", 0x20},
    {&kSupervisor, "ssl", 0x40},
    {&kSupervisor, "multicast", 0x80},
    {&kSupervisor, "schedule", 0x100},
    {&kSupervisor, "stub_optimize", 0x400},
    {&kSupervisor, "rotate_logs", 0x200},
    {&kSupervisor, "retry_busy", 0x1000},
    {&kSupervisor, "ignore_duplicate_peer", 0x2000},
    {&kSupervisor, "enable_max_connections", 0x4000},
    {&kSupervisor, "enable_prediction", 0x8000},
    {&kSupervisor, "disable_submit_check", 0x10000},
    {&kSupervisor, "archive_jobs", 0x20000},

    {&kWorker, "dynamic", 0x2},
    {&kWorker, "dedicated", 0x1},
    {&kWorker, "auto_mount", 0x4},
    {&kWorker, "remove_logs", 0x8},
    {&kWorker, "load_profile", 0x10},
    {&kWorker, "rotate_logs", 0x40},
    {&kWorker, "ssl", 0x20},
    {&kWorker, "enable_winbind", 0x80},
    {&kWorker, "disable_quickboot", 0x100},
    {&kWorker, "auto_remove", 0x200},

#define SUPELOG_ROWS(pair)                                                                                \
    {pair, "startup", 0x1}, {pair, "work", 0x2}, {pair, "subjob", 0x4}, {pair, "job", 0x8},               \
        {pair, "host", 0x10}, {pair, "log", 0x20}, {pair, "admin", 0x40}, {pair, "command", 0x80},        \
        {pair, "query", 0x100}, {pair, "sync", 0x200}, {pair, "queue", 0x400}, {pair, "callback", 0x800}, \
        {pair, "debug", 0x1000}, {pair, "error", 0x2000}, {pair, "warning", 0x4000},                      \
        {pair, "security", 0x8000}, {pair, "auth", 0x10000}, {pair, "preempt", 0x20000},                  \
        {pair, "memory", 0x40000}, {pair, "web", 0x80000}, {pair, "info", 0x100000}, {                    \
        pair, "file", 0x400000                                                                            \
    }
    SUPELOG_ROWS(&kVerbosity),
    SUPELOG_ROWS(&kSupelog),
#undef SUPELOG_ROWS

    {&kLog, "job", 0x1},
    {&kLog, "subjob", 0x2},
    {&kLog, "work", 0x4},
    {&kLog, "callback", 0x8},
    {&kLog, "user", 0x10},
    {&kLog, "admin", 0x20},
    {&kLog, "mail", 0x40},

    {&kLanguage, "vexo", 0x1},
    {&kLanguage, "perl", 0x2},
    {&kLanguage, "python", 0x4},
    {&kLanguage, "post", 0x8},
    {&kLanguage, "mail", 0x10},
    {&kLanguage, "dependency", 0x20},
    {&kLanguage, "auto_wrangling", 0x40},

    {&kManifest, "job", 0x1},
    {&kManifest, "subjob", 0x2},
    {&kManifest, "work", 0x4},

    {&kMode, "reject_submit", 0x1},
    {&kMode, "stop_activity", 0x2},
    {&kMode, "enforce_password", 0x4},

    {&kClient, "ssl", 0x40},
    {&kClient, "restrict_domain", 0x80},

    {&kDatabase, "lazy", 0x1},
    {&kDatabase, "log_times", 0x2},
};

// A lone bit must print without a separator and the name must give the same bit back: 0x100000
// prints "reset", and "reset" parses to 0x100000.
TEST(VxFlagsTest, EveryNamePrintsAloneAndParsesBack) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(row.pair->table) + " " + row.name);
        EXPECT_EQ(str(row.pair->print(row.value)), row.name);
        EXPECT_EQ(row.pair->parse(row.name), row.value);
    }
}

// For client, the rows give all = "ssl,restrict_domain" and named = 0x40 | 0x80 = 0xC0. The
// printer then gets every bit, the named bits and the remaining bits in turn, and the parser gets
// the joined text.
TEST(VxFlagsTest, AllBitsPrintEveryNameInTableOrder) {
    for (const Pair* pair : kPairs) {
        std::string all;
        int named = 0;
        for (const Row& row : kRows) {
            if (row.pair != pair) continue;
            all += (all.empty() ? "" : ",") + std::string(row.name);
            named |= row.value;
        }
        SCOPED_TRACE(pair->table);
        // -1 also sets the bits that have no name, and they must not change the text.
        EXPECT_EQ(str(pair->print(-1)), all);
        EXPECT_EQ(str(pair->print(named)), all);
        EXPECT_EQ(pair->parse(VxString(all.c_str())), named);
        EXPECT_EQ(str(pair->print(~named)), "0");  // unnamed bits print nothing
        EXPECT_EQ(pair->parse(""), 0);
    }
}

// In job, 0x60 is 0x40 | 0x20 and prints thrifty first, because its row comes first. Bits without
// a row are dropped: 0x84 prints only grid for 0x4, and 0x80 alone leaves nothing, which prints as
// "0". The last case sets the sign bit, which has no name either, so only submit_job remains.
TEST(VxFlagsTest, PrintFollowsTableOrderNotBitOrder) {
    struct Case {
        PrintFn print;
        int mask;
        const char* text;
    } cases[] = {
        {vx_job_flag_string, 0x5, "uninterruptible,grid"},
        {vx_job_flag_string, 0x60, "thrifty,expand"},
        {vx_job_flag_string, 0x80, "0"},
        {vx_job_flag_string, 0, "0"},
        {vx_job_flag_string, 0x84, "grid"},
        {vx_supervisor_flag_string, 0xE00, "running_monitor,stub_optimize,rotate_logs"},
        {vx_worker_flag_string, 0x3, "dynamic,dedicated"},
        {vx_worker_flag_string, 0x60, "rotate_logs,ssl"},
        {vx_permission_flag_string, 0x104000, "retry,reset"},
        {vx_client_flag_string, 0x3F, "0"},
        {vx_permission_flag_string, static_cast<int>(0x80000001u), "submit_job"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(str(c.print(c.mask)), c.text);
    }
}

// Text that is wholly an integer, with an optional minus sign, is the mask; other text is a comma
// list. Blanks around a name are dropped, so "grid, mail" gives 0x4 | 0x400 = 0x404, but case,
// quotes and braces belong to the name and make it unknown. Unknown names, empty items and numbers
// inside a list add nothing, so "grid,5" is 0x4. A plus sign also makes the text a list, and "+4"
// gives 0.
TEST(VxFlagsTest, ParseOrsNamesAndTakesIntegerTextWhole) {
    struct Case {
        ParseFn parse;
        const char* text;
        // Integers beyond the int range are clamped, so 99999999999 gives 2147483647. The lowest
        // int is written as a subtraction because 2147483648 does not fit in an int.
        int mask;
    } cases[] = {
        // A name given twice sets its bit once; it does not carry into the next bit.
        {vx_permission_flag_int, "kill,kill", 0x10},
        {vx_job_flag_int, "grid,grid", 0x4},
        {vx_job_flag_int, "uninterruptible,uninterruptable", 0x1},
        {vx_permission_flag_int, "admin,admin", 0x40000000},
        {vx_permission_flag_int, "admin,impersonate,admin", 0x60000000},
        {vx_job_flag_int, "uninterruptable", 0x1},
        {vx_job_flag_int, "grid, mail", 0x404},
        {vx_job_flag_int, " grid ,\tmail\r\n", 0x404},
        {vx_job_flag_int, "Grid", 0},
        {vx_job_flag_int, "\"grid\"", 0},
        {vx_job_flag_int, "{grid}", 0},
        {vx_job_flag_int, "grid,5", 0x4},
        {vx_job_flag_int, ",grid,,mail,", 0x404},
        {vx_job_flag_int, "gridx,gri,bogus", 0},
        {vx_job_flag_int, "", 0},
        // Integer text is the mask itself, any bits; blanks make it a list.
        {vx_job_flag_int, "4", 4},
        {vx_job_flag_int, " 4", 0},
        {vx_job_flag_int, "-1", -1},
        {vx_job_flag_int, "-", 0},
        {vx_job_flag_int, "128", 128},
        {vx_client_flag_int, "3", 3},
        {vx_job_flag_int, "99999999999", 2147483647},
        {vx_job_flag_int, "-99999999999", -2147483647 - 1},
        {vx_permission_flag_int, "+4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.parse(c.text), c.mask);
    }
}

// Whole integer text is valid even when zero, and so are "-" and empty text. In a list, an item
// must be a known name or a nonzero number: "grid,5" passes and "grid,0" fails. An empty item
// fails at the front or in the middle, while one trailing comma is accepted. The parsed mask does
// not tell validity: empty text and "Grid" both parse to 0, yet only the first is valid.
TEST(VxFlagsTest, JobFlagValidity) {
    struct Case {
        const char* text;
        int valid;
    } cases[] = {
        {"", 1},
        {"grid", 1},
        {"grid,5", 1},
        {"grid,0", 0},
        {"grid,bogus", 0},
        {"grid,,mail", 0},
        {",grid", 0},
        {"grid,", 1},
        {"7", 1},
        {"-", 1},
        {"0", 1},
        {"-0", 1},
        {"Grid", 0},
        {"uninterruptable", 1},
        {"grid, mail ", 1},
        {"\"grid\"", 0},
        {"grid,-0", 0},
        {"grid,-3", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vx_job_flag_valid(c.text), c.valid);
    }
}

// The two families are compared with each other, so no expected values appear here; the rows from
// SUPELOG_ROWS pin the actual names and bits.
TEST(VxFlagsTest, VerbosityAndSupelogAgree) {
    const char* texts[] = {"", "startup,file", "error,warning,error", "0x10", "255", "bogus,debug", "-1"};
    for (const char* t : texts) {
        EXPECT_EQ(vx_supervisor_verbosity_int(t), vx_supelog_flag_int(t)) << t;
    }
    // 0x200000 lies between info (0x100000) and file (0x400000) and has no row; 0x7FFFFF covers
    // all the rows plus that gap.
    for (int mask : {0, 1, 0x200000, 0x7FFFFF, -1})
        EXPECT_EQ(str(vx_supervisor_verbosity_string(mask)), str(vx_supelog_flag_string(mask))) << mask;
}

}  // namespace
