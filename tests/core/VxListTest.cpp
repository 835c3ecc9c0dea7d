/*
 * Checks lists of strings and of records in their binary and XML forms. In binary a list is a
 * count in field 1 followed by its elements, each in a field 10. Reading takes no more elements
 * than the count and appends them to what the list holds, and a field of the wrong kind ends it
 * with one default element. Much of the input is built by hand with RecordBytes, so the reader is
 * tested on bytes the writer would not produce. The tests on memory use read global counters,
 * which they reset or sample just before decoding.
 */
#include "core/VxList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/VxLimits.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "tests/support/AllocationCount.h"
#include "tests/support/LargestArray.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordXML.h"
#include "tests/support/TestContainers.h"

namespace {

using Items = std::vector<std::pair<int, std::string>>;

// Copies the elements into plain pairs, so a whole list compares in one step. Each element is
// dereferenced, so the list must hold no null element.
Items items(const TestItemList& list) {
    Items out;
    for (int i = 0; i < list.length(); ++i)
        out.emplace_back(list.get(i)->id, str(list.get(i)->name));
    return out;
}

// The length is passed explicitly because the packed bytes contain zeros. The result starts with
// four bytes ahead of the first field, which the byte comparisons below skip.
std::string packed(VxPack& r) {
    r.pack();
    return std::string(r.packContents(), static_cast<size_t>(r.packSize()));
}

// The body of a TestItem as it is written: id in field 1, name in field 2.
RecordBytes item(int id, const char* name) { return RecordBytes().integer(1, id).text(2, name); }

// A record holding a list and an int after it, to show where the list's decode ends.
struct Holder : VxPack {
    TestItemList list;
    int after = 0;
    int type() override { return 2090; }
    void encode() override {
        store(1, list);
        store(2, after);
    }
    // A list decode that stopped short of its end or ran past it would leave field 2 unread, and
    // after would stay 0.
    void decode() override {
        switch (_field_id) {
        case 1: restore(1, list); break;
        case 2: restore(2, after); break;
        }
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

TEST(VxListTest, EmptyListIsTheCountAlone) {
    VxStringList list;
    std::string bytes = packed(list);
    EXPECT_EQ(hexBytes(bytes.data() + 4, static_cast<int>(bytes.size()) - 4), "00 01 00 01 00 00 00 00");

    VxStringList back;
    EXPECT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(back.length(), 0);
}

// After the count, each element is the field number 10 (00 0A), the type 3 for text (00 03), a
// four-byte length and the characters: "a" is 00 0A 00 03 00 00 00 01 61.
TEST(VxListTest, StringListBodyIsByteExact) {
    VxStringList list;
    list.pushOwned(new VxString("a"));
    list.pushOwned(new VxString("b"));
    std::string bytes = packed(list);
    EXPECT_EQ(hexBytes(bytes.data() + 4, static_cast<int>(bytes.size()) - 4),
              "00 01 00 01 00 00 00 02 00 0A 00 03 00 00 00 01 61 00 0A 00 03 00 00 00 01 62");

    VxStringList back;
    back.unpack(&bytes[0], static_cast<int>(bytes.size()));
    ASSERT_EQ(back.length(), 2);
    EXPECT_EQ(str(*back.get(0)), "a");
    EXPECT_EQ(str(*back.get(1)), "b");
}

TEST(VxListTest, RecordListWritesEachElementAsTaggedNestedRecord) {
    TestItemList list;
    list.pushOwned(new TestItem(7, "x"));
    list.pushOwned(new TestItem(-1, ""));
    // Set with a length, since a name given as a C string would end at the zero byte. The three
    // bytes must survive both writing and reading.
    list.get(1)->name = VxString("a\0b", 3);
    std::string bytes = packed(list);
    RecordBytes want;
    want.integer(1, 2).nested(10, TestItem::Code, item(7, "x"));
    want.nested(10, TestItem::Code, RecordBytes().integer(1, -1).text(2, std::string("a\0b", 3)));
    EXPECT_EQ(bytes, want.packed());

    TestItemList back;
    back.unpack(&bytes[0], static_cast<int>(bytes.size()));
    EXPECT_EQ(items(back), (Items{{7, "x"}, {-1, std::string("a\0b", 3)}}));
}

// Each row is the list's body inside a Holder, followed by the Holder's field 2; the
// list always ends inside its own bytes, so field 2 is read in every row.
TEST(VxListTest, DecodeRules) {
    // The list holds the elements of before when the decode starts, and want is its whole content
    // afterwards, those included.
    struct Row {
        const char* what;
        Items before;
        RecordBytes body;
        Items want;
    };
    // The count is an upper limit and the items present are the other. With a count of 3, one good
    // item and then a foreign field, the result is that item and one default element, and the good
    // item behind them is not read. The item cut short claims 100 bytes where none follow, which
    // also gives a default element.
    const std::vector<Row> rows = {
        {"count larger than the items",
         {},
         RecordBytes().integer(1, 3).nested(10, TestItem::Code, item(1, "a")),
         {{1, "a"}}},
        {"count smaller than the items: the rest is skipped",
         {},
         RecordBytes()
             .integer(1, 2)
             .nested(10, TestItem::Code, item(1, "a"))
             .nested(10, TestItem::Code, item(2, "b"))
             .nested(10, TestItem::Code, item(3, "c")),
         {{1, "a"}, {2, "b"}}},
        {"no count field: no element",
         {},
         RecordBytes().nested(10, TestItem::Code, item(1, "a")).nested(10, TestItem::Code, item(2, "b")),
         {}},
        {"zero count", {}, RecordBytes().integer(1, 0).nested(10, TestItem::Code, item(1, "a")), {}},
        {"negative count", {}, RecordBytes().integer(1, -5).nested(10, TestItem::Code, item(1, "a")), {}},
        {"another class ends the list with a default element",
         {},
         RecordBytes()
             .integer(1, 3)
             .nested(10, TestItem::Code, item(1, "a"))
             .nested(10, TestOther::Code, RecordBytes().integer(1, 9))
             .nested(10, TestItem::Code, item(3, "c")),
         {{1, "a"}, {0, ""}}},
        {"a counted field that is no item ends the list with a default element",
         {},
         RecordBytes()
             .integer(1, 3)
             .nested(10, TestItem::Code, item(1, "a"))
             .integer(7, 4)
             .nested(10, TestItem::Code, item(3, "c")),
         {{1, "a"}, {0, ""}}},
        {"decoding appends",
         {{5, "x"}},
         RecordBytes().integer(1, 1).nested(10, TestItem::Code, item(1, "a")),
         {{5, "x"}, {1, "a"}}},
        {"forged count reserves nothing",
         {},
         RecordBytes().integer(1, 0x7fffffff).nested(10, TestItem::Code, item(1, "a")),
         {{1, "a"}}},
        {"item cut short",
         {},
         RecordBytes()
             .integer(1, 2)
             .nested(10, TestItem::Code, item(1, "a"))
             .tag(10, 4)
             .i32(TestItem::Code)
             .i32(100),
         {{1, "a"}, {0, ""}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Holder h;
        for (const auto& e : row.before)
            h.list.pushOwned(new TestItem(e.first, e.second.c_str()));
        std::string bytes = RecordBytes().nested(1, TestItemList::Code, row.body).integer(2, 42).packed();
        // Malformed bodies still give 0: a bad element shortens the list but does not fail the
        // record around it.
        EXPECT_EQ(h.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
        EXPECT_EQ(items(h.list), row.want);
        EXPECT_EQ(h.after, 42);
    }
}

// A count of two thousand million with one item or none behind it: the slot array grows
// with the items actually read, never with the count.
TEST(VxListTest, ForgedCountAllocatesNothingLarge) {
    for (const RecordBytes& body :
         {RecordBytes().integer(1, 0x7fffffff),
          RecordBytes().integer(1, 0x7fffffff).nested(10, TestItem::Code, item(1, "a"))}) {
        std::string bytes = body.packed();
        TestItemList list;
        VxStringList strings;
        // Reset after the input and both lists are built, so the figure covers the two decodes
        // alone. Slots for the full count would take about 16 GiB with eight-byte pointers.
        g_largestArray = 0;
        EXPECT_EQ(list.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
        EXPECT_EQ(strings.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
        EXPECT_LE(list.length(), 1);
        EXPECT_LE(g_largestArray.load(), 1024u);
    }
}

// A body of many small fields that are no items: each would otherwise build a whole
// default element (a host, a job) from five bytes. The first ends the list.
TEST(VxListTest, FieldsThatAreNoItemsBuildOneElementAtMost) {
    RecordBytes body;
    body.integer(1, 100000);
    // Each field has the element's number, 10, but type 2, which is neither a nested record (4)
    // nor a text (3). A tag of four bytes and one byte of value make the five bytes. The count
    // equals the number of fields, so it cannot be what stops the reading.
    for (int i = 0; i < 100000; ++i)
        body.tag(10, 2).i8('x');
    std::string bytes = body.packed();
    for (int strings = 0; strings < 2; ++strings) {
        TestItemList items;
        VxStringList texts;
        // One branch is cast to the base so that both sides of the conditional have a common type.
        // The list not chosen stays empty, so the sum of the lengths below is that of the decoded
        // one.
        VxPack& list = strings ? static_cast<VxPack&>(texts) : items;
        // Sampled after the lists are built, so that their own construction is not charged to the
        // decode.
        const size_t before = g_allocations.load();
        EXPECT_EQ(list.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
        EXPECT_LE(g_allocations.load() - before, 2u);  // one element and its slot array
        EXPECT_EQ(items.length() + texts.length(), 1);
    }
}

// Two pushes give a written count of 1, matching the single item behind it; a count of 2 would
// announce an element that never comes.
TEST(VxListTest, NullElementIsNeitherCountedNorWritten) {
    VxStringList list;
    list.pushOwned(new VxString("a"));
    list.push(nullptr);
    std::string bytes = packed(list);
    EXPECT_EQ(hexBytes(bytes.data() + 4, static_cast<int>(bytes.size()) - 4),
              "00 01 00 01 00 00 00 01 00 0A 00 03 00 00 00 01 61");
}

// A list whose elements are lists: the input chooses how deep the decode would recurse.
struct NestList : VxList<NestList> {
    // Must equal the code given to nested() in the test below; with another code the decode would
    // end at the first level as a foreign class.
    int type() override { return 2091; }
    VxString typeXML() override { return VxString("nest"); }
};

TEST(VxListTest, DeepNestingIsCutOffNotFollowed) {
    RecordBytes body = RecordBytes().integer(1, 0);
    // Built from the inside out: the innermost list is empty, and each turn wraps the body in a
    // list of one, giving 2000 levels.
    for (int i = 0; i < 2000; ++i)
        body = RecordBytes().integer(1, 1).nested(10, 2091, body);
    std::string bytes = body.packed();
    NestList top;
    EXPECT_EQ(top.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    int depth = 0;
    // Each list here holds one element or none, so the walk stops at the first empty list and
    // never asks it for an element.
    for (NestList* l = &top; l->length() == 1; l = l->get(0))
        ++depth;
    // The list at the bound still appends its element, default-constructed and empty.
    EXPECT_EQ(depth, vxlimit::RecordNesting + 1);
}

TEST(VxListTest, XMLFormWritesOneItemPerElement) {
    VxStringList empty;
    EXPECT_EQ(xmlText(empty), "<version>1</version>\n<object type = 'string_list'>\n</object>");

    TestItemList list;
    list.pushOwned(new TestItem(1, "a"));
    list.pushOwned(new TestItem(2, "b"));
    const std::string text = xmlText(list);
    EXPECT_EQ(text,
              "<version>1</version>\n<object type = 'test_item_list'>\n"
              "\t<item>\n\t\t<object type = "
              "'test_item'>\n\t\t\t<id>1</id>\n\t\t\t<name>a</name>\n\t\t</object>\n\t</item>\n"
              "\t<item>\n\t\t<object type = "
              "'test_item'>\n\t\t\t<id>2</id>\n\t\t\t<name>b</name>\n\t\t</object>\n\t</item>\n"
              "</object>");
    // The element already present shows that reading XML appends, as the binary decode does.
    TestItemList back;
    back.pushOwned(new TestItem(0, "kept"));
    // The text has two elements side by side at its top, version and object, so one enclosing
    // element is put around them for reading.
    std::string doc = "<pack>\n" + text + "\n</pack>";
    ASSERT_EQ(back.unpackXML(&doc[0], static_cast<int>(doc.size())), 0);
    EXPECT_EQ(items(back), (Items{{0, "kept"}, {1, "a"}, {2, "b"}}));
}

TEST(VxListTest, XMLItemNames) {
    struct Row {
        const char* members;
        std::vector<std::string> want;
    };
    // Repeated names are numbered item, item1, item2, and reading stops at the first number
    // missing. In the second row item1 is absent, so item2 is not reached; in the third there is
    // no plain item to start from. Members of other names do not disturb the numbering.
    const std::vector<Row> rows = {
        {"<item>a</item><item>b</item><item>c</item>", {"a", "b", "c"}},
        {"<item>a</item><item2>c</item2>", {"a"}},
        {"<item1>a</item1>", {}},
        {"<item>a</item><other>x</other><item>b</item>", {"a", "b"}},
        {"", {}},
    };
    for (const Row& row : rows) {
        VxStringList list;
        ASSERT_EQ(unpackXML(list, row.members), 0);
        std::vector<std::string> got;
        for (int i = 0; i < list.length(); ++i)
            got.push_back(str(*list.get(i)));
        EXPECT_EQ(got, row.want) << row.members;
    }

    // Objects and texts are numbered apart: the object is "item" among the objects, while
    // its enclosing white space is "item1" among the texts. A name held only as a text
    // gives a record list a default element, and the reading goes on.
    TestItemList records;
    ASSERT_EQ(unpackXML(records, "<item>text</item><item><object><id>4</id></object></item>"), 0);
    // The element with id 4 comes first although it stands second in the text: the name "item"
    // finds the object, then "item1" finds only white space and gives the default.
    EXPECT_EQ(items(records), (Items{{4, ""}, {0, ""}}));
}

TEST(VxListTest, CopyAndAssignmentAreDeep) {
    TestItemList a;
    a.pushOwned(new TestItem(1, "a"));
    TestItemList b(a);
    TestItemList c;
    c.pushOwned(new TestItem(9, "z"));
    // The target already holds an element, which the assignment must replace and not append to.
    c = a;
    // Changed after both copies are made: had either shared its elements with the source, it would
    // now show the new name.
    a.get(0)->name = "changed";
    EXPECT_EQ(items(b), (Items{{1, "a"}}));
    EXPECT_EQ(items(c), (Items{{1, "a"}}));
    const TestItemList& self = c;  // named apart, so compilers let the self-assignment stand
    // An assignment that emptied its target before copying would lose the element here.
    c = self;
    EXPECT_EQ(items(c), (Items{{1, "a"}}));
}

}  // namespace
