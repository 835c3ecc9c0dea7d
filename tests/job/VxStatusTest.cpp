/*
 * Checks two small code types, the job status and the state, each converting between a name and an
 * integer. The status tests run from one table of sixteen statuses: names and codes, a predicate
 * per status, and the groups done, active and assigned, which equals accepts beside the names. A
 * code without a name is kept as a number and prints as "none", whereas a text that names nothing
 * gives code 0. The record forms carry the number and not the name, so unnamed codes survive them.
 */
#include "job/VxStatus.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "job/VxState.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

struct StatusRow {
    const char* name;
    int code;
    // True for exactly the codes that contain the bit 0x100; done is the opposite.
    bool active;
    // No bit tells this group apart: 0x106 for exiting belongs to it, but 0x109 for registering
    // does not. A new status therefore has to be placed deliberately.
    bool assigned;
};

// The sixteen named statuses with the groups each belongs to.
const StatusRow kStatuses[] = {
    {"none", 0x000, false, false},    {"saved", 0x005, false, false},  {"complete", 0x010, false, false},
    {"warning", 0x015, false, false}, {"failed", 0x020, false, false}, {"killed", 0x030, false, false},
    {"dying", 0x105, true, true},     {"exiting", 0x106, true, true},  {"registering", 0x109, true, false},
    {"blocked", 0x110, true, false},  {"paused", 0x125, true, false},  {"suspended", 0x130, true, true},
    {"pending", 0x140, true, false},  {"waiting", 0x143, true, true},  {"badlogin", 0x145, true, false},
    {"running", 0x150, true, true},
};

// The predicate named after each status, in table order.
bool (VxStatus::*const kPredicates[])() const = {
    &VxStatus::none,        &VxStatus::saved,   &VxStatus::complete, &VxStatus::warning,
    &VxStatus::failed,      &VxStatus::killed,  &VxStatus::dying,    &VxStatus::exiting,
    &VxStatus::registering, &VxStatus::blocked, &VxStatus::paused,   &VxStatus::suspended,
    &VxStatus::pending,     &VxStatus::waiting, &VxStatus::badlogin, &VxStatus::running,
};

TEST(VxStatusTest, NamesAndCodesBothWays) {
    for (const StatusRow& row : kStatuses) {
        SCOPED_TRACE(row.name);
        VxStatus byName{VxString(row.name)};
        EXPECT_EQ(byName.integervalue(), row.code);
        VxStatus byCode(row.code);
        EXPECT_EQ(str(byCode.value()), row.name);
        EXPECT_EQ(byCode.active(), row.active);
        EXPECT_EQ(byCode.done(), !row.active);
        EXPECT_EQ(byCode.assigned(), row.assigned);
    }
}

TEST(VxStatusTest, EachPredicateHoldsForItsOwnCodeOnly) {
    const int n = static_cast<int>(sizeof kStatuses / sizeof kStatuses[0]);
    for (int s = 0; s < n; ++s) {
        const VxStatus status(kStatuses[s].code);
        for (int p = 0; p < n; ++p) {
            SCOPED_TRACE(std::string(kStatuses[s].name) + " asked " + kStatuses[p].name);
            // Comparing the indices works because kPredicates lists its entries in the order of
            // kStatuses. A status added to one table needs its counterpart at the same place in
            // the other, since n is taken from kStatuses and bounds both loops.
            EXPECT_EQ((status.*kPredicates[p])(), s == p);
        }
    }
}

TEST(VxStatusTest, UnnamedCodesPrintNoneAndKeepTheirBit) {
    const VxStatus doneOne(100);  // 0x064: bit 0x100 clear
    EXPECT_EQ(str(doneOne.value()), "none");
    EXPECT_TRUE(doneOne.done());
    // The printed name is "none", but none() compares the code, and 100 is not 0.
    EXPECT_FALSE(doneOne.none());
    EXPECT_EQ(doneOne.integervalue(), 100);

    const VxStatus activeOne(511);  // 0x1FF
    EXPECT_EQ(str(activeOne.value()), "none");
    EXPECT_TRUE(activeOne.active());
    // 0x1FF has the active bit, yet it is not one of the five assigned codes.
    EXPECT_FALSE(activeOne.assigned());
}

TEST(VxStatusTest, TextsThatNameNoStatusGiveNone) {
    for (const char* text : {"Running", "", "RUNNING", "running ", "done", "active"}) {
        SCOPED_TRACE(text);
        // Starting from Running shows that an unmatched text resets the status and does not leave
        // the old one. The match is exact in case and blanks, and the group words "done" and
        // "active" are not status names.
        VxStatus s(VxStatus::Running);
        s = VxString(text);
        EXPECT_EQ(s.integervalue(), 0);
    }
    // A NUL byte inside the text is part of it.
    VxStatus s(VxString("running\0", 8));
    // The length 8 takes in the seven letters and the NUL after them, so the text differs from
    // "running".
    EXPECT_EQ(s.integervalue(), 0);
}

