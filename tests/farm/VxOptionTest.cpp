/*
 * Covers an option that has a tag, a name, a value and an exists mark. Text selects an option when
 * it is a leading part of the name. Copying takes everything but the value, and the record forms
 * write no fields at all, so a decoded list has the right length but blank options.
 */
#include "farm/VxOption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FieldRows.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

TEST(VxOptionTest, Match) {
    const VxOption option(4, VxString("priority"));
    // match returns the length of the text if the name starts with it, else 0. "pri" gives 3,
    // while "prio2" differs at its fifth character and "priorityx" runs past the name, so both
    // give 0. Case counts, and empty text gives 0, the same as no match.
    const struct {
        const char* text;
        int length;
    } cases[] = {
        {"pri", 3},       {"priority", 8}, {"p", 1}, {"prio2", 0},
        {"priorityx", 0}, {"Pri", 0},      {"", 0},  {"riority", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(option.match(VxString(c.text)), c.length);
    }
    // Bytes after a NUL count like any other.
    const VxOption binary(0, VxString("a\0b", 3));
    EXPECT_EQ(binary.match(VxString("a\0b", 3)), 3);
    EXPECT_EQ(binary.match(VxString("a\0c", 3)), 0);
    EXPECT_EQ(VxOption().match(VxString("x")), 0);
}

TEST(VxOptionTest, CopyLeavesTheValue) {
    VxOption source(7, VxString("frames"));
    source.value(VxString("1-10"));
    source.exists(1);

    VxOption target(1, VxString("old"));
    target.value(VxString("kept"));
    // The target keeps the value it already had, while a newly built copy has none to keep and
    // starts empty.
    target = source;
    EXPECT_EQ(target.tag(), 7);
    EXPECT_EQ(str(target.name()), "frames");
    EXPECT_EQ(target.exists(), 1);
    EXPECT_EQ(str(target.value()), "kept");

    VxOption built(source);
    EXPECT_EQ(built.tag(), 7);
    EXPECT_EQ(str(built.name()), "frames");
    EXPECT_EQ(built.exists(), 1);
    EXPECT_EQ(str(built.value()), "");
}

TEST(VxOptionTest, RecordFormsCarryOnlyTheCount) {
    VxOption option(3, VxString("name"));
    option.value(VxString("v"));
    option.exists(1);
    EXPECT_TRUE(fieldRows(option).empty());
    EXPECT_EQ(packedBytes(option), RecordBytes().packed());
    EXPECT_EQ(option.type(), 53);
    EXPECT_EQ(str(option.typeXML()), "option");

    VxOptionList list;
    for (int i = 0; i < 3; ++i) {
        // Tags start at 1 and the other members are set too, so the zeros and empty texts checked
        // after decoding can't be mistaken for what went in.
        VxOption* o = new VxOption(i + 1, VxString("opt") + VxString(i));
        o->value(VxString("set"));
        o->exists(1);
        list.push(o);
    }
    EXPECT_EQ(list.type(), 54);
    EXPECT_EQ(str(list.typeXML()), "option_list");
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        VxOptionList back;
        ASSERT_EQ(xml ? readXML(back, xmlText(list)) : readPacked(back, packedBytes(list)), 0);
        ASSERT_EQ(back.length(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(back.get(i)->tag(), 0);
            EXPECT_EQ(str(back.get(i)->name()), "");
            EXPECT_EQ(str(back.get(i)->value()), "");
            EXPECT_EQ(back.get(i)->exists(), 0);
        }
    }

    // Decoding an option changes nothing of it.
    VxOption target = option;
    // The copy above did not bring the value along, so it is set again before decoding.
    target.value(VxString("v"));
    // Tags 1 and 2 belong to no field of an option; they are passed over and the read still
    // returns 0.
    ASSERT_EQ(readPacked(target, RecordBytes().text(1, "x").integer(2, 9).packed()), 0);
    EXPECT_EQ(target.tag(), 3);
    EXPECT_EQ(str(target.name()), "name");
    EXPECT_EQ(str(target.value()), "v");
}

}  // namespace
