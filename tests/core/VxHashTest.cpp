/*
 * Checks how hashes keyed by text turn into bytes and XML and come back, with strings, integers
 * and records as elements. The tests fill a hash with set or build a record by hand with
 * RecordBytes, run it through pack, unpack or the XML calls, and compare the outcome by way of
 * pairs, entries and body. Several feed counts, field numbers or element types that do not fit, to
 * pin down what a decoder keeps of such a record. The last test seeds rand() before each decode,
 * because growth depends on it.
 */
#include "core/VxHash.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/VxDataHash.h"
#include "core/VxStringHash.h"
#include "tests/support/LargestArray.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordXML.h"
#include "tests/support/TestContainers.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The entries in listing order.
Pairs pairs(const VxHash<VxString>& h) {
    // A null element is listed as "<null>", so it cannot pass for an element with empty text.
    Pairs out;
    h.forEach([&out](VxString* k, VxString* v) { out.emplace_back(str(*k), v ? str(*v) : "<null>"); });
    return out;
}

// Sorted by key, so a comparison does not depend on the slots the entries happen to sit in. Tests
// of the order itself use pairs instead.
std::map<std::string, std::string> entries(const VxHash<VxString>& h) {
    Pairs p = pairs(h);
    return std::map<std::string, std::string>(p.begin(), p.end());
}

std::map<std::string, int> entries(const VxDataHash<int>& h) {
    std::map<std::string, int> out;
    h.forEach([&out](VxString* k, int v) { out[str(*k)] = v; });
    return out;
}

// Packs afresh and gives the bytes as hex from the fifth on; the expected texts leave the first
// four out.
std::string body(VxPack& r) {
    r.pack();
    return hexBytes(r.packContents() + 4, r.packSize() - 4);
}

// Returns what unpack returns, 0 for a record it accepts. The buffer is gone by then, so the tests
// read what the hash itself holds.
int unpackBody(VxPack& r, const RecordBytes& b) {
    std::string bytes = b.packed();
    return r.unpack(&bytes[0], static_cast<int>(bytes.size()));
}

TEST(VxHashTest, EmptyHashIsTheCountAlone) {
    TestStringHash h;
    EXPECT_EQ(body(h), "00 01 00 01 00 00 00 00");
    EXPECT_EQ(xmlText(h), "<version>1</version>\n<object type = 'string_hash'>\n</object>");
    TestIntHash i;
    // An element's type shows only in its own field, so without entries the integer hash packs to
    // the same bytes as the string hash.
    EXPECT_EQ(body(i), "00 01 00 01 00 00 00 00");

    TestStringHash back;
    EXPECT_EQ(unpackBody(back, RecordBytes().integer(1, 0)), 0);
    EXPECT_EQ(back.length(), 0);
}

// The bytes read as field 1, an integer, with the count 1; then field 10 (00 0A), a text of length
// 1, the key 61 or "a"; then field 30 (00 1E), again a text of length 1, the element 62 or "b".
TEST(VxHashTest, OneEntryBodyIsByteExact) {
    TestStringHash h;
    // set takes the element first and the key second, the reverse of their order in the record.
    h.set(new VxString("b"), VxString("a"));
    EXPECT_EQ(body(h), "00 01 00 01 00 00 00 01 00 0A 00 03 00 00 00 01 61 00 1E 00 03 00 00 00 01 62");

    TestStringHash back;
    EXPECT_EQ(unpackBody(back, RecordBytes().integer(1, 1).text(10, "a").text(30, "b")), 0);
    EXPECT_EQ(pairs(back), (Pairs{{"a", "b"}}));
}

// Entries go out in slot order, in both forms: a (slot 12), ba (16, behind a), ab (1).
TEST(VxHashTest, EntriesAreWrittenInSlotOrder) {
    // The keys go in as a, ba, ab and are expected out as ab, a, ba, so insertion order cannot
    // pass for slot order. The "!" tells an element from its key should the two be swapped.
    TestStringHash h;
    for (const char* k : {"a", "ba", "ab"})
        h.set(new VxString((std::string(k) + "!").c_str()), VxString(k));
    const RecordBytes want = RecordBytes()
                                 .integer(1, 3)
                                 .text(10, "ab")
                                 .text(30, "ab!")
                                 .text(10, "a")
                                 .text(30, "a!")
                                 .text(10, "ba")
                                 .text(30, "ba!");
    EXPECT_EQ(body(h), hexBytes(want.b.data(), static_cast<int>(want.b.size())));
    EXPECT_EQ(xmlText(h),
              "<version>1</version>\n<object type = 'string_hash'>\n"
              "\t<key>ab</key>\n\t<element>ab!</element>\n"
              "\t<key>a</key>\n\t<element>a!</element>\n"
              "\t<key>ba</key>\n\t<element>ba!</element>\n"
              "</object>");

    TestStringHash back;
    // xmlText gives two elements side by side, version and object; the wrapper puts them under one
    // parent for the parser.
    std::string doc = "<x>" + xmlText(h) + "</x>";
    ASSERT_EQ(back.unpackXML(&doc[0], static_cast<int>(doc.size())), 0);
    EXPECT_EQ(pairs(back), (Pairs{{"ab", "ab!"}, {"a", "a!"}, {"ba", "ba!"}}));
}