TEST(VxStatusTest, EqualsMatchesNameOrGroup) {
    const struct {
        const char* word;
        const char* trueFor;  // blank-separated names for which equals(word) holds
    } rows[] = {
        {"done", "none saved complete warning failed killed"},
        {"active", "dying exiting registering blocked paused suspended pending waiting badlogin running"},
        {"assigned", "dying exiting suspended waiting running"},
        {"complete", "complete"},
        {"none", "none"},
        {"Done", ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        for (const StatusRow& s : kStatuses) {
            // The outer blanks let the first and last names match as whole words too. An empty
            // list becomes two blanks, in which no name is found.
            const std::string padded = std::string(" ") + row.trueFor + " ";
            const bool expected = padded.find(std::string(" ") + s.name + " ") != std::string::npos;
            SCOPED_TRACE(std::string(row.word) + " for " + s.name);
            EXPECT_EQ(VxStatus(s.code).equals(VxString(row.word)), expected);
        }
    }
    // An unnamed code answers to its printed name "none" and to its group.
    EXPECT_TRUE(VxStatus(511).equals(VxString("none")));
    // 511 is 0x1FF, so its 0x100 bit puts it in the active group although it has no name.
    EXPECT_TRUE(VxStatus(511).equals(VxString("active")));
    EXPECT_FALSE(VxStatus(511).equals(VxString("done")));
}

TEST(VxStatusTest, CopiesAndStreams) {
    VxStatus a(VxStatus::Pending);
    VxStatus b;
    b = a;
    a.value(VxStatus::Running);
    // b still holds Pending after a was changed, so the assignment copied the code.
    EXPECT_TRUE(b.pending());
    b.copy(VxString("killed"));
    EXPECT_TRUE(b.killed());

    std::ostringstream out;
    out << a << '/' << VxStatus(7);
    EXPECT_EQ(out.str(), "running/none");
    EXPECT_EQ(a.type(), 2);
    EXPECT_EQ(str(a.typeXML()), "status");
}

// The state has its own codes, and the 0x100 rule of the status does not apply to them: down is
// 257, or 0x101, and still not active. Here active means code 1 alone.
TEST(VxStateTest, NamesAndCodesBothWays) {
    const struct {
        const char* name;
        int code;
        bool active, down, registering;
    } rows[] = {
        {"none", 0, false, false, false},  {"active", 1, true, false, false},
        {"panic", 2, false, false, false}, {"registering", 3, false, false, true},
        {"down", 257, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const VxState byCode(row.code);
        EXPECT_EQ(str(byCode.value()), row.name);
        EXPECT_EQ(byCode.active(), row.active);
        EXPECT_EQ(byCode.down(), row.down);
        EXPECT_EQ(byCode.registering(), row.registering);
        EXPECT_EQ(VxState(VxString(row.name)).integervalue(), row.code);
    }
    EXPECT_EQ(str(VxState(4).value()), "none");
    EXPECT_EQ(str(VxState(-1).value()), "none");
    // The text "none" names code 0 itself, while the others match nothing and end at 0 as well.
    // Starting from Down makes the reset visible.
    for (const char* text : {"DOWN", "Down", "", "none", "up"}) {
        SCOPED_TRACE(text);
        VxState s(VxState::Down);
        s = VxString(text);
        EXPECT_EQ(s.integervalue(), 0);
    }
    std::ostringstream out;
    out << VxState(257);
    EXPECT_EQ(out.str(), "down");
    VxState s;
    EXPECT_EQ(s.type(), 8);
    EXPECT_EQ(str(s.typeXML()), "state");
}

TEST(VxStatusTest, RecordFormsCarryTheCode) {
    // 511 has no name, so its printed text "none" would read back as 0. It comes back as 511
    // because the number is what gets written.
    VxStatus s(511);
    EXPECT_EQ(packedBytes(s), RecordBytes().integer(1, 511).packed());
    EXPECT_EQ(xmlElementNames(s), (std::vector<std::string>{"value"}));
    std::string xml = xmlText(s);
    VxStatus back;
    ASSERT_EQ(readXML(back, xml), 0);
    EXPECT_EQ(back.integervalue(), 511);

    VxState st(VxState::Down);
    EXPECT_EQ(packedBytes(st), RecordBytes().integer(1, 257).packed());
    std::string in = RecordBytes().integer(1, 3).packed();
    VxState stBack;
    ASSERT_EQ(readPacked(stBack, in), 0);
    EXPECT_TRUE(stBack.registering());
    EXPECT_EQ(xmlElementNames(st), (std::vector<std::string>{"value"}));
}

}  // namespace
