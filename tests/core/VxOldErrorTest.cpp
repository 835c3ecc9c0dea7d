/*
 * Checks a record that carries one error text: its defaults, copying, its field table, its binary
 * and XML forms, and the fatal exit that prints the text. Each form is tested by packing one
 * record, copying the packed bytes out by their length and unpacking them into a fresh record. The
 * exit runs last, in child processes.
 */
#include "core/VxOldError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/FieldRows.h"
namespace {

// Built from the length, so bytes after an embedded zero are compared too.
std::string text(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

TEST(VxOldErrorTest, TextAndCopies) {
    VxOldError e;
    EXPECT_EQ(text(e.value()), "");
    EXPECT_EQ(e.type(), 52);
    EXPECT_EQ(text(e.typeXML()), "error");

    VxOldError a("disk full");
    VxOldError b(a);
    b.value("changed");
    EXPECT_EQ(text(a.value()), "disk full");
    b = a;
    EXPECT_EQ(text(b.value()), "disk full");
    // Assigning through an alias must keep the text; freeing the old text before copying would
    // lose it.
    VxOldError& self = b;
    b = self;
    EXPECT_EQ(text(b.value()), "disk full");
}

// Binary form: field 1, a string.
TEST(VxOldErrorTest, FieldTable) {
    VxOldError e;
    EXPECT_EQ(fieldRows(e), (std::vector<FieldRow>{{1, "value", VxPack::FieldString, 0}}));
    EXPECT_EQ(fieldTableFaults(e), "");
}

TEST(VxOldErrorTest, BinaryFormBytesAndRoundTrip) {
    VxOldError e("no");
    e.pack();
    // The length is given because the literal starts with a zero byte. It is 4 bytes of format
    // word, 2 of field id, 2 of value type, 4 of text length and 2 of text, 14 in all.
    const std::string expected("\x00\x00\x00\x01\x00\x01\x00\x03\x00\x00\x00\x02no", 14);
    EXPECT_EQ(std::string(e.packContents(), static_cast<size_t>(e.packSize())), expected);

    for (const std::string& t :
         {std::string("job failed: $ERROR"), std::string("a\0b", 3), std::string(5000, 'q')}) {
        VxOldError src(VxString(t.data(), static_cast<int>(t.size())));
        src.pack();
        std::string packed(src.packContents(), static_cast<size_t>(src.packSize()));
        VxOldError back;
        ASSERT_EQ(back.unpack(&packed[0], static_cast<int>(packed.size())), 0);
        EXPECT_EQ(text(back.value()), t);
    }
}

TEST(VxOldErrorTest, XmlFormAndRoundTrip) {
    VxOldError e("abc");
    e.packXML();
    EXPECT_EQ(std::string(e.packContents(), static_cast<size_t>(e.packSize())),
              "<version>1</version>\n<object type = 'error'>\n\t<value>abc</value>\n</object>");

    VxOldError src("render failed: <disk> & \"net\"");
    src.packXML();
    // A record is read from inside an enclosing element, as a document holds it.
    std::string xml =
        "<pack>\n" + std::string(src.packContents(), static_cast<size_t>(src.packSize())) + "\n</pack>";
    VxOldError back;
    ASSERT_EQ(back.unpackXML(&xml[0], static_cast<int>(xml.size())), 0);
    EXPECT_EQ(text(back.value()), "render failed: <disk> & \"net\"");
}

using VxOldErrorDeathTest = ::testing::Test;

TEST(VxOldErrorDeathTest, FatalErrorWithText) {
    char text[] = "cannot continue";
    // The child's whole error output must equal the line, and the parent goes on to the next case.
    EXPECT_EXIT(FATALERROR(text), ::testing::ExitedWithCode(1), ::testing::Eq("OldError: cannot continue\n"));
    EXPECT_EXIT(FATALERROR(VxString("by value")), ::testing::ExitedWithCode(1),
                ::testing::Eq("OldError: by value\n"));
    EXPECT_EXIT(FATALERROR(VxString()), ::testing::ExitedWithCode(1), ::testing::Eq("OldError: \n"));
}

}  // namespace
