/*
 * Tests the query record through its field table, the bytes of an empty record, a round trip in
 * both encodings, and deep copying. fillQuery builds the sample the tests share, and queryText
 * flattens a query into one string, so content is compared as text. Addresses are compared as well
 * where copying matters, because equal text cannot tell a shared element from a copied one.
 */
#include "farm/VxQuery.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/farm/BothForms.h"
#include "tests/farm/PythonRecordBytes.h"
#include "tests/farm/SelectionText.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

std::string queryText(const VxQuery& q) { return fieldsText(q.fields()) + " | " + filtersText(q.filters()); }

void fillQuery(VxQuery& q) {
    q.fields().push(new VxField("name"));
    q.fields().push(new VxField("priority"));
    fillFilters(q.filters());
}

TEST(VxQueryTest, FieldTable) {
    VxQuery q;
    // The vector comparison is ordered, so field 2 must come before field 1 in the table.
    EXPECT_EQ(fieldRows(q), (std::vector<FieldRow>{{2, "field_list", VxPack::FieldPack, 23},
                                                   {1, "filter_list", VxPack::FieldPack, 21}}));
    EXPECT_EQ(fieldTableFaults(q), "");
    EXPECT_EQ(q.type(), 24);
    EXPECT_EQ(str(q.typeXML()), "query");
}

TEST(VxQueryTest, DefaultBytes) {
    VxQuery q;
    const std::string want = pythonRecordBytes("packed(nested(2, 23, items()) + nested(1, 21, items()))");
    // An empty reference would leave nothing to compare with, so the test ends here.
    ASSERT_FALSE(want.empty());
    const std::string got = packedBytes(q);
    EXPECT_EQ(hexBytes(got.data(), static_cast<int>(got.size())),
              hexBytes(want.data(), static_cast<int>(want.size())));
}

TEST(VxQueryTest, RoundTripsInBothForms) {
    VxQuery q;
    fillQuery(q);
    const std::string want = "name,priority | user = ! (ann); priority > (50)";
    ASSERT_EQ(queryText(q), want);
    EXPECT_EQ(xmlElementNames(q), (std::vector<std::string>{"field_list", "filter_list"}));

    expectBothForms(q, want, queryText);
    const std::string bytes = packedBytes(q);

    // The filters first (field 1 before field 2) decode the same.
    bool ok = false;
    const std::vector<PackedField> fields = packedFields(bytes.data(), static_cast<int>(bytes.size()), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(fields.size(), 2u);
    ASSERT_EQ(fields[0].id, 2);
    RecordBytes swapped;
    // Field 2 is written first, so fields[1] holds the filters. Each value is wrapped again under
    // its own id and type, with only the order changed.
    swapped.nested(1, 21, RecordBytes().raw(fields[1].value))
        .nested(2, 23, RecordBytes().raw(fields[0].value));
    VxQuery reordered;
    ASSERT_EQ(readPacked(reordered, swapped.packed()), 0);
    EXPECT_EQ(queryText(reordered), want);
}

TEST(VxQueryTest, CopySharesNothing) {
    auto source = std::make_unique<VxQuery>();
    fillQuery(*source);
    const std::string want = queryText(*source);
    VxQuery target;
    // The old entries show that copy replaces: if it appended, "old" would still stand in the
    // target's text.
    target.fields().push(new VxField("old"));
    target.filters().push(new VxFilter("old"));
    target.copy(*source);
    const VxQuery constructed(*source);
    VxQuery assigned;
    assigned = *source;
    for (const VxQuery* q : std::vector<const VxQuery*>{&target, &constructed, &assigned}) {
        EXPECT_NE(q->fields().get(0), source->fields().get(0));
        EXPECT_NE(q->filters().get(1), source->filters().get(1));
        EXPECT_NE(q->filters().get(1)->fields().get(0), source->filters().get(1)->fields().get(0));
    }
    // The source is destroyed before the texts are read, so a copy still pointing into it would be
    // caught using freed memory.
    source.reset();
    EXPECT_EQ(queryText(target), want);
    EXPECT_EQ(queryText(constructed), want);
    EXPECT_EQ(queryText(assigned), want);
}

}  // namespace
