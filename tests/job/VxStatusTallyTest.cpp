/*
 * Checks a tally of eleven counters, one for each of ten job statuses and one, unknown, for the
 * remaining codes. Counters are fed by status code or by adding another tally, and are summed into
 * done, active, assigned and total. The same counter order runs through the text form, the packed
 * field numbers and the XML elements, so kGetters, the literal texts and the record expectations
 * all depend on it. Other tests pin down the limits: sums wrap at 32 bits, while numbers read from
 * text are held at the largest int.
 */
#include "job/VxStatusTally.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "job/VxStatus.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

// The counters in text order.
int (VxStatusTally::*const kGetters[])() const = {
    &VxStatusTally::running,   &VxStatusTally::blocked, &VxStatusTally::complete, &VxStatusTally::pending,
    &VxStatusTally::suspended, &VxStatusTally::failed,  &VxStatusTally::killed,   &VxStatusTally::waiting,
    &VxStatusTally::unknown,   &VxStatusTally::warning, &VxStatusTally::badlogin,
};

// Reads the counters through their getters in the layout that convert writes, so that the tests of
// revert do not depend on convert.
std::string counters(const VxStatusTally& t) {
    std::string out;
    for (auto g : kGetters) {
        if (!out.empty()) out += ' ';
        out += std::to_string((t.*g)());
    }
    return out;
}

