/*
 * Checks reservations, which are written as texts such as host.processors=2+8: a class word, a
 * name, a count, a greediness sign and a maximum. The tests build up from the class words and the
 * split of the name to parsing and printing one reservation, then to the list and the hash that
 * read comma-separated texts. Parser and printer are tied together, since what the printer writes
 * has to parse into something that prints the same. The record test then requires the packed and
 * XML forms to keep the sign and the maximum as well.
 */
#include "job/VxReservation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/VxReservationHash.h"
#include "job/VxReservationList.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/TextRoundTrip.h"

namespace {

TEST(VxReservationTest, ClassTable) {
    const struct {
        int cls;
        const char* word;
        bool host, global;
    } rows[] = {
        {0, "unknown", false, false},     {1, "unlimited", false, false},  {2, "host", true, false},
        {3, "global", false, true},       {4, "scoped", true, true},       {5, "license", false, true},
        {6, "scopedlicense", true, true}, {7, "global_host", false, true}, {8, "license_host", false, true},
    };
    // Words and codes are checked in both directions. The two flags are independent of each other:
    // scoped is both host and global, unlimited is neither, and license_host counts as global but
    // not as host.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_STREQ(VxResourceClass::word(row.cls), row.word);
        EXPECT_EQ(VxResourceClass::code(VxString(row.word)), row.cls);
        VxReservation r(row.cls, VxString("x"), 1);
        EXPECT_EQ(r.ishost(), row.host);
        EXPECT_EQ(r.isglobal(), row.global);
        EXPECT_EQ(str(r.clsstring()), row.word);
    }
    for (int cls : {-1, 9, 1000})
        EXPECT_STREQ(VxResourceClass::word(cls), "unknown");
    // The word has to match exactly, including case and trailing blanks. A miss gives 0, the same
    // code that the word unknown has.
    for (const char* word : {"Host", "HOST", "", "hosts", "host "})
        EXPECT_EQ(VxResourceClass::code(VxString(word)), 0) << word;
}

