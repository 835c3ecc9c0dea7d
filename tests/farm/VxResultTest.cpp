/*
 * Tests the result record, which holds five lists and an error, through its field table, its
 * default bytes, both encodings, stealing and copying. fillResult loads the sample with at least
 * one element in each list, and resultText turns all six parts into one string for comparison.
 * Stealing and copying are told apart by element addresses: a stolen element keeps its address,
 * while a copied one gets a new address and must outlive its source.
 */
#include "farm/VxResult.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/farm/BothForms.h"
#include "tests/farm/PythonRecordBytes.h"
#include "tests/farm/ResultLists.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"

namespace {

// Everything a result holds, "faults / job ids / work ids / callback ids / host names /
// error".
std::string resultText(const VxResult& r) {
    return faultsText(r.faults()) + " / " + listText(r.jobids()) + " / " + listText(r.workids()) + " / " +
           listText(r.callbackids()) + " / " + listText(r.hostnames()) + " / " + errorText(r.error());
}

void fillResult(VxResult& r) {
    r.faults().push(new VxFault());
    // The fault is filled in place, through the pointer the list hands back.
    fillFault(*r.faults().get(0));
    r.jobids().push(new VxJobId(40));
    r.workids().push(new VxWorkId(40, "f1"));
    r.workids().push(new VxWorkId(41, "f2"));
    r.callbackids().push(new VxCallbackId(3, 1));
    r.hostnames().push(new VxHostname("node09"));
    r.error().value(2054);
}

TEST(VxResultTest, FieldTable) {
    VxResult r;
    // The fault list has id 3 but stands first. The table order is also the order in which the
    // default bytes and the XML elements are expected below.
    EXPECT_EQ(fieldRows(r), (std::vector<FieldRow>{{3, "fault_list", VxPack::FieldPack, 186},
                                                   {1, "job_id_list", VxPack::FieldPack, 18},
                                                   {2, "work_id_list", VxPack::FieldPack, 60},
                                                   {4, "error", VxPack::FieldPack, 175},
                                                   {5, "hostname_list", VxPack::FieldPack, 64},
                                                   {6, "callback_id_list", VxPack::FieldPack, 198}}));
    EXPECT_EQ(fieldTableFaults(r), "");
}

TEST(VxResultTest, DefaultBytes) {
    VxResult r;
    // An untouched error is not empty on the wire: it writes its value, -1, and a nested record,
    // while each of the five lists packs as an empty one.
    const std::string want = pythonRecordBytes(
        "packed(nested(3, 186, items()) + nested(1, 18, items()) + nested(2, 60, items())"
        " + nested(4, 175, integer(1, -1) + nested(2, 98, nested(1, 56, items())))"
        " + nested(5, 64, items()) + nested(6, 198, items()))");
    ASSERT_FALSE(want.empty());
    const std::string got = packedBytes(r);
    EXPECT_EQ(hexBytes(got.data(), static_cast<int>(got.size())),
              hexBytes(want.data(), static_cast<int>(want.size())));
}

TEST(VxResultTest, RoundTripsInBothForms) {
    VxResult r;
    fillResult(r);
    const std::string want = resultText(r);
    EXPECT_EQ(xmlElementNames(r), (std::vector<std::string>{"fault_list", "job_id_list", "work_id_list",
                                                            "error", "hostname_list", "callback_id_list"}));
    expectBothForms(r, want, resultText);
}

// steal replaces list by list and hands over the very elements; the error is copied.
TEST(VxResultTest, StealReplaces) {
    VxResult source;
    fillResult(source);
    source.error().set("ERROR", "kept");
    const std::string want = resultText(source);
    // The addresses are noted before the steal, because afterwards the source lists no longer hold
    // these elements.
    std::vector<const void*> elements = {source.faults().get(0), source.jobids().get(0),
                                         source.workids().get(1), source.callbackids().get(0),
                                         source.hostnames().get(0)};

    VxResult target;
    // The target starts with three job ids against one in the source, so any id left behind by an
    // incomplete replacement would show in the text.
    for (int id : {1, 2, 3})
        target.jobids().push(new VxJobId(id));
    target.faults().push(new VxFault());
    target.error().value(2051);
    target.steal(source);

    EXPECT_EQ(resultText(target), want);
    EXPECT_EQ(elements, (std::vector<const void*>{target.faults().get(0), target.jobids().get(0),
                                                  target.workids().get(1), target.callbackids().get(0),
                                                  target.hostnames().get(0)}));
    // Lengths are not negative, so a sum of 0 means that each of the five lists was emptied.
    EXPECT_EQ(source.faults().length() + source.jobids().length() + source.workids().length() +
                  source.callbackids().length() + source.hostnames().length(),
              0);
    // The source still has its error after the steal, unlike its lists.
    EXPECT_EQ(errorText(source.error()), errorText(target.error()));
    EXPECT_EQ(errorText(target.error()), "2054 access denied");

    // Stealing from itself must change nothing. Emptying the target first would destroy the only
    // elements there are.
    target.steal(target);
    EXPECT_EQ(resultText(target), want);
}

TEST(VxResultTest, CopyOutlivesItsSource) {
    auto source = std::make_unique<VxResult>();
    fillResult(*source);
    const std::string want = resultText(*source);
    VxResult target;
    // These entries must disappear, since copy replaces what the target held.
    target.jobids().push(new VxJobId(1));
    target.faults().push(new VxFault());
    target.copy(*source);
    const VxResult constructed(*source);
    VxResult assigned;
    assigned = *source;
    EXPECT_NE(target.faults().get(0), source->faults().get(0));
    // The job ids inside a fault must be separate too, not just the fault that holds them.
    EXPECT_NE(target.faults().get(0)->jobids().get(0), source->faults().get(0)->jobids().get(0));
    source.reset();
    EXPECT_EQ(resultText(target), want);
    EXPECT_EQ(resultText(constructed), want);
    EXPECT_EQ(resultText(assigned), want);

    // A self-copy that cleared its lists first would have nothing left to copy from.
    target.copy(target);
    EXPECT_EQ(resultText(target), want);
}

}  // namespace
