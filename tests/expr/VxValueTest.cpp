/*
 * Checks how a line of text becomes a value object of the right kind, and what survives when a
 * value is copied, streamed or stored. parsevalue() picks the kind from the first word and passes
 * the rest on as parameters, which compose() reads back. Records are narrower: they carry the
 * value text but neither the kind nor its parameters.
 */
#include "expr/VxValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "core/VxStringHash.h"
#include "expr/VxWatchDog.h"
#include "tests/support/FieldRows.h"

namespace {

std::string str(const VxString& s) { return std::string(s.value(), s.length()); }

TEST(VxValueTest, ParsevalueMakesTheNamedKind) {
    struct Row {
        const char* text;
        const char* cls;      // nullptr: no value
        const char* compose;  // the parameters as read back
    };
    // The kind must match as a whole word and in case, so "Watchdog" and "values" give no object.
    // The largest watchdog figure is 35791394 minutes because 60 times that is 2147483640, which
    // still fits an int, while one minute more would not.
    const Row rows[] = {
        {"value", "value", ""},
        {"value abc", "value", "abc"},
        {"value a b", "value", "a"},  // only the first token counts
        {"value 'two words'", "value", "two words"},
        {"value {line 1\nline 2}", "value", "line 1\nline 2"},
        {" \t\r\nvalue\tx", "value", "x"},
        {"watchdog 45", "watchdog", "45"},
        {"watchdog", "watchdog", "30"},
        {"watchdog 0", "watchdog", "1"},
        {"watchdog -3", "watchdog", "1"},
        {"watchdog ten", "watchdog", "30"},
        {"watchdog 99999999", "watchdog", "35791394"},  // held at the largest int of seconds
        {"screensaver 10", "screensaver", "10"},
        {"screensaver", "screensaver", "2"},
        {"screensaver 99999999", "screensaver", "99999999"},
        {"loadmonitor busy|idle|300", "loadmonitor", ""},
        {"weekcalendar", "weekcalendar", nullptr},
        {"Watchdog 45", nullptr, nullptr},
        {"values x", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"   ", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The caller owns the object that parsevalue() returns, so it is held in a unique_ptr.
        std::unique_ptr<VxValue> v(parsevalue(VxString(row.text)));
        if (row.cls == nullptr) {
            EXPECT_EQ(nullptr, v);
            continue;
        }
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(row.cls, str(v->cls()));
        // A null compose column skips this check; it does not mean that compose() returns nothing.
        if (row.compose != nullptr) {
            EXPECT_EQ(row.compose, str(v->compose()));
        }
        // The type code and XML name are the same for every kind, so only cls() tells the kinds
        // apart.
        EXPECT_EQ(200, v->type());
        EXPECT_EQ("value", str(v->typeXML()));
    }
}

TEST(VxValueTest, PlainValueText) {
    VxValue v(VxString("abc"));
    EXPECT_EQ("abc", str(v.value()));
    VxStringHash state;
    // A plain value takes nothing from the state, so a refresh leaves its text alone.
    v.refresh(state);
    EXPECT_EQ("abc", str(v.value()));
    v.parse(VxString("def"));
    EXPECT_EQ("def", str(v.compose()));
    v = VxString("ghi");
    VxValue copied(v);
    EXPECT_EQ("ghi", str(copied.value()));
    VxValue assigned;
    assigned = copied;
    // Copying a value onto itself must not lose its text.
    assigned.copy(assigned);
    EXPECT_EQ("ghi", str(assigned.value()));
    std::ostringstream out;
    out << assigned;
    EXPECT_EQ("ghi", out.str());
}

// Every kind carries only its value text in a record, under the one code.
TEST(VxValueTest, FieldTable) {
    VxValue v;
    EXPECT_EQ(fieldRows(v), (std::vector<FieldRow>{{1, "value", VxPack::FieldString, 0}}));
    EXPECT_EQ(fieldTableFaults(v), "");
}

TEST(VxValueTest, RecordHoldsTheValueTextOnly) {
    VxWatchDog dog;
    dog.parse(VxString("45"));
    dog.value(VxString("ab"));
    dog.pack();
    // The record opens with the four-byte format word, and the text follows its length, 2, stored
    // in four bytes with the high byte first. The 45 set by parse() appears nowhere.
    const unsigned char expected[] = {0, 0, 0, 1, 0, 1, 0, 3, 0, 0, 0, 2, 'a', 'b'};
    ASSERT_EQ(static_cast<int>(sizeof expected), dog.packSize());
    EXPECT_EQ(0, std::memcmp(expected, dog.packContents(), sizeof expected));

    // A plain value can read what a watchdog wrote, since both use the same record layout.
    VxValue back;
    std::string bytes(reinterpret_cast<const char*>(expected), sizeof expected);
    EXPECT_EQ(0, back.unpack(&bytes[0], static_cast<int>(bytes.size())));
    EXPECT_EQ("ab", str(back.value()));

    // The "<" must be escaped on the way out and restored on the way in, or it would be taken for
    // the start of a tag.
    dog.value(VxString("a<b"));
    dog.packXML();
    const std::string xml(dog.packContents(), dog.packSize());
    EXPECT_NE(std::string::npos, xml.find("<object type = 'value'>")) << xml;
    EXPECT_NE(std::string::npos, xml.find("<value>a&lt;b</value>")) << xml;
    VxValue fromXml;
    std::string text = "<pack>\n" + xml + "\n</pack>";  // as a document holds it
    EXPECT_EQ(0, fromXml.unpackXML(&text[0], static_cast<int>(text.size())));
    EXPECT_EQ("a<b", str(fromXml.value()));
}

}  // namespace