// Each row is the hash's body inside a record, followed by that record's field 2: the
// hash always ends inside its own bytes, so field 2 is read in every row.
TEST(VxHashTest, DecodeRules) {
    // Carries the hash as field 1 with a plain integer behind it. A hash that read too far or
    // stopped short would leave the integer unread or wrong. The encoders stay empty because the
    // rows are packed by RecordBytes.
    struct Holder : VxPack {
        TestStringHash hash;
        int after = 0;
        int type() override { return 2092; }
        void encode() override {}
        void decode() override {
            switch (_field_id) {
            case 1: restore(1, hash); break;
            case 2: restore(2, after); break;
            }
        }
        void encodeXML() override {}
        void decodeXML() override {}
    };
    struct Row {
        const char* what;
        Pairs before;
        RecordBytes body;
        std::map<std::string, std::string> want;
    };
    // The count is a ceiling, not a promise: 2 with three pairs keeps a and b, 5 with one pair
    // keeps that one, and zero, a negative or an absent count keeps none. Within a pair, a field
    // of the wrong number or type counts as empty: field 11 instead of 10 files the element "1"
    // under the empty key, and an integer in field 30 leaves a with an empty text. Entries already
    // present stay unless a decoded key replaces them.
    const std::vector<Row> rows = {
        {"count smaller than the pairs",
         {},
         RecordBytes()
             .integer(1, 2)
             .text(10, "a")
             .text(30, "1")
             .text(10, "b")
             .text(30, "2")
             .text(10, "c")
             .text(30, "3"),
         {{"a", "1"}, {"b", "2"}}},
        {"count larger than the pairs",
         {},
         RecordBytes().integer(1, 5).text(10, "a").text(30, "1"),
         {{"a", "1"}}},
        {"zero count", {}, RecordBytes().integer(1, 0).text(10, "a").text(30, "1"), {}},
        {"negative count", {}, RecordBytes().integer(1, -1).text(10, "a").text(30, "1"), {}},
        {"no count field", {}, RecordBytes().text(10, "a").text(30, "1"), {}},
        {"forged count reserves nothing",
         {},
         RecordBytes().integer(1, 0x7fffffff).text(10, "a").text(30, "1"),
         {{"a", "1"}}},
        {"decoding adds and replaces",
         {{"a", "old"}, {"k", "kept"}},
         RecordBytes().integer(1, 2).text(10, "a").text(30, "new").text(10, "c").text(30, "d"),
         {{"a", "new"}, {"c", "d"}, {"k", "kept"}}},
        {"stream ends after a key",
         {},
         RecordBytes().integer(1, 2).text(10, "a").text(30, "1").text(10, "b"),
         {{"a", "1"}, {"b", ""}}},
        {"element of another type stays empty",
         {},
         RecordBytes().integer(1, 1).text(10, "a").integer(30, 5),
         {{"a", ""}}},
        {"key of another field stays empty",
         {},
         RecordBytes().integer(1, 1).text(11, "a").text(30, "1"),
         {{"", "1"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Holder h;
        for (const auto& e : row.before)
            h.hash.set(new VxString(e.second.c_str()), VxString(e.first.c_str()));
        EXPECT_EQ(unpackBody(h, RecordBytes().nested(1, vxtype::VxStringHash, row.body).integer(2, 42)), 0);
        EXPECT_EQ(entries(h.hash), row.want);
        // The member starts at 0, so 42 can only come from field 2.
        EXPECT_EQ(h.after, 42);
    }
}

// A count of two thousand million with one pair or none behind it: the slot arrays grow
// with the entries actually read, never with the count.
TEST(VxHashTest, ForgedCountAllocatesNothingLarge) {
    // The integer in field 30 suits the integer hash alone; the string and record hashes meet it
    // as an element of the wrong type and must still return 0.
    for (const RecordBytes& body : {RecordBytes().integer(1, 0x7fffffff),
                                    RecordBytes().integer(1, 0x7fffffff).text(10, "a").integer(30, 1)}) {
        std::string bytes = body.packed();
        TestStringHash strings;
        TestIntHash ints;
        TestItemHash items;
        // Reset after the buffer and the three hashes exist, so their own set-up does not count
        // towards the bound.
        g_largestArray = 0;
        for (VxPack* h : std::vector<VxPack*>{&strings, &ints, &items})
            EXPECT_EQ(h->unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
        EXPECT_LE(ints.length(), 1);
        EXPECT_LE(g_largestArray.load(), 1024u);
    }
}

// The count written is the hash's length, 2, although one pair follows. The reader copes because
// it stops at the end of the stream, so the copy has length 1.
TEST(VxHashTest, NullElementIsCountedButNotWritten) {
    TestItemHash h;
    h.set(nullptr, VxString("gone"));
    h.set(new TestItem(7, "x"), VxString("k"));
    h.pack();
    std::string bytes(h.packContents(), static_cast<size_t>(h.packSize()));
    EXPECT_EQ(bytes, RecordBytes()
                         .integer(1, 2)
                         .text(10, "k")
                         .nested(30, TestItem::Code, RecordBytes().integer(1, 7).text(2, "x"))
                         .packed());
    // The XML form leaves the null entry out as well, key included.
    EXPECT_EQ(xmlText(h).find("gone"), std::string::npos);

    TestItemHash back;
    ASSERT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    ASSERT_EQ(back.length(), 1);
    EXPECT_EQ(back.get(VxString("k"))->id, 7);
}

// A record element of another class leaves its key with an empty element and ends the hash.
TEST(VxHashTest, RecordElementOfAnotherClassEndsTheHash) {
    TestItemHash h;
    ASSERT_EQ(unpackBody(h, RecordBytes()
                                .integer(1, 3)
                                .text(10, "a")
                                .nested(30, TestItem::Code, RecordBytes().integer(1, 1).text(2, "one"))
                                .text(10, "b")
                                .nested(30, TestOther::Code, RecordBytes().integer(1, 2))
                                .text(10, "c")
                                .nested(30, TestItem::Code, RecordBytes().integer(1, 3))),
              0);
    // Of the three pairs announced, a is whole, b has its key with a fresh element, and c is never
    // reached. unpack still reports 0, so the length is what tells a caller that the hash was cut
    // short.
    ASSERT_EQ(h.length(), 2);
    EXPECT_EQ(h.get(VxString("a"))->id, 1);
    EXPECT_EQ(str(h.get(VxString("a"))->name), "one");
    ASSERT_NE(h.get(VxString("b")), nullptr);
    // The other class carried 2 in its field 1; 0 shows that none of it leaked into the element.
    EXPECT_EQ(h.get(VxString("b"))->id, 0);
}

// Integer elements are held by value, so there is no null to skip. The values cover a negative
// number and one that does not fit in 16 bits.
TEST(VxHashTest, IntHash) {
    TestIntHash h;
    h.set(-5, VxString("x"));
    h.set(70000, VxString("y"));
    TestIntHash back;
    h.pack();
    ASSERT_EQ(back.unpack(h.packContents(), h.packSize()), 0);
    EXPECT_EQ(entries(back), (std::map<std::string, int>{{"x", -5}, {"y", 70000}}));

    TestIntHash fromXML;
    std::string doc = "<x>" + xmlText(h) + "</x>";
    EXPECT_NE(doc.find("<element>-5</element>"), std::string::npos);
    ASSERT_EQ(fromXML.unpackXML(&doc[0], static_cast<int>(doc.size())), 0);
    EXPECT_EQ(entries(fromXML), entries(h));

    // A pair whose element field is missing stores 0 under its key.
    TestIntHash missing;
    // Field 7 stands where the element should be, and its 4 is not taken for the element.
    ASSERT_EQ(unpackBody(missing, RecordBytes().integer(1, 1).text(10, "a").integer(7, 4)), 0);
    EXPECT_EQ(entries(missing), (std::map<std::string, int>{{"a", 0}}));
    TestIntHash missingXML;
    // Keys and elements are matched by position, not by nearness: the one element follows b but
    // goes to a, the first key, and b is left with 0.
    ASSERT_EQ(unpackXML(missingXML, "<key>a</key><key>b</key><element>4</element>"), 0);
    EXPECT_EQ(entries(missingXML), (std::map<std::string, int>{{"a", 4}, {"b", 0}}));
}

TEST(VxHashTest, XMLKeyAndElementNames) {
    struct Row {
        const char* members;
        std::map<std::string, std::string> want;
    };
    // Just the exact names key and element count; numbered ones such as key2 or element1 are
    // passed over. A key without an element is stored with an empty text, while an element without
    // a key is dropped.
    const std::vector<Row> rows = {
        {"<key>a</key><element>1</element><key>b</key><element>2</element><key>c</key><element>3</element>",
         {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"<key>a</key><element>1</element><key2>c</key2><element2>3</element2>", {{"a", "1"}}},
        {"<key1>a</key1><element1>1</element1>", {}},
        {"<key>a</key>", {{"a", ""}}},
        {"<element>1</element>", {}},
    };
    for (const Row& row : rows) {
        TestStringHash h;
        ASSERT_EQ(unpackXML(h, row.members), 0);
        EXPECT_EQ(entries(h), row.want) << row.members;
    }

    TestItemHash records;
    records.set(new TestItem(1, "x"), VxString("k1"));
    records.set(new TestItem(2, "y"), VxString("k2"));
    TestItemHash back;
    std::string doc = "<x>" + xmlText(records) + "</x>";
    ASSERT_EQ(back.unpackXML(&doc[0], static_cast<int>(doc.size())), 0);
    ASSERT_EQ(back.length(), 2);
    EXPECT_EQ(back.get(VxString("k2"))->id, 2);
    EXPECT_EQ(str(back.get(VxString("k1"))->name), "x");
}

// Assignment replaces what the target held, so the key o is gone afterwards, whereas decoding adds
// to it. The change made through the pointer from get would show in both copies if they shared
// elements with a.
TEST(VxHashTest, CopyAndAssignmentAreDeep) {
    TestStringHash a;
    a.set(new VxString("1"), VxString("x"));
    TestStringHash copied(a);
    TestStringHash assigned;
    assigned.set(new VxString("old"), VxString("o"));
    assigned = a;
    a.get(VxString("x"))->copy("changed");
    EXPECT_EQ(pairs(copied), (Pairs{{"x", "1"}}));
    EXPECT_EQ(pairs(assigned), (Pairs{{"x", "1"}}));
    // Assigning through a second name for the same object: an assignment that emptied its target
    // before reading the source would lose the entry.
    TestStringHash& self = assigned;
    assigned = self;
    EXPECT_EQ(pairs(assigned), (Pairs{{"x", "1"}}));
}

// Keys that differ only after an embedded NUL are different keys: a peer's string-hash
// record of thirteen such keys once made growth re-file a key as "equal" to another,
// delete it, and then retry the growth over the freed objects. Growth sizes come from
// rand(), so the record is decoded once per seed.
TEST(VxHashTest, KeysDifferingAfterNulSurviveGrowth) {
    // The lengths are spelled out because a constructor from a plain literal stops at the first
    // NUL. Cut there, eight of these keys would all be the empty text.
    const std::vector<std::string> keys = {std::string("\x04\xd4", 2),   std::string("\0\0\xd4\x14", 4),
                                           std::string("\0", 1),         std::string("\0\0", 2),
                                           std::string("\0]", 2),        std::string("\x04", 1),
                                           std::string("\x14", 1),       std::string(),
                                           std::string("\0\0\0\0\0", 5), std::string("\xbb-", 2),
                                           std::string("\0-", 2),        std::string("\0\0\0", 3),
                                           std::string("]", 1)};
    RecordBytes body;
    body.integer(1, static_cast<int>(keys.size()));
    for (const std::string& k : keys)
        body.text(10, k).text(30, k);
    std::string bytes = body.packed();
    // The size adds up as 4 leading bytes, 8 for the count, and 26 texts of 8 bytes plus their
    // content; the keys hold 26 bytes and each is written twice, so 4 + 8 + 208 + 52 = 272.
    ASSERT_EQ(272u, bytes.size());  // the record as a peer sent it
    std::map<std::string, std::string> want;
    for (const std::string& k : keys)
        want[k] = k;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        // Must come before the hash is filled, since the growth during unpack draws on rand(); a
        // failure then repeats under the seed in the trace.
        std::srand(seed);
        VxStringHash h;
        ASSERT_EQ(0, h.unpack(&bytes[0], static_cast<int>(bytes.size())));
        ASSERT_EQ(static_cast<int>(keys.size()), h.length());
        ASSERT_EQ(want, entries(h));
        // Listing walks the entries, while get goes by the key's hash, so this also catches an
        // entry that is present but filed where a lookup does not find it.
        for (const std::string& k : keys) {
            const VxString* v = h.get(VxString(k.data(), static_cast<int>(k.size())));
            ASSERT_NE(nullptr, v) << hexBytes(k.data(), static_cast<int>(k.size()));
            ASSERT_EQ(k, str(*v));
        }
    }
}

}  // namespace