TEST(VxReservationTest, FullNameSplitsAtTheFirstPeriod) {
    const struct {
        const char* text;
        int cls;
        const char* name;
        const char* resname;
    } rows[] = {
        {"host.processors", 2, "processors", "host.processors"},
        {"global.a.b", 3, "a.b", "global.a.b"},
        {"host", 2, "", "host."},
        {"bogus.x", 0, "x", "unknown.x"},
        {".x", 0, "x", "unknown.x"},
        {"", 0, "", "unknown."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // The object starts as class 5 with the name "old", so a part that resname left untouched
        // would show up. The text "host" has no period, and its name becomes empty instead of
        // staying "old".
        VxReservation r(5, VxString("old"), 1);
        r.resname(VxString(row.text));
        EXPECT_EQ(r.cls(), row.cls);
        EXPECT_EQ(str(r.name()), row.name);
        EXPECT_EQ(str(r.resname()), row.resname);
    }
}

TEST(VxReservationTest, ParseAndPrint) {
    const struct {
        const char* text;
        int cls;
        const char* name;
        // Greediness holds the sign as a negative number: -1 for +, -2 for * and -3 for -, with 0
        // for no sign. A maximum of 0 means there is none, and it is not printed.
        int count, greediness, maximum;
        const char* printed;
    } rows[] = {
        {"host.processors=2", 2, "processors", 2, 0, 0, "host.processors=2"},
        {"host.processors=2+8", 2, "processors", 2, -1, 8, "host.processors=2+8"},
        {"host.processors=all", 2, "processors", 1, -2, 0, "host.processors=1*"},
        {"host.processors=2-", 2, "processors", 2, -3, 0, "host.processors=2-"},
        {"host.processors=3*", 2, "processors", 3, -2, 0, "host.processors=3*"},
        // A maximum without a sign prints after a "?", so that it reads back.
        {"host.processors=2?5", 2, "processors", 2, 0, 5, "host.processors=2?5"},
        {"host.processors = 4 + 0", 2, "processors", 4, -1, 0, "host.processors=4+"},
        {"host.processors=2+-3", 2, "processors", 2, -1, 0, "host.processors=2+"},
        {"global.tokens=3+", 3, "tokens", 3, 0, 0, "global.tokens=3"},
        {"global.tokens=all", 3, "tokens", 0, 0, 0, "global.tokens=0"},
        {"license_host.nuke=2+9", 8, "nuke", 2, 0, 0, "license_host.nuke=2"},
        {"unlimited.seats", 1, "seats", 1, 0, 0, "unlimited.seats"},
        {"unlimited.seats=4", 1, "seats", 1, 0, 0, "unlimited.seats"},
        {"host.processors", 2, "processors", 1, 0, 0, "host.processors=1"},
        {"host.processors=", 2, "processors", 1, 0, 0, "host.processors=1"},
        {"x=3", 0, "", 1, 0, 0, "unknown.=unknown"},
        {"host.processors=lots", 2, "processors", 0, 0, 0, "host.processors=0"},
        {"host.processors=99999999999+99999999999", 2, "processors", 2147483647, -1, 2147483647,
         "host.processors=2147483647+2147483647"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // The class decides how much of the amount is read. For host, "all" means a count of 1
        // with *, but for global it reads as 0, and global.tokens=3+ loses its plus. An unlimited
        // reservation keeps count 1 even after "=4". Numbers too large for an int are held at
        // 2147483647, and the negative maximum in 2+-3 becomes 0.
        VxReservation r{VxString(row.text)};
        EXPECT_EQ(r.cls(), row.cls);
        EXPECT_EQ(str(r.name()), row.name);
        EXPECT_EQ(r.count(), row.count);
        EXPECT_EQ(r.greediness(), row.greediness);
        EXPECT_EQ(r.maximum(), row.maximum);
        EXPECT_EQ(str(r.fullname()), row.printed);
        // What is printed reads back as what was printed.
        VxReservation back{r.fullname()};
        EXPECT_EQ(str(back.fullname()), row.printed);
    }
}

TEST(VxReservationTest, PrintingSetFields) {
    VxReservation global(3, VxString("tokens"), 3);
    // The sign set by hand is printed for a global reservation, although parsing does not read one
    // for that class.
    global.greediness(VxReservation::Greedy);
    EXPECT_EQ(str(global.fullname()), "global.tokens=3+");
    global.maximum(7);
    EXPECT_EQ(str(global.fullname()), "global.tokens=3+7");
    global.greediness(5);  // no sign of its own
    EXPECT_EQ(str(global.fullname()), "global.tokens=3?7");

    VxReservation unknown(0, VxString("x"), 4);
    EXPECT_EQ(str(unknown.fullname()), "unknown.x=unknown");
    // Class 9 lies outside the class table and prints just as class 0 does, without its count.
    EXPECT_EQ(str(VxReservation(9, VxString("x"), 4).fullname()), "unknown.x=unknown");
    EXPECT_EQ(str(VxReservation(1, VxString("seats"), 4).fullname()), "unlimited.seats");
}

// Assigning fullname works on the fields the object already has, so parts the text leaves out
// survive. The constructor differs: a text without an amount gives it count 1, no sign and no
// maximum.
TEST(VxReservationTest, ParsingKeepsWhatTheTextDoesNotSay) {
    VxReservation r(2, VxString("processors"), 6);
    r.maximum(9);
    r.greediness(VxReservation::Greedy);
    r.fullname(VxString(""));  // no tokens: nothing changes
    EXPECT_EQ(str(r.fullname()), "host.processors=6+9");
    r.fullname(VxString("host.memory"));  // the name only
    EXPECT_EQ(str(r.fullname()), "host.memory=6+9");
    r.fullname(VxString("host.memory=2"));  // an amount clears sign and maximum
    EXPECT_EQ(str(r.fullname()), "host.memory=2");

    VxReservation g(3, VxString("t"), 6);
    g.maximum(4);
    g.fullname(VxString("global.t=2"));  // other classes read the count alone
    EXPECT_EQ(g.maximum(), 4);
    EXPECT_EQ(g.count(), 2);
}

std::vector<std::string> texts(const VxBaseList<VxReservation>& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(str(list.get(i)->fullname()));
    return out;
}

TEST(VxReservationTest, ListRevertKeepsTextOrder) {
    VxReservationList list;
    // This entry must be gone after the second revert, which replaces the contents instead of
    // adding to them.
    list.revert(VxString("old.x=1"));
    // Seven pieces give seven entries. Blanks around a piece are dropped, the repeated
    // host.processors stays, and the empty piece between two commas becomes an unknown entry
    // without a name. In 'q.x=1' the quotes keep the equals sign from splitting the text, so q is
    // read as the class word and x=1 as the name.
    list.revert(
        VxString(" host.processors=2?5 , global.tokens=3,host.processors=1,unlimited.a,'q.x=1',,bogus.b=1"));
    // A quoted piece is one token: the whole text is the full name.
    EXPECT_EQ(texts(list), (std::vector<std::string>{
                               "host.processors=2?5", "global.tokens=3", "host.processors=1", "unlimited.a",
                               "unknown.x=1=unknown", "unknown.=unknown", "unknown.b=unknown"}));
    EXPECT_EQ(str(list.convert()),
              "host.processors=2?5,global.tokens=3,host.processors=1,unlimited.a,unknown.x=1=unknown,unknown."
              "=unknown,"
              "unknown.b=unknown");
    // An empty text gives no entries at all, unlike an empty piece within a longer text.
    list.revert(VxString(""));
    EXPECT_EQ(list.length(), 0);
    EXPECT_EQ(str(list.convert()), "");
}

TEST(VxReservationTest, HashRevertKeepsTheLastPieceOfAKey) {
    VxReservationHash hash;
    hash.revert(VxString("stale.x=1"));
    // Four pieces leave three entries, because the key is the class and the name without the
    // amount: host.processors=4+8 takes the place of host.processors=2.
    hash.revert(VxString("host.processors=2,global.tokens=3,host.processors=4+8,host.memory=512"));
    ASSERT_EQ(hash.length(), 3);
    EXPECT_EQ(hash.get(VxString("stale.x")), nullptr);
    const VxReservation* p = hash.get(VxString("host.processors"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count(), 4);
    EXPECT_EQ(p->maximum(), 8);

    // convert lists the slot order, as values() does.
    VxBaseList<VxReservation> lent;
    hash.values(lent);
    std::string expected;
    for (int i = 0; i < lent.length(); ++i)
        expected += (i ? "," : "") + str(lent.get(i)->fullname());
    // The hash still uses these entries in convert below, so the borrowing list lets go of them
    // before it goes out of scope.
    lent.release();
    EXPECT_EQ(str(hash.convert()), expected);
    // The slot order is not fixed here, but the length is the same in any order: 19 + 15 + 15
    // characters and two commas make 51.
    EXPECT_EQ(expected.size(), std::string("host.processors=4+8,global.tokens=3,host.memory=512").size());

    hash.revert(VxString(""));
    EXPECT_EQ(hash.length(), 0);
    EXPECT_EQ(str(hash.convert()), "");
}

TEST(VxReservationTest, CopiesAreIndependent) {
    VxReservation a{VxString("host.processors=2+8")};
    VxReservation b(a);
    // Changing a after the copy shows that b holds its own name and maximum.
    a.name(VxString("memory"));
    a.maximum(1);
    EXPECT_EQ(str(b.fullname()), "host.processors=2+8");
    VxReservation c;
    c = b;
    EXPECT_EQ(str(c.fullname()), "host.processors=2+8");
    EXPECT_EQ(c.type(), 27);
    EXPECT_EQ(str(c.typeXML()), "reservation");
    VxReservationHash h;
    EXPECT_EQ(h.type(), 68);
    VxReservationList l;
    EXPECT_EQ(l.type(), 28);
}

TEST(VxReservationTest, RecordFormsKeepTheMaximum) {
    VxReservation r{VxString("host.processors=2+8")};
    // Field 2 is the count and field 3 the class, both 2 in this example; the XML names below give
    // the same order. The + sign travels as -1 in field 7.
    EXPECT_EQ(packedBytes(r), RecordBytes()
                                  .text(1, "processors")
                                  .integer(2, 2)
                                  .integer(3, 2)
                                  .integer(4, 8)
                                  .integer(7, -1)
                                  .packed());
    EXPECT_EQ(xmlElementNames(r),
              (std::vector<std::string>{"name", "count", "cls", "maximum", "greediness"}));

    std::string bytes = packedBytes(r);
    VxReservation back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    EXPECT_EQ(str(back.fullname()), "host.processors=2+8");
    std::string xml = xmlText(r);
    VxReservation fromXml;
    ASSERT_EQ(readXML(fromXml, xml), 0);
    EXPECT_EQ(str(fromXml.fullname()), "host.processors=2+8");

    EXPECT_EQ(textThrough<VxReservationList>("host.processors=2?5,global.tokens=3", false),
              "host.processors=2?5,global.tokens=3");
    // With a single piece, the slot order of the hash cannot affect the expected text.
    EXPECT_EQ(textThrough<VxReservationHash>("host.processors=2?5", true), "host.processors=2?5");
}

}  // namespace
