/*
 * Checks the bump command, which adds two integer fields, diff and direction, to the fields that
 * commandRows lists for a plain command. Each test builds its own command, and the round trip and
 * copy tests compare commands through the single line of text that bumpText makes. That line
 * starts with the shared command text, so a fault in either part shows in one comparison.
 */
#include "farm/VxBumpCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/farm/BothForms.h"
#include "tests/farm/CommandText.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

// Puts the two added integers after the shared command text, so a diff of 5 and a direction of 1
// end the line with " | 5 1".
std::string bumpText(const VxBumpCommand& b) {
    return commandText(b) + " | " + std::to_string(b.diff()) + " " + std::to_string(b.direction());
}

TEST(VxBumpCommandTest, FieldTable) {
    VxBumpCommand b;
    std::vector<FieldRow> rows = commandRows();
    rows.push_back({10, "diff", VxPack::FieldInt, 0});
    rows.push_back({11, "direction", VxPack::FieldInt, 0});
    EXPECT_EQ(fieldRows(b), rows);
    EXPECT_EQ(fieldTableFaults(b), "");
    EXPECT_EQ(b.type(), 69);
    EXPECT_EQ(str(b.typeXML()), "bump_command");
}

// The top and bottom commands send a bump whose diff they never set: a default bump
// writes 0 for both.
TEST(VxBumpCommandTest, DefaultWritesZeroDiffAndDirection) {
    VxBumpCommand b;
    const std::string bytes = packedBytes(b);
    bool ok = false;
    const std::vector<PackedField> fields = packedFields(bytes.data(), static_cast<int>(bytes.size()), ok);
    ASSERT_TRUE(ok);
    std::vector<int> ids;
    for (const PackedField& f : fields)
        ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Index 9 is the tenth field, so the loop sees ids 10 and 11, and each must be present as four
    // zero bytes, not left out.
    for (size_t i = 9; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].type, VxPack::FieldInt);
        EXPECT_EQ(fields[i].value, std::string(4, '\0'));
    }
}

TEST(VxBumpCommandTest, DirectionString) {
    const struct {
        int direction;
        const char* text;
    } rows[] = {{-1, ""}, {0, ""}, {1, "top"}, {2, "bottom"}, {3, ""}};
    for (const auto& row : rows) {
        VxBumpCommand b;
        // Direction -1 and 3 lie just outside the two named values and must give an empty text,
        // like 0.
        b.direction(row.direction);
        EXPECT_EQ(str(b.directionstring()), row.text) << row.direction;
    }
}

TEST(VxBumpCommandTest, RoundTripsInBothForms) {
    VxBumpCommand b;
    fillCommand(b);
    b.diff(-4);
    b.direction(2);
    const std::string want = bumpText(b);
    expectBothForms(b, want, bumpText);
}

// A bump is made from a caller's command by the command's copy: diff and direction stay.
TEST(VxBumpCommandTest, CommandCopyLeavesDiffAndDirection) {
    VxCommand command;
    fillCommand(command);
    VxBumpCommand b;
    // The job id 99 is there to be replaced: if the copy appended to the list, 99 would show up in
    // the text compared below.
    b.jobids().push(new VxJobId(99));
    b.diff(5);
    b.direction(1);
    b.copy(command);
    EXPECT_EQ(bumpText(b), commandText(command) + " | 5 1");
    // Different pointers show that the copy made its own job id objects.
    EXPECT_NE(b.jobids().get(0), command.jobids().get(0));
}

}  // namespace
