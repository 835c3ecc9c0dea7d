/*
 * Round-trips small VxPack records whose members are declared in static field tables, and compares
 * the packed bytes, the XML text and the table rows with hand-written expectations. The record
 * types supply a function-local static table through fieldTable(), and packing and unpacking in
 * both forms follow it. A test fills one object, packs it and decodes into a fresh one, so a value
 * left over from the writer cannot pass for a decoded one. RecordBytes builds expected bytes and
 * odd inputs without using the packer under test.
 */
#include "core/VxFieldTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FieldRows.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordXML.h"
#include "tests/support/TestRecord.h"

namespace {

// Used as a nested member of the larger records. Code is the class number that travels with a
// nested field, so the decoder can tell which kind of record follows.
struct Inner : VxPack {
    static constexpr int Code = 3001;
    int value = 0;
    int type() override { return Code; }
    VxString typeXML() override { return VxString("inner"); }

protected:
    // The table is built on the first call and then shared by all objects of the type. That works
    // because its entries hold pointers to members, not addresses inside one object.
    const VxFieldTable& fieldTable() const override {
        static const VxFieldTable table = {vxfield<&Inner::value>(1, "value")};
        return table;
    }
};

// Inherits Inner's table and XML name, so its contents pack exactly as an Inner's do. The class
// code 3002 is all that separates the two, which Shared below depends on.
struct OtherInner : Inner {
    static constexpr int Code = 3002;
    int type() override { return Code; }
};

// Every member type, in an order other than the ids'.
class AllKinds : public VxPack {
public:
    // The members start at zero and the test fills them with nonzero values, so a field the
    // decoder skipped shows up as a mismatch.
    int number = 0;
    char letter = 0;
    VxString text;
    Inner inner;
    float ratio = 0;
    unsigned char flag = 0;
    long long big = 0;
    int type() override { return 3010; }
    VxString typeXML() override { return VxString("all_kinds"); }

protected:
    const VxFieldTable& fieldTable() const override {
        // The order of entries decides the order of writing: big has id 7 but comes first in both
        // the bytes and the XML.
        static const VxFieldTable table = {
            vxfield<&AllKinds::big>(7, "big"),       vxfield<&AllKinds::number>(1, "number"),
            vxfield<&AllKinds::letter>(2, "letter"), vxfield<&AllKinds::text>(3, "text"),
            vxfield<&AllKinds::inner>(4, "inner"),   vxfield<&AllKinds::ratio>(5, "ratio"),
            vxfield<&AllKinds::flag>(6, "flag"),
        };
        return table;
    }
};

TEST(VxFieldTableTest, EveryMemberTypeInTableOrderInBothForms) {
    AllKinds out;
    out.number = -3;
    out.letter = 'q';
    out.text = "a<b";
    out.inner.value = 9;
    // 1.5 is exact in binary and in the six decimals of the XML form, so the float can be compared
    // for equality after either round trip.
    out.ratio = 1.5f;
    out.flag = 1;
    out.big = -2;
    out.pack();
    RecordBytes inner;
    inner.integer(1, 9);
    RecordBytes expected;
    // tag takes the field id and then the value type. The two numbers are equal here: 7 for the
    // 64-bit integer, 2 for the char, and below 5 for the float and 6 for the unsigned char.
    expected.tag(7, 7).i64(-2).integer(1, -3).tag(2, 2).i8('q').text(3, "a<b").nested(4, Inner::Code, inner);
    // The float travels as its IEEE bit pattern: 1.0 is 0x3F800000, and the added half sets
    // mantissa bit 0x00400000, giving 0x3FC00000.
    expected.tag(5, 5).i32(0x3FC00000).tag(6, 6).i8(1);
    std::string bytes = expected.packed();
    EXPECT_EQ(hexBytes(out.packContents(), out.packSize()),
              hexBytes(bytes.data(), static_cast<int>(bytes.size())));

    AllKinds in;
    ASSERT_EQ(in.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(in.number, -3);
    EXPECT_EQ(in.letter, 'q');
    EXPECT_EQ(str(in.text), "a<b");
    EXPECT_EQ(in.inner.value, 9);
    EXPECT_EQ(in.ratio, 1.5f);
    EXPECT_EQ(in.flag, 1);
    EXPECT_EQ(in.big, -2);

    EXPECT_EQ(xmlText(out),
              "<version>1</version>\n<object type = 'all_kinds'>\n\t<big>-2</big>\n\t<number>-3</number>\n"
              "\t<letter>q</letter>\n\t<text>a&lt;b</text>\n\t<inner>\n\t\t<object type = 'inner'>\n"
              "\t\t\t<value>9</value>\n\t\t</object>\n\t</inner>\n\t<ratio>1.500000</ratio>\n"
              "\t<flag>1</flag>\n</object>");
    AllKinds back;
    // The packed XML has two top-level elements, version and object, so the test wraps them in one
    // enclosing element before parsing.
    std::string doc = "<p>" + xmlText(out) + "</p>";
    ASSERT_EQ(back.unpackXML(&doc[0], static_cast<int>(doc.size())), 0);
    EXPECT_EQ(back.number, -3);
    EXPECT_EQ(back.letter, 'q');
    EXPECT_EQ(str(back.text), "a<b");
    EXPECT_EQ(back.inner.value, 9);
    EXPECT_EQ(back.ratio, 1.5f);
    EXPECT_EQ(back.flag, 1);
    EXPECT_EQ(back.big, -2);
}

// A record without a table writes no fields and passes over every field it reads.
TEST(VxFieldTableTest, RecordWithoutTableHasNoFields) {
    VxPack empty;
    empty.pack();
    // The four bytes are the format word alone.
    EXPECT_EQ(empty.packSize(), 4);
    EXPECT_EQ(xmlText(empty), "<version>1</version>\n<object type = 'pack'>\n</object>");
    std::string bytes = RecordBytes().integer(1, 5).text(2, "x").packed();
    EXPECT_EQ(empty.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
}

// One id carrying several members: told apart by value type, then by the nested class.
class Shared : public VxPack {
public:
    int lock = 0;
    VxString user;
    Inner inner;
    OtherInner other;
    int after = 0;
    int type() override { return 3020; }

protected:
    const VxFieldTable& fieldTable() const override {
        // Id 2 is settled by value type, an int against a string. Id 5 holds two nested records of
        // the same value type, so their class codes 3001 and 3002 have to decide.
        static const VxFieldTable table = {
            vxfield<&Shared::lock>(2, "lock"),   vxfield<&Shared::user>(2, "user"),
            vxfield<&Shared::inner>(5, "inner"), vxfield<&Shared::other>(5, "other"),
            vxfield<&Shared::after>(6, "after"),
        };
        return table;
    }
};

TEST(VxFieldTableTest, SharedIdsAreToldApartByTypeThenClass) {
    Shared out;
    out.lock = 4;
    out.user = "ann";
    out.inner.value = 1;
    out.other.value = 2;
    out.after = 3;
    out.pack();
    Shared in;
    ASSERT_EQ(in.unpack(out.packContents(), out.packSize()), 0);
    EXPECT_EQ(in.lock, 4);
    EXPECT_EQ(str(in.user), "ann");
    EXPECT_EQ(in.inner.value, 1);
    EXPECT_EQ(in.other.value, 2);
    EXPECT_EQ(in.after, 3);

    // In the other order, each field still reaches its own member.
    RecordBytes one, two;
    one.integer(1, 11);
    two.integer(1, 22);
    // Class 3002 arrives first although the table lists inner before other. A decoder that matched
    // repeats by position would put 22 into inner.
    std::string swapped = RecordBytes()
                              .nested(5, OtherInner::Code, two)
                              .text(2, "bo")
                              .nested(5, Inner::Code, one)
                              .integer(2, 7)
                              .packed();
    Shared s;
    ASSERT_EQ(s.unpack(&swapped[0], static_cast<int>(swapped.size())), 0);
    EXPECT_EQ(s.lock, 7);
    EXPECT_EQ(str(s.user), "bo");
    EXPECT_EQ(s.inner.value, 11);
    EXPECT_EQ(s.other.value, 22);
}

TEST(VxFieldTableTest, SharedIdWithUnknownClassOrCutShortEndsTheDecode) {
    struct Row {
        const char* what;
        std::string bytes;
    };
    // A well-formed Inner body holding 5: were class 3999 taken for either member, that member
    // would read 5 and not 0.
    RecordBytes inner;
    inner.integer(1, 5);
    const Row rows[] = {
        // No member of class 3999: the first nested entry of the id refuses it.
        {"unknown class", RecordBytes().integer(6, 1).nested(5, 3999, inner).integer(2, 8).packed()},
        // Fewer than four bytes after the header: no class code to read.
        {"cut short", RecordBytes().integer(6, 1).tag(5, 4).i16(0).packed()},
        // A value type no entry of the id has: passed over.
        {"other type", RecordBytes().integer(6, 1).tag(5, 6).i8(1).integer(2, 8).packed()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Shared s;
        // The row is const, so the copy provides a writable buffer for unpack.
        std::string bytes = row.bytes;
        // unpack returns 0 even when the decode ends early, so the result does not tell these rows
        // apart and the members have to be checked.
        EXPECT_EQ(s.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
        EXPECT_EQ(s.after, 1);
        EXPECT_EQ(s.inner.value, 0);
        EXPECT_EQ(s.other.value, 0);
        // lock lies behind the doubtful field, so 8 means decoding went on past it. The cut-short
        // row carries no lock and expects 0 for that reason too.
        EXPECT_EQ(s.lock, std::string(row.what) == "other type" ? 8 : 0);
    }
}

// The fuzzed record: its shared fields round-trip and its table declares them.
TEST(VxFieldTableTest, FuzzedRecordSharesIds) {
    TestSharedRecord out;
    out.number = 1;
    out.lock = 2;
    out.user = "u";
    out.sharedLeaf.serial = 3;
    out.sharedMiddle.leaf.serial = 4;
    out.pack();
    TestSharedRecord in;
    ASSERT_EQ(in.unpack(out.packContents(), out.packSize()), 0);
    EXPECT_EQ(in.number, 1);
    EXPECT_EQ(in.lock, 2);
    EXPECT_EQ(str(in.user), "u");
    EXPECT_EQ(in.sharedLeaf.serial, 3);
    EXPECT_EQ(in.sharedMiddle.leaf.serial, 4);
    // 9 and 10 are the ids declared as shared on purpose. An undeclared repeat would be reported,
    // as the Slips test shows.
    EXPECT_EQ(fieldTableFaults(out, {9, 10}), "");
}

// Ids spread too far for a dense index go through the hashed one.
class Sparse : public VxPack {
public:
    int a = 0, b = 0, c = 0;
    int type() override { return 3030; }

protected:
    const VxFieldTable& fieldTable() const override {
        // Ids from -7 to 30000 span 30008 values for three entries, and one of them is negative.
        static const VxFieldTable table = {
            vxfield<&Sparse::a>(-7, "a"),
            vxfield<&Sparse::b>(30000, "b"),
            vxfield<&Sparse::c>(1, "c"),
        };
        return table;
    }
};

TEST(VxFieldTableTest, SparseIdsDispatch) {
    // Ids 2 and -8 belong to no entry but sit next to the real ids 1 and -7. They must be passed
    // over without reaching a neighbour or stopping the fields behind them.
    std::string bytes =
        RecordBytes().integer(1, 3).integer(2, 99).integer(30000, 2).integer(-8, 98).integer(-7, 1).packed();
    Sparse s;
    ASSERT_EQ(s.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(s.a, 1);
    EXPECT_EQ(s.b, 2);
    EXPECT_EQ(s.c, 3);
}

// An XML order of its own, a member in one form only, and a derived record's table.
class Ordered : public VxPack {
public:
    int first = 0;
    VxString second;
    int binaryOnly = 0;
    int xmlOnly = 0;
    int type() override { return 3040; }
    VxString typeXML() override { return VxString("ordered"); }

protected:
    const VxFieldTable& fieldTable() const override {
        // A null name keeps binaryOnly out of the XML, and vxfieldxml takes no id, so xmlOnly
        // stays out of the bytes. The second list orders the XML alone; the bytes keep the order
        // 1, 2, 3.
        static const VxFieldTable table(
            {vxfield<&Ordered::first>(1, "first"), vxfield<&Ordered::second>(2, "second"),
             vxfield<&Ordered::binaryOnly>(3, nullptr), vxfieldxml<&Ordered::xmlOnly>("extra")},
            {"extra", "second", "first"});
        return table;
    }
};

// Does not override typeXML, so its XML still says 'ordered'.
class DerivedOrdered : public Ordered {
public:
    long long more = 0;
    int type() override { return 3041; }

protected:
    const VxFieldTable& fieldTable() const override {
        // The qualified call bypasses virtual dispatch. An unqualified one would re-enter this
        // function while its static is still being initialised.
        static const VxFieldTable table(Ordered::fieldTable(), {vxfield<&DerivedOrdered::more>(9, "more")});
        return table;
    }
};

TEST(VxFieldTableTest, XMLOrderAndFormOnlyMembers) {
    DerivedOrdered out;
    out.first = 1;
    out.second = "two";
    out.binaryOnly = 3;
    out.xmlOnly = 4;
    out.more = 5;
    out.pack();
    std::string expected = RecordBytes().integer(1, 1).text(2, "two").integer(3, 3).tag(9, 7).i64(5).packed();
    EXPECT_EQ(hexBytes(out.packContents(), out.packSize()),
              hexBytes(expected.data(), static_cast<int>(expected.size())));
    EXPECT_EQ(xmlText(out),
              "<version>1</version>\n<object type = 'ordered'>\n\t<extra>4</extra>\n\t<second>two</second>\n"
              "\t<first>1</first>\n\t<more>5</more>\n</object>");

    DerivedOrdered in;
    // The elements arrive in a different order from the one the table writes, since reading goes
    // by element name.
    ASSERT_EQ(unpackXML(in, "<first>1</first><second>two</second><extra>4</extra><more>5</more>"), 0);
    EXPECT_EQ(in.first, 1);
    EXPECT_EQ(str(in.second), "two");
    EXPECT_EQ(in.xmlOnly, 4);
    EXPECT_EQ(in.binaryOnly, 0);
    EXPECT_EQ(in.more, 5);

    // Rows come in entry order. The binary-only member has an empty name, and the XML-only one has
    // FieldRow::XmlOnly in place of an id.
    const std::vector<FieldRow> rows = {
        {1, "first", VxPack::FieldInt, 0},  {2, "second", VxPack::FieldString, 0},
        {3, "", VxPack::FieldInt, 0},       {FieldRow::XmlOnly, "extra", VxPack::FieldInt, 0},
        {9, "more", VxPack::FieldInt64, 0},
    };
    EXPECT_EQ(fieldRows(out), rows);
    EXPECT_EQ(xmlOrder(out), (std::vector<std::string>{"extra", "second", "first", "more"}));
    EXPECT_EQ(fieldTableFaults(out), "");
}

// Two runs of fields joined into one table: each keeps its own order in both forms, and
// the decoder finds the fields of either run.
class Joined : public Ordered {
public:
    int late = 0;
    VxString later;
    int type() override { return 3042; }
    VxString typeXML() override { return VxString("joined"); }

    static const VxFieldTable& tail() {
        // The bytes take 8 before 7 and the XML takes late before later, so a join that sorted by
        // id or mixed up the two orders would fail.
        static const VxFieldTable table(
            {vxfield<&Joined::later>(8, "later"), vxfield<&Joined::late>(7, "late")}, {"late", "later"});
        return table;
    }

protected:
    const VxFieldTable& fieldTable() const override {
        // Both parts are function-local statics reached by a call, so they are complete before the
        // join reads them.
        static const VxFieldTable table(Ordered::fieldTable(), tail());
        return table;
    }
};

TEST(VxFieldTableTest, JoinedTablesKeepEachRunsOrder) {
    Joined out;
    const std::vector<FieldRow> rows = {
        {1, "first", VxPack::FieldInt, 0},    {2, "second", VxPack::FieldString, 0},
        {3, "", VxPack::FieldInt, 0},         {FieldRow::XmlOnly, "extra", VxPack::FieldInt, 0},
        {8, "later", VxPack::FieldString, 0}, {7, "late", VxPack::FieldInt, 0},
    };
    EXPECT_EQ(fieldRows(out), rows);
    EXPECT_EQ(xmlOrder(out), (std::vector<std::string>{"extra", "second", "first", "late", "later"}));
    EXPECT_EQ(fieldTableFaults(out), "");

    // The tail's fields come before the base's here, so finding them cannot depend on table order.
    std::string bytes = RecordBytes().integer(7, 5).text(8, "x").integer(1, 2).text(2, "y").packed();
    Joined in;
    ASSERT_EQ(in.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(in.late, 5);
    EXPECT_EQ(str(in.later), "x");
    EXPECT_EQ(in.first, 2);
    EXPECT_EQ(str(in.second), "y");
}

// The generic check of a table: what it finds in tables with slips.
class Slips : public VxPack {
public:
    int a = 0, b = 0;
    VxString c;
    Inner d, e;
    int type() override { return 3050; }

protected:
    const VxFieldTable& fieldTable() const override {
        // a and b clash in id and type, while c shares their id with another type. d and e clash
        // in id, type and class. The XML list names x, which is no element, and leaves out e.
        static const VxFieldTable table(
            {vxfield<&Slips::a>(1, "a"), vxfield<&Slips::b>(1, "b"), vxfield<&Slips::c>(1, "c"),
             vxfield<&Slips::d>(2, "d"), vxfield<&Slips::e>(2, "e")},
            {"a", "b", "c", "d", "x"});
        return table;
    }
};

TEST(VxFieldTableTest, GenericCheckFindsRepeatsAndBadXMLOrders) {
    Slips slips;
    // Declaring id 1 excuses c, whose type differs from a's, but not b, which matches a in both
    // type and class.
    EXPECT_EQ(fieldTableFaults(slips, {1}),
              "field 1 of value type 1 and class 0 repeats; field 2 of value type 4 and class 3001 repeats; "
              "the XML order does not name every element once; ");
    // An exact repeat and an undeclared repeat are separate faults: id 1 brings one of each,
    // through b and c, while id 2 brings just the exact one, through e.
    EXPECT_EQ(
        fieldTableFaults(slips, {}),
        "field 1 of value type 1 and class 0 repeats; field 1 repeats undeclared; "
        "field 2 of value type 4 and class 3001 repeats; the XML order does not name every element once; ");
    // The entry the order left out still comes last, so nothing is lost.
    EXPECT_EQ(xmlOrder(slips), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    Shared shared;
    EXPECT_EQ(fieldTableFaults(shared, {2, 5}), "");
    // These repeats differ in type or class, so they count as faults only when the caller does not
    // declare them.
    EXPECT_EQ(fieldTableFaults(shared), "field 2 repeats undeclared; field 5 repeats undeclared; ");
}

}  // namespace
