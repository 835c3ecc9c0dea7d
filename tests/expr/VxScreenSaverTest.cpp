/*
 * Drives the screen saver value with a clock the tests move by hand, so that its waiting time is
 * checked to the second without waiting. Each refresh hands the saver a new state table with or
 * without a report, and the saver answers "1" or "0". What it remembers between refreshes lives in
 * the saver object, not in the table.
 */
#include "expr/VxScreenSaver.h"

#include <gtest/gtest.h>

#include <string>

#include "core/VxStringHash.h"
#include "expr/VxValueTesting.h"

namespace {

// Shared by all tests of the fixture, so SetUp() puts it back to the same start each time.
int g_now = 0;
int fakeClock() { return g_now; }

class VxScreenSaverTest : public testing::Test {
protected:
    void SetUp() override {
        g_now = 800000000;
        _vx_value_clock(&fakeClock);
    }
    void TearDown() override { _vx_value_clock(nullptr); }

    // A null report leaves the entry out of the table. The entry is read back after the refresh
    // because the saver may rewrite it.
    static std::string refresh(VxScreenSaver& saver, const char* report, std::string* after = nullptr) {
        VxStringHash state;
        if (report != nullptr) state.set(new VxString(report), VxString("ScreenSaver"));
        saver.refresh(state);
        const VxString* entry = state.get(VxString("ScreenSaver"));
        if (after != nullptr) *after = entry ? entry->value() : "";
        return saver.value().value();
    }
};

TEST_F(VxScreenSaverTest, ZeroReportHoldsOffUntilTheThresholdPasses) {
    VxScreenSaver saver;
    std::string entry;
    EXPECT_EQ("0", refresh(saver, "0", &entry));
    EXPECT_EQ("1", entry);  // the report is counted once
    // The default is 2 minutes, and exactly 120 seconds is not yet enough; the next second turns
    // the value to "1".
    g_now += 120;
    EXPECT_EQ("0", refresh(saver, "1"));
    EXPECT_EQ("0", refresh(saver, "abc"));
    EXPECT_EQ("0", refresh(saver, nullptr));
    g_now += 1;
    EXPECT_EQ("1", refresh(saver, "1"));
    EXPECT_EQ("0", refresh(saver, "0"));
}

TEST_F(VxScreenSaverTest, WithoutReportShowsOneAtTheFirstRefresh) {
    VxScreenSaver saver;
    EXPECT_EQ("1", refresh(saver, nullptr));
    VxScreenSaver other;
    EXPECT_EQ("1", refresh(other, "0.0"));  // not an integer text: no report
    VxScreenSaver dash;
    EXPECT_EQ("0", refresh(dash, "-"));  // an integer text worth 0
}

TEST_F(VxScreenSaverTest, MinutesAndTheirCappedForm) {
    struct Row {
        const char* minutes;
        const char* compose;
        const char* get;
    };
    // compose() gives the minutes raised to at least 1, and get() also caps them at 5, so "10"
    // reads back as 10 and 5. A text that is no number leaves the default of 2.
    const Row rows[] = {
        {"10", "10", "5"}, {"6", "6", "5"},  {"5", "5", "5"}, {"3", "3", "3"},
        {"0", "1", "1"},   {"-2", "1", "1"}, {"x", "2", "2"}, {"99999999", "99999999", "5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.minutes);
        VxScreenSaver saver;
        saver.parse(VxString(row.minutes));
        EXPECT_EQ(row.compose, std::string(saver.compose().value()));
        EXPECT_EQ(row.get, std::string(saver.get().value()));
    }
}

}  // namespace
