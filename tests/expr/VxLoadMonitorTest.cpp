/*
 * Checks how a load monitor switches between its busy and idle texts as reports arrive and time
 * passes. Each test parses a parameter text, then refreshes the monitor against a fresh state hash
 * while a fake clock, moved by hand through a shared global, stands in for real time.
 */
#include "expr/VxLoadMonitor.h"

#include <gtest/gtest.h>

#include <string>

#include "core/VxStringHash.h"
#include "expr/VxValueTesting.h"

namespace {

int g_now = 0;
int fakeClock() { return g_now; }

class VxLoadMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        // Tests advance the shared time, so it is reset here to keep them independent of run
        // order.
        g_now = 800000000;
        _vx_value_clock(&fakeClock);
    }
    void TearDown() override { _vx_value_clock(nullptr); }

    // A null report leaves the state with no entry at all, unlike "", which stores an empty one.
    // The optional output receives the entry as the refresh left it.
    static std::string refresh(VxLoadMonitor& monitor, const char* report, std::string* after = nullptr) {
        VxStringHash state;
        if (report != nullptr) state.set(new VxString(report), VxString("loadmonitor"));
        monitor.refresh(state);
        const VxString* entry = state.get(VxString("loadmonitor"));
        if (after != nullptr) *after = entry ? entry->value() : "";
        return monitor.value().value();
    }
};

TEST_F(VxLoadMonitorTest, BusyForTheWindowAfterAReport) {
    VxLoadMonitor monitor;
    monitor.parse(VxString("busy|idle|300"));
    EXPECT_EQ("idle", refresh(monitor, nullptr));  // never reported
    std::string entry;
    EXPECT_EQ("busy", refresh(monitor, "1", &entry));
    EXPECT_EQ("0", entry);  // the report is counted once
    g_now += 300;
    EXPECT_EQ("busy", refresh(monitor, "0"));
    // The window end is inclusive: with 300, a report at t is still busy at t+300 and idle at
    // t+301.
    g_now += 1;
    EXPECT_EQ("idle", refresh(monitor, "0"));
    EXPECT_EQ("busy", refresh(monitor, "-7"));
}

TEST_F(VxLoadMonitorTest, OnlyNonZeroIntegerTextsAreReports) {
    const char* notReports[] = {"0", "-", "abc", "1.5", "", " 1"};
    for (const char* report : notReports) {
        SCOPED_TRACE(report);
        VxLoadMonitor monitor;
        monitor.parse(VxString("b|i"));
        std::string entry;
        EXPECT_EQ("i", refresh(monitor, report, &entry));
        // A rejected text stays in the state as it was, whereas an accepted one is replaced by
        // "0".
        EXPECT_EQ(report, entry);
    }
}

TEST_F(VxLoadMonitorTest, ParameterText) {
    struct Row {
        const char* text;
        const char* busy;
        const char* idle;
        // A missing or non-numeric third field gives 120.
        int window;
    };
    const Row rows[] = {
        {"busy|idle|300", "busy", "idle", 300},
        {"a|b", "a", "b", 120},
        {"a", "a", "", 120},
        {"a|b|x", "a", "b", 120},
        {"a|b|30|40", "a", "b", 30},
        {"|b|5", "", "b", 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        VxLoadMonitor monitor;
        monitor.parse(VxString(row.text));
        EXPECT_EQ(row.busy, refresh(monitor, "1"));
        g_now += row.window;
        EXPECT_EQ(row.busy, refresh(monitor, nullptr));
        g_now += 1;
        EXPECT_EQ(row.idle, refresh(monitor, nullptr));
    }
}

TEST_F(VxLoadMonitorTest, TextsAppendAndCopiesKeepOnlyTheValue) {
    VxLoadMonitor monitor;
    monitor.parse(VxString("a|b|5"));
    monitor.parse(VxString("c|d"));
    EXPECT_EQ("ac", refresh(monitor, "1"));
    EXPECT_EQ("ac", std::string(monitor.compose().value()));

    VxLoadMonitor copied(monitor);
    EXPECT_EQ("ac", std::string(copied.value().value()));
    EXPECT_EQ("", refresh(copied, "1"));  // default parameters: empty texts
    EXPECT_EQ("loadmonitor", std::string(copied.cls().value()));
}

}  // namespace