TEST(VxStatusTallyTest, EachStatusFeedsItsCounter) {
    // Status code and the text-order index of the counter that counts it.
    const struct {
        int status;
        // Index into kGetters. Index 8 is unknown, which also takes named statuses such as Saved
        // and Paused, and codes that have no name.
        int counter;
    } rows[] = {
        {VxStatus::Running, 0},
        {VxStatus::Blocked, 1},
        {VxStatus::Complete, 2},
        {VxStatus::Pending, 3},
        {VxStatus::Suspended, 4},
        {VxStatus::Failed, 5},
        {VxStatus::Killed, 6},
        {VxStatus::Waiting, 7},
        {VxStatus::Warning, 9},
        {VxStatus::Badlogin, 10},
        {VxStatus::None, 8},
        {VxStatus::Saved, 8},
        {VxStatus::Dying, 8},
        {VxStatus::Exiting, 8},
        {VxStatus::Registering, 8},
        {VxStatus::Paused, 8},
        {100, 8},
        {-7, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        VxStatusTally t;
        t.add(row.status, 3);
        // A negative amount takes counts away again, so 3 and -1 leave 2 in the one counter and 0
        // in the other ten.
        t.add(row.status, -1);
        for (int c = 0; c < 11; ++c)
            EXPECT_EQ((t.*kGetters[c])(), c == row.counter ? 2 : 0);
        // For a code without a counter of its own, get answers with the unknown counter, so all
        // rows expect 2.
        EXPECT_EQ(t.get(row.status), 2);
        EXPECT_EQ(t.total(), 2);
    }
}

TEST(VxStatusTallyTest, SumsLeaveBadloginAndUnknownToTheTotal) {
    VxStatusTally t;
    // Each counter gets its own power of two, so a sum shows exactly which counters went into it.
    // Done is 612 and active is 155, together 767; unknown with 256 and badlogin with 1024 bring
    // the total to 2047.
    t.revert("1 2 4 8 16 32 64 128 256 512 1024");
    EXPECT_EQ(t.done(), 4 + 32 + 64 + 512);
    EXPECT_EQ(t.active(), 2 + 128 + 16 + 8 + 1);
    EXPECT_EQ(t.assigned(), 128 + 16 + 1);
    EXPECT_EQ(t.total(), 2047);

    VxStatusTally b;
    b.add(VxStatus::Badlogin, 2);
    b.add(VxStatus::Dying, 1);
    EXPECT_EQ(b.badlogin(), 2);
    EXPECT_EQ(b.unknown(), 1);
    EXPECT_EQ(b.total(), 3);
    EXPECT_EQ(b.done(), 0);
    EXPECT_EQ(b.active(), 0);
    EXPECT_EQ(b.assigned(), 0);

    // Tallies add counter by counter: badlogin goes from 1024 to 1026, unknown from 256 to 257,
    // and the total grows by 3.
    t.add(b);
    EXPECT_EQ(t.badlogin(), 1026);
    EXPECT_EQ(t.unknown(), 257);
    EXPECT_EQ(t.total(), 2050);
}

TEST(VxStatusTallyTest, ArithmeticWrapsAtThirtyTwoBits) {
    VxStatusTally t;
    t.revert(
        "2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 "
        "2147483647 2147483647 2147483647");
    EXPECT_EQ(t.total(), 2147483637);  // 11 * (2^31 - 1) modulo 2^32
    // Four counters of 2^31 - 1 make 2^33 - 4, which is -4 in 32 bits. The five active ones wrap
    // to 2^31 - 5 and the three assigned ones to 2^31 - 3.
    EXPECT_EQ(t.done(), -4);
    EXPECT_EQ(t.active(), 2147483643);
    EXPECT_EQ(t.assigned(), 2147483645);

    t.add(VxStatus::Running, 1);
    // Signed overflow is undefined in C++, so this wrap cannot be left to plain int addition.
    EXPECT_EQ(t.running(), INT_MIN);
    t.add(VxStatus::Running, -1);
    EXPECT_EQ(t.running(), INT_MAX);
    VxStatusTally copy(t);
    t.add(copy);
    // Adding an equal tally doubles the counter: 2 * (2^31 - 1) is 2^32 - 2, which wraps to -2.
    EXPECT_EQ(t.pending(), -2);
}

TEST(VxStatusTallyTest, RevertReadsDigitRunsSeparatedByBlanks) {
    const struct {
        const char* text;
        const char* counters;
    } rows[] = {
        {"1 2 3 4 5 6 7 8 9 10 11", "1 2 3 4 5 6 7 8 9 10 11"},
        {" 5 6", "0 5 6 0 0 0 0 0 0 0 0"},      // the first run is read where the text starts
        {"3 -1 4", "3 0 0 0 0 0 0 0 0 0 0"},    // a sign ends the reading
        {"3\t4", "3 0 0 0 0 0 0 0 0 0 0"},      // so does a tab
        {"3   4", "3 4 0 0 0 0 0 0 0 0 0"},     // several blanks are one gap
        {"7 8x9 10", "7 8 0 0 0 0 0 0 0 0 0"},  // the digits before a letter count
        {"1 2 3", "1 2 3 0 0 0 0 0 0 0 0"},     // a short text leaves the rest 0
        {"", "0 0 0 0 0 0 0 0 0 0 0"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 x", "1 2 3 4 5 6 7 8 9 10 11"},
        {"99999999999999999999 2147483648 2147483647 007",
         "2147483647 2147483647 2147483647 7 0 0 0 0 0 0 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        VxStatusTally t;
        // The nines make leftovers visible: revert has to set counters to 0 even where the text
        // stops early or is empty. In the row " 5 6" the run before the leading blank is empty and
        // gives 0, which moves 5 to the second counter. A twelfth number is ignored, and numbers
        // above the int range become 2147483647.
        t.revert("9 9 9 9 9 9 9 9 9 9 9");
        t.revert(row.text);
        EXPECT_EQ(counters(t), row.counters);
    }
}

TEST(VxStatusTallyTest, ConvertWritesTextOrderWithSigns) {
    VxStatusTally t;
    EXPECT_EQ(str(t.convert()), "0 0 0 0 0 0 0 0 0 0 0");
    t.revert("1 2 3 4 5 6 7 8 9 10 11");
    EXPECT_EQ(str(t.convert()), "1 2 3 4 5 6 7 8 9 10 11");
    EXPECT_EQ(t.running(), 1);
    EXPECT_EQ(t.waiting(), 8);
    EXPECT_EQ(t.badlogin(), 11);

    // Counters are not held at zero: 2 - 5 gives -3, and convert writes the sign.
    t.add(VxStatus::Blocked, -5);
    EXPECT_EQ(str(t.convert()), "1 -3 3 4 5 6 7 8 9 10 11");
    // A negative counter does not read back: the reading stops at its sign.
    VxStatusTally back;
    back.revert(t.convert());
    EXPECT_EQ(str(back.convert()), "1 0 0 0 0 0 0 0 0 0 0");
}

TEST(VxStatusTallyTest, CopyAndClear) {
    VxStatusTally a;
    a.revert("1 2 3 4 5 6 7 8 9 10 11");
    VxStatusTally b;
    b = a;
    // Clearing a after the assignment shows that b keeps its own counters.
    a.clear();
    EXPECT_EQ(str(b.convert()), "1 2 3 4 5 6 7 8 9 10 11");
    EXPECT_EQ(a.total(), 0);
    EXPECT_EQ(a.type(), 32);
    EXPECT_EQ(str(a.typeXML()), "status_tally");
}

// The fields are numbered from 0 and all eleven are written, zeros included.
TEST(VxStatusTallyTest, BinaryFieldsCountFromZero) {
    VxStatusTally t;
    t.running(5);
    RecordBytes expected;
    expected.integer(0, 5);
    for (int id = 1; id <= 10; ++id)
        expected.integer(id, 0);
    // The data pointers come from temporary strings, which live until the end of the full
    // expression, so hexBytes still reads valid memory.
    EXPECT_EQ(hexBytes(packedBytes(t).data(), static_cast<int>(packedBytes(t).size())),
              hexBytes(expected.packed().data(), static_cast<int>(expected.packed().size())));

    std::string in = expected.packed();
    VxStatusTally back;
    // The nines have to be overwritten by the zeros in the record as well as by the 5.
    back.revert("9 9 9 9 9 9 9 9 9 9 9");
    ASSERT_EQ(readPacked(back, in), 0);
    EXPECT_EQ(str(back.convert()), "5 0 0 0 0 0 0 0 0 0 0");
}

TEST(VxStatusTallyTest, BothFormsListTextOrder) {
    VxStatusTally t;
    t.revert("1 2 3 4 5 6 7 8 9 10 11");
    // Unlike the texts, whose values start at 1 here, the field numbers start at 0, so field id
    // carries the value id + 1.
    EXPECT_EQ(fieldIds(t), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    RecordBytes expected;
    for (int id = 0; id <= 10; ++id)
        expected.integer(id, id + 1);
    EXPECT_EQ(packedBytes(t), expected.packed());
    EXPECT_EQ(xmlElementNames(t),
              (std::vector<std::string>{"running", "blocked", "complete", "pending", "suspended", "failed",
                                        "killed", "waiting", "unknown", "warning", "badlogin"}));
    std::string xml = xmlText(t);
    VxStatusTally back;
    ASSERT_EQ(readXML(back, xml), 0);
    EXPECT_EQ(str(back.convert()), "1 2 3 4 5 6 7 8 9 10 11");
}

// A forged tally of INT_MAX counters sums without overflow.
TEST(VxStatusTallyTest, DecodedExtremesSumWithoutOverflow) {
    RecordBytes forged;
    for (int id = 0; id <= 10; ++id)
        forged.integer(id, 2147483647);
    std::string in = forged.packed();
    VxStatusTally t;
    ASSERT_EQ(readPacked(t, in), 0);
    EXPECT_EQ(t.badlogin(), 2147483647);
    // Decoding keeps the extreme values as they are, and the sums wrap just as they do for a tally
    // read from text.
    EXPECT_EQ(t.total(), 2147483637);
    EXPECT_EQ(t.done(), -4);
}

}  // namespace
