/*
 * Checks filters and the fields they hold: how a leading sign is split from a text, what the
 * constructors set, how copying treats the field list, and how both types are written and read. A
 * filter and its fields have separate signs with different defaults, and several tests exist to
 * keep the two apart. The record tests compare exact bytes first, then send a list of filters
 * through the binary and XML forms.
 */
#include "job/VxFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"

namespace {

TEST(VxFieldTest, TextGivesSignAndValue) {
    struct Row {
        const char* text;
        char before;  // the sign held before the text is read
        char sign;
        const char* value;
    };
    // One leading character out of = > < ~ % * becomes the sign and is taken off the value; ==
    // therefore gives sign = and value =. Text that starts otherwise, even with a space, is kept
    // whole and the sign already held stays, so 12 read after > leaves the sign at >.
    const Row rows[] = {
        {"=", 0, '=', ""},          {">12", 0, '>', "12"}, {"<3", 0, '<', "3"}, {"~ab", 0, '~', "ab"},
        {"%x", 0, '%', "x"},        {"*", 0, '*', ""},     {"12", 0, 0, "12"},  {"12", '>', '>', "12"},
        {" >12", '<', '<', " >12"}, {"", '>', '>', ""},    {"!x", 0, 0, "!x"},  {"==", 0, '=', "="},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        VxField f;
        // The sign has to be set first, because setting the value may replace it.
        f.sign(r.before);
        f.value(VxString(r.text));
        EXPECT_EQ(f.sign(), r.sign);
        EXPECT_EQ(str(f.value()), r.value);
    }
    const VxField built(VxString(">5"));
    EXPECT_EQ(built.sign(), '>');
    EXPECT_EQ(str(built.value()), "5");
    EXPECT_EQ(VxField(VxString("5")).sign(), 0);
}

TEST(VxFieldTest, RecordForms) {
    VxField f(VxString("<7"));
    // The sign follows the text as one byte under field 2. The XML form calls the value name.
    EXPECT_EQ(packedBytes(f), RecordBytes().text(1, "7").tag(2, 2).i8('<').packed());
    EXPECT_EQ(xmlElementNames(f), (std::vector<std::string>{"name", "sign"}));

    // A field decoded without a sign keeps sign 0; XML carries the sign byte too.
    VxField noSign;
    EXPECT_EQ(readPacked(noSign, RecordBytes().text(1, "v").packed()), 0);
    EXPECT_EQ(noSign.sign(), 0);
    EXPECT_EQ(str(noSign.value()), "v");
    f.packXML();
    VxField back;
    EXPECT_EQ(readXML(back, std::string(f.packContents(), static_cast<size_t>(f.packSize()))), 0);
    EXPECT_EQ(back.sign(), '<');
    EXPECT_EQ(str(back.value()), "7");
}

TEST(VxFilterTest, Constructors) {
    const VxFilter plain;
    EXPECT_EQ(plain.sign(), '=');
    EXPECT_EQ(plain.neg(), 0);
    EXPECT_EQ(plain.fields().length(), 0);

    const VxFilter named(VxString("user"));
    EXPECT_EQ(str(named.name()), "user");
    EXPECT_EQ(named.sign(), '=');

    // A minus is not a sign character, so -100 stays whole and the field's sign is 0, unlike the
    // filter's default of =.
    const VxFilter valued(VxString("pos"), VxString("-100"));
    EXPECT_EQ(valued.sign(), '=');
    EXPECT_EQ(valued.neg(), 0);
    ASSERT_EQ(valued.fields().length(), 1);
    EXPECT_EQ(str(valued.fields().get(0)->value()), "-100");
    EXPECT_EQ(valued.fields().get(0)->sign(), 0);

    // The value's own leading sign is the field's, not the filter's.
    const VxFilter signed_(VxString("priority"), '>', VxString("<5"));
    EXPECT_EQ(signed_.sign(), '>');
    ASSERT_EQ(signed_.fields().length(), 1);
    EXPECT_EQ(signed_.fields().get(0)->sign(), '<');
    EXPECT_EQ(str(signed_.fields().get(0)->value()), "5");
}

TEST(VxFilterTest, CopyReplacesFieldsAndSharesNone) {
    VxFilter source(VxString("name"), '~', VxString("a"));
    source.neg(1);
    source.fields().push(new VxField(VxString("b")));
    VxFilter target(VxString("old"), VxString("x"));
    // The target also holds two fields, so appending would give four, and a leftover would show as
    // x or y.
    target.fields().push(new VxField(VxString("y")));
    target = source;
    EXPECT_EQ(str(target.name()), "name");
    EXPECT_EQ(target.neg(), 1);
    EXPECT_EQ(target.sign(), '~');
    ASSERT_EQ(target.fields().length(), 2);
    EXPECT_EQ(str(target.fields().get(0)->value()), "a");
    EXPECT_EQ(str(target.fields().get(1)->value()), "b");
    EXPECT_NE(target.fields().get(0), source.fields().get(0));
    const VxFilter copied(source);
    EXPECT_EQ(copied.fields().length(), 2);
    EXPECT_NE(copied.fields().get(1), source.fields().get(1));
}

TEST(VxFilterTest, RecordForms) {
    VxFilter f(VxString("len"), VxString("10"));
    f.neg(1);
    // The field list is nested under field 4: its integer 1 holds the count, here 1, and the
    // element follows under field 10. The element's sign byte is written even though it is 0.
    EXPECT_EQ(packedBytes(f), RecordBytes()
                                  .text(1, "len")
                                  .tag(3, 6)
                                  .i8(1)
                                  .nested(4, 23,
                                          RecordBytes().integer(1, 1).nested(
                                              10, 22, RecordBytes().text(1, "10").tag(2, 2).i8(0)))
                                  .tag(5, 2)
                                  .i8('=')
                                  .packed());
    EXPECT_EQ(xmlElementNames(f), (std::vector<std::string>{"name", "neg", "fields", "sign"}));

    // Decoded without field 5, a filter keeps the sign of its constructor.
    VxFilter noSign;
    EXPECT_EQ(readPacked(noSign, RecordBytes().text(1, "n").packed()), 0);
    EXPECT_EQ(noSign.sign(), '=');

    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        VxFilterList list;
        list.push(new VxFilter(f));
        // This sign differs from the constructor's =, so a sign lost in either form would show.
        list.push(new VxFilter(VxString("pos"), '<', VxString("5")));
        VxFilterList back;
        if (xml) {
            list.packXML();
            ASSERT_EQ(readXML(back, std::string(list.packContents(), static_cast<size_t>(list.packSize()))),
                      0);
        } else {
            ASSERT_EQ(readPacked(back, packedBytes(list)), 0);
        }
        ASSERT_EQ(back.length(), 2);
        EXPECT_EQ(str(back.get(0)->name()), "len");
        EXPECT_EQ(back.get(0)->neg(), 1);
        ASSERT_EQ(back.get(0)->fields().length(), 1);
        EXPECT_EQ(str(back.get(0)->fields().get(0)->value()), "10");
        EXPECT_EQ(back.get(1)->sign(), '<');
        EXPECT_EQ(str(back.get(1)->fields().get(0)->value()), "5");
    }
}

}  // namespace
