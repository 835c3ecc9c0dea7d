/*
 * Exercises an ordered set of path translations held in two parts, a hash from key to value and a
 * list that keeps the key order. The tests fill maps through addToDirectMap(), then copy, assign
 * or serialize them and compare the outcome as pairs in key order. The binary and XML forms have
 * to carry both parts.
 */
#include "core/VxPathMap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/FieldRows.h"
#include "tests/support/RecordBytes.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string text(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

// The translations in key order, each with its value ("<none>" when the table lacks it).
Pairs contents(VxPathMap& m) {
    Pairs out;
    // Walks the key list and looks each key up in the table, so a table entry that no key names
    // stays invisible here; directmap().length() shows those.
    const VxStringList& keys = m.directmap_keys();
    for (int i = 0; i < keys.length(); ++i) {
        const VxString* to = m.directmap().get(*keys.get(i));
        out.emplace_back(text(*keys.get(i)), to ? text(*to) : "<none>");
    }
    return out;
}

VxPathMap twoPairs() {
    VxPathMap m;
    // The longer key goes in first, the reverse of sorted order, so a map that sorted its keys
    // would fail the comparisons.
    m.addToDirectMap("/mnt/proj", "P:/proj");
    m.addToDirectMap("/mnt", "M:");
    return m;
}

TEST(VxPathMapTest, KeyOrderIsFirstAddition) {
    VxPathMap m;
    EXPECT_TRUE(m.is_empty());
    EXPECT_FALSE(m.valid());
    EXPECT_EQ(m.addToDirectMap("/b", "B:"), 1);
    EXPECT_EQ(m.addToDirectMap("/a", "A:"), 1);
    EXPECT_EQ(m.addToDirectMap("/b", "B2:"), 1);  // replaced, keeps its place
    EXPECT_EQ(m.addToDirectMap("/c", "C:"), 1);
    EXPECT_EQ(contents(m), (Pairs{{"/b", "B2:"}, {"/a", "A:"}, {"/c", "C:"}}));
    EXPECT_EQ(m.directmap().length(), 3);
    EXPECT_TRUE(m.valid());
    EXPECT_EQ(m.type(), 154);
    EXPECT_EQ(text(m.typeXML()), "pathmap");
}

TEST(VxPathMapTest, CopyConstructionIsDeep) {
    VxPathMap source = twoPairs();
    VxPathMap copied(source);
    EXPECT_EQ(contents(copied), (Pairs{{"/mnt/proj", "P:/proj"}, {"/mnt", "M:"}}));
    // Equal contents could still be shared objects, so the addresses of a value and of a key are
    // compared too.
    EXPECT_NE(copied.directmap().get("/mnt"), source.directmap().get("/mnt"));
    EXPECT_NE(copied.directmap_keys().get(0), source.directmap_keys().get(0));

    copied.addToDirectMap("/home", "H:");
    copied.addToDirectMap("/mnt", "N:");
    EXPECT_EQ(contents(source), (Pairs{{"/mnt/proj", "P:/proj"}, {"/mnt", "M:"}}));
    EXPECT_EQ(contents(copied), (Pairs{{"/mnt/proj", "P:/proj"}, {"/mnt", "N:"}, {"/home", "H:"}}));
}

TEST(VxPathMapTest, AssignmentReplacesEverything) {
    VxPathMap source = twoPairs();
    VxPathMap target;
    target.addToDirectMap("/old", "O:");
    target = source;
    EXPECT_EQ(contents(target), (Pairs{{"/mnt/proj", "P:/proj"}, {"/mnt", "M:"}}));
    // contents() follows the new key list only, so the table is asked directly whether the old
    // entry is gone.
    EXPECT_EQ(target.directmap().get("/old"), nullptr);
    target.addToDirectMap("/x", "X:");
    EXPECT_EQ(source.directmap().length(), 2);

    VxPathMap& self = target;
    // Self-assignment must keep all three pairs; an operator that cleared the target before
    // reading the source would lose them.
    target = self;
    EXPECT_EQ(contents(target), (Pairs{{"/mnt/proj", "P:/proj"}, {"/mnt", "M:"}, {"/x", "X:"}}));

    VxPathMap viaCopy;
    viaCopy.copy(source);
    EXPECT_EQ(contents(viaCopy), contents(source));
}

// Peers read the map by its field ids and nested codes: field 1 the table (string hash,
// 56), field 2 the key order (string list, 55).
TEST(VxPathMapTest, FieldTable) {
    VxPathMap map;
    const std::vector<FieldRow> format = {
        {1, "direct_map", VxPack::FieldPack, 56},
        {2, "direct_list", VxPack::FieldPack, 55},
    };
    EXPECT_EQ(fieldRows(map), format);
    EXPECT_EQ(fieldTableFaults(map), "");
}

TEST(VxPathMapTest, BinaryFormBytes) {
    VxPathMap m;
    m.addToDirectMap("/a", "A:");
    m.pack();
    // The key "/a" is written twice, as field 10 in both records, while its value appears only in
    // the table's field 30.
    const std::string want = RecordBytes()
                                 .nested(1, 56, RecordBytes().integer(1, 1).text(10, "/a").text(30, "A:"))
                                 .nested(2, 55, RecordBytes().integer(1, 1).text(10, "/a"))
                                 .packed();
    EXPECT_EQ(std::string(m.packContents(), static_cast<size_t>(m.packSize())), want);
}

TEST(VxPathMapTest, BinaryRoundTrip) {
    VxPathMap source = twoPairs();
    source.addToDirectMap("/with blank", "W: x");
    source.pack();
    // The contents are read after pack() and by packSize(), since a zero byte in binary data would
    // end a C string early.
    std::string bytes(source.packContents(), static_cast<size_t>(source.packSize()));

    VxPathMap back;
    ASSERT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(contents(back), contents(source));
    EXPECT_EQ(back.directmap().length(), 3);
}

TEST(VxPathMapTest, XmlRoundTrip) {
    VxPathMap source = twoPairs();
    // "&", "<" and ">" are XML markup, so these texts come back intact only if writer and reader
    // agree on escaping.
    source.addToDirectMap("/a&b", "<A>");
    source.packXML();
    // A record is read from inside an enclosing element, as a document holds it.
    std::string xml =
        "<pack>\n" + std::string(source.packContents(), static_cast<size_t>(source.packSize())) + "\n</pack>";
    EXPECT_LT(xml.find("<direct_map>"), xml.find("<direct_list>"));

    VxPathMap back;
    ASSERT_EQ(back.unpackXML(&xml[0], static_cast<int>(xml.size())), 0);
    EXPECT_EQ(contents(back), contents(source));
}

}  // namespace
