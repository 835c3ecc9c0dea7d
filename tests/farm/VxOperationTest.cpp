/*
 * Covers a record made of a filter list, two id lists, a restrictions flag and a limit.
 * operationText prints all five parts on one line, and the tests compare those lines after a round
 * trip or a copy. fillOperation leaves the flag at its default, so a test that cares about it sets
 * it afterwards.
 */
#include "farm/VxOperation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/farm/ResultLists.h"
#include "tests/farm/SelectionText.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

std::string operationText(const VxOperation& o) {
    return filtersText(o.filters()) + " | " + listText(o.jobids()) + " | " + listText(o.variableids()) +
           " | " + std::to_string(o.restrictions()) + " | " + std::to_string(o.limit());
}

void fillOperation(VxOperation& o) {
    fillFilters(o.filters());
    o.jobids().push(new VxJobId(12, 3));
    o.variableids().push(new VxVariableId(12, "frames"));
    o.variableids().push(new VxVariableId(13));
    o.limit(20);
}

TEST(VxOperationTest, FieldTable) {
    VxOperation o;
    EXPECT_EQ(fieldRows(o), (std::vector<FieldRow>{{1, "filter_list", VxPack::FieldPack, 21},
                                                   {3, "job_id_list", VxPack::FieldPack, 18},
                                                   {2, "variable_id_list", VxPack::FieldPack, 131},
                                                   {5, "restrictions", VxPack::FieldFlag, 0},
                                                   {6, "limit", VxPack::FieldInt, 0}}));
    EXPECT_EQ(fieldTableFaults(o), "");
    // This is table order, not numeric order: 3 comes before 2 and there is no 4. Sorting the
    // table by id would fail here.
    EXPECT_EQ(fieldIds(o), (std::vector<int>{1, 3, 2, 5, 6}));
    EXPECT_EQ(o.type(), 132);
    EXPECT_EQ(str(o.typeXML()), "operation_id_list");
    // Empty lists print as nothing, so what shows is the two defaults: restrictions starts at 1
    // and limit at 0.
    EXPECT_EQ(operationText(o), " |  |  | 1 | 0");
}

// A restrictions flag of 7 survives the binary form; the XML form carries flags as 1 or 0.
TEST(VxOperationTest, RoundTripsInBothForms) {
    VxOperation o;
    fillOperation(o);
    o.restrictions(7);
    const std::string want = operationText(o);
    VxOperation binary;
    ASSERT_EQ(readPacked(binary, packedBytes(o)), 0);
    EXPECT_EQ(operationText(binary), want);
    VxOperation xml;
    // The flag defaults to 1, which is also the expected result. Starting from 0 proves that the
    // reader really set it.
    xml.restrictions(0);
    ASSERT_EQ(readXML(xml, xmlText(o)), 0);
    // The source is folded from 7 to 1 so that its text matches what the XML form can carry.
    o.restrictions(1);
    EXPECT_EQ(operationText(xml), operationText(o));
}

TEST(VxOperationTest, CopyIsDeep) {
    auto source = std::make_unique<VxOperation>();
    fillOperation(*source);
    // 0 differs from the default of 1, so a copy that forgot the flag would show.
    source->restrictions(0);
    const std::string want = operationText(*source);
    VxOperation target;
    target.jobids().push(new VxJobId(1));
    target.copy(*source);
    const VxOperation constructed(*source);
    EXPECT_NE(target.variableids().get(0), source->variableids().get(0));
    // Both copies must print the same once the source and its list items are gone.
    source.reset();
    EXPECT_EQ(operationText(target), want);
    EXPECT_EQ(operationText(constructed), want);
}

}  // namespace
