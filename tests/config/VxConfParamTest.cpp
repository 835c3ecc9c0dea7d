/*
 * Checks the translation of configuration values between numbers and names, in both directions.
 * The key selects the table: enumerations such as the preempt policy have their own functions,
 * flag keys go through a map, and vx_conf_param_to_string_or_integer chooses between them or hands
 * the value back. The last test shows the sorted listing, which puts such translations in
 * parentheses after the value.
 */
#include "config/VxConfParam.h"

#include <gtest/gtest.h>

#include <string>

#include "config/VxConfig.h"
#include "config/VxFlags.h"

namespace {

// Each row reads one number in three enumerations. Preempt and smart share give the empty text for
// a number without a name, while worker exec gives "unknown".
TEST(VxConfParamTest, EnumerationNamesBothWays) {
    struct Row {
        int value;
        const char* preempt;
        const char* smartShare;
        const char* workerExec;
    };
    const Row rows[] = {
        {-1, "default", "", "unknown"},    {0, "disabled", "none", "service"},
        {1, "passive", "jobs", "desktop"}, {2, "aggressive", "", "unknown"},
        {3, "mixed", "", "unknown"},       {7, "", "", "unknown"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(VxString(r.preempt), vx_preempt_policy_string(static_cast<VxPreemptPolicy>(r.value)))
            << r.value;
        EXPECT_EQ(VxString(r.smartShare), vx_smart_share_mode_string(static_cast<VxSmartShareMode>(r.value)))
            << r.value;
        EXPECT_EQ(VxString(r.workerExec), vx_worker_exec_mode_string(static_cast<VxWorkerExecMode>(r.value)))
            << r.value;
        // Empty text marks a number without a name; reading it back would give 0, not the number.
        if (r.preempt[0] != '\0') {
            EXPECT_EQ(r.value, vx_preempt_policy_int(r.preempt));
        }
        if (r.smartShare[0] != '\0') {
            EXPECT_EQ(r.value, vx_smart_share_mode_int(r.smartShare));
        }
        // Only 0 and 1 have names of their own here; "unknown" reads back as -1, whatever number
        // it came from.
        if (r.value == 0 || r.value == 1) {
            EXPECT_EQ(r.value, vx_worker_exec_mode_int(r.workerExec));
        }
    }
    // Unknown names: other case, numbers, blanks, empty.
    for (const char* name : {"Mixed", "2", " passive", "", "unknown"}) {
        // The fallback 0 is also the number of "disabled" and "none", so the result alone does not
        // tell an unknown name from those. Worker exec answers -1 instead, because 0 means
        // "service".
        EXPECT_EQ(0, vx_preempt_policy_int(name)) << name;
        EXPECT_EQ(0, vx_smart_share_mode_int(name)) << name;
        EXPECT_EQ(-1, vx_worker_exec_mode_int(name)) << name;
    }
}

// The form of the value sets the direction: a number becomes names, and names become a number, so
// "grid,mail" gives 1024 + 4 = 1028. Names are case-sensitive: "Mixed" gives 0 where "mixed" gives
// 3. A flag key without a table gives the empty text, but a key of no translated kind, such as
// supervisor_host, returns its value unchanged.
TEST(VxConfParamTest, KeyTranslation) {
    struct Case {
        const char* key;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"client_job_flags", "8", "auto_mount"},
        {"client_job_flags", "auto_mount", "8"},
        {"job_flags", "grid,mail", "1028"},
        {"supervisor_job_flags", "0", "0"},
        {"made_up_flags", "8", ""},
        {"made_up_flags", "grid", ""},
        {"supervisor_preempt_policy", "2", "aggressive"},
        {"supervisor_preempt_policy", "-1", "default"},
        {"supervisor_preempt_policy", "7", ""},
        {"supervisor_preempt_policy", "mixed", "3"},
        {"supervisor_preempt_policy", "Mixed", "0"},
        {"supervisor_smart_share_preempt_policy", "passive", "1"},
        {"supervisor_smart_share_mode", "1", "jobs"},
        {"supervisor_smart_share_mode", "jobs", "1"},
        {"supervisor_smart_share_mode", "5", ""},
        {"supervisor_host", "8", "8"},
        {"supervisor_host", "mixed", "mixed"},
        {"Job_flags", "8", ""},  // contains "_flags", but no table under that exact key
    };
    for (const Case& c : cases)
        EXPECT_EQ(VxString(c.expected), vx_conf_param_to_string_or_integer(c.key, c.value))
            << c.key << "=" << c.value;
}

// Every key of the flag key map reaches the table that the key names.
TEST(VxConfParamTest, FlagKeyMap) {
    // Three of these keys do not end in _flags, so a new key of that sort is found only through
    // the map. A key outside the map gives the empty text, hence a "0" below proves that the key
    // is mapped.
    const char* keys[] = {"supervisor_flags",
                          "supervisor_language_flags",
                          "supervisor_log_flags",
                          "supelog_flags",
                          "supervisor_manifest_flags",
                          "supervisor_job_flags",
                          "client_job_flags",
                          "job_flags",
                          "supervisor_mode_flags",
                          "worker_flags",
                          "client_flags",
                          "database_flags",
                          "permission_flags",
                          "supervisor_default_security",
                          "supervisor_default_group_security",
                          "supervisor_verbosity"};
    for (const char* key : keys) {
        // No table reads the number 0 as a name; every mapped key prints it as "0".
        EXPECT_EQ(VxString("0"), vx_flags_to_string_or_integer(key, "0")) << key;
        EXPECT_EQ(VxString("0"), vx_conf_param_to_string_or_integer(key, "0")) << key;
    }
    EXPECT_EQ(VxString("auto_mount"), vx_flags_to_string_or_integer("job_flags", "8"));
    // Here the two functions differ: the general one returns "8" unchanged for this key.
    EXPECT_EQ(VxString(""), vx_flags_to_string_or_integer("supervisor_host", "8"));
    // The verbosity key shares the supelog flag table.
    EXPECT_EQ(vx_supelog_flag_string(1), vx_flags_to_string_or_integer("supervisor_verbosity", "1"));
}

// The order is by bytes, with results of exactly -1, 0 or 1: a prefix comes before the longer
// text, and upper case before lower case, as B is 66 and a is 97.
TEST(VxConfParamTest, CompareStrings) {
    const VxString empty, a("a"), ab("ab"), upper("B");
    EXPECT_EQ(-1, vx_cmp_strings(&empty, &a));
    EXPECT_EQ(1, vx_cmp_strings(&ab, &a));
    EXPECT_EQ(-1, vx_cmp_strings(&upper, &a));
    EXPECT_EQ(0, vx_cmp_strings(&a, &a));
}

// Only one capture of standard output can be active at a time, so it is started and ended within
// this helper.
std::string listing(const VxConfig& config) {
    testing::internal::CaptureStdout();
    vxdisplayconfig(config);
    return testing::internal::GetCapturedStdout();
}

// Keys are sorted by bytes, which puts Zeta first and job before job_flags. Parentheses appear
// only when the translation differs from the value: worker_flags=0 and supervisor_host=farm1 have
// none, while 7 and made_up_flags translate to the empty text and show ().
TEST(VxConfParamTest, ListingSortsAndTranslates) {
    VxConfig config;
    config.option("supervisor_host", "farm1");
    config.option("job_flags", "grid,mail");
    config.option("client_job_flags", "8");
    config.option("supervisor_preempt_policy", "7");
    config.option("made_up_flags", "3");
    config.option("worker_flags", "0");
    config.option("Zeta", "z");
    config.option("job", "x");
    EXPECT_EQ(
        "items: 8\n"
        "0: Zeta=z\n"
        "1: client_job_flags=8 (auto_mount)\n"
        "2: job=x\n"
        "3: job_flags=grid,mail (1028)\n"
        "4: made_up_flags=3 ()\n"
        "5: supervisor_host=farm1\n"
        "6: supervisor_preempt_policy=7 ()\n"
        "7: worker_flags=0\n",
        listing(config));
    // The section itself is untouched: keys stay in insertion order.
    EXPECT_EQ(VxString("supervisor_host"), *config.optionlist().get(0));
    // An empty section prints just its count.
    EXPECT_EQ("items: 0\n", listing(VxConfig()));
}

}  // namespace
