/*
 * Covers a preference record of six texts and a mandate flag. syncPreference supplies a filled
 * record with a chosen flag, and expectTexts checks the six texts after each trip or copy. The
 * flag is checked apart from them, because its value varies by case and the XML form does not keep
 * it exactly.
 */
#include "farm/VxPreference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FieldRows.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/SyncFixtures.h"

namespace {

// The parameter has to be const: on a non-const object p.type() would return the numeric type code
// instead of the text.
void expectTexts(const VxPreference& p) {
    EXPECT_EQ(str(p.type()), "render_priority");
    EXPECT_EQ(str(p.entity_path()), "/show/seq/shot");
    EXPECT_EQ(str(p.entity_value()), "shot_010");
    EXPECT_EQ(str(p.tier()), "department");
    EXPECT_EQ(str(p.preset()), "lighting <hi> & 'lo'");
    EXPECT_EQ(str(p.user()), "ana");
}

TEST(VxPreferenceTest, FieldTable) {
    VxPreference p;
    EXPECT_EQ(fieldRows(p), (std::vector<FieldRow>{{1, "type", VxPack::FieldString, 0},
                                                   {2, "entity_path", VxPack::FieldString, 0},
                                                   {3, "entity_value", VxPack::FieldString, 0},
                                                   {4, "tier", VxPack::FieldString, 0},
                                                   {5, "preset", VxPack::FieldString, 0},
                                                   {6, "user", VxPack::FieldString, 0},
                                                   {7, "mandate", VxPack::FieldFlag, 0}}));
    // A default record still writes all its fields. The flag is a tag followed by a single byte.
    EXPECT_EQ(packedBytes(p), RecordBytes()
                                  .text(1, "")
                                  .text(2, "")
                                  .text(3, "")
                                  .text(4, "")
                                  .text(5, "")
                                  .text(6, "")
                                  .tag(7, 6)
                                  .i8(0)
                                  .packed());
}

// The kind's getter and the type code share a name: which one a call reaches depends
// only on whether the object is const.
TEST(VxPreferenceTest, TypeOverloads) {
    // One object is seen three ways. The non-const object and the base reference give the code
    // 204, and the const view gives the text.
    VxPreference p = syncPreference(0);
    const VxPreference& view = p;
    VxPack& record = p;
    EXPECT_EQ(p.type(), 204);
    EXPECT_EQ(record.type(), 204);
    EXPECT_EQ(str(view.type()), "render_priority");
    EXPECT_EQ(str(p.typeXML()), "preference");

    // Getters hand out copies.
    VxString kind = view.type();
    // Changing the returned string must not reach the record.
    kind = VxString("other");
    EXPECT_EQ(str(view.type()), "render_priority");
}

TEST(VxPreferenceTest, RecordForms) {
    // 9 is the case that tells the forms apart: the binary byte comes back as 9, while XML reduces
    // it to 1. A new record starts at 0, so the rows that expect 1 or 9 prove that the flag was
    // read.
    const struct {
        unsigned char mandate;
        bool xml;
        unsigned char back;
    } cases[] = {
        {1, false, 1}, {1, true, 1}, {0, false, 0}, {0, true, 0}, {9, false, 9}, {9, true, 1},
    };
    for (const auto& c : cases) {
        // to_string promotes the unsigned char to int, so the trace shows a digit and not a raw
        // character.
        SCOPED_TRACE(std::to_string(c.mandate) + (c.xml ? " xml" : " binary"));
        VxPreference p = syncPreference(c.mandate);
        VxPreference back;
        ASSERT_EQ(c.xml ? readXML(back, xmlText(p)) : readPacked(back, packedBytes(p)), 0);
        expectTexts(back);
        EXPECT_EQ(back.mandate(), c.back);
    }
}

TEST(VxPreferenceTest, Copies) {
    VxPreference source = syncPreference(1);
    VxPreference built(source);
    expectTexts(built);
    EXPECT_EQ(built.mandate(), 1);

    VxPreference target;
    target.user(VxString("old"));
    target = source;
    expectTexts(target);
    // Copying a record onto itself must not clear its texts before they are read.
    target.copy(target);
    expectTexts(target);
    EXPECT_EQ(target.mandate(), 1);
}

}  // namespace
