/*
 * Covers a command record that carries a job and a list of named fields. fillModify builds one
 * populated command and modifyText flattens a command to a single line, so the round-trip and copy
 * tests can compare whole records as text. The last test feeds hand-built bytes instead, because
 * it needs a job nested far deeper than the helper makes.
 */
#include "farm/VxModifyCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/farm/BothForms.h"
#include "tests/farm/CommandText.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

// The command, the changed attributes' names and the job's values for them.
std::string modifyText(const VxModifyCommand& m) {
    // The copy gives a non-const job to call children() on; other tests here cast const away for
    // the same call.
    VxJob j = m.job();
    return commandText(m) + " | " + fieldsText(m.fields()) + " | " + std::to_string(j.priority()) + " " +
           str(j.name()) + " " + std::to_string(j.children().length());
}

void fillModify(VxModifyCommand& m) {
    fillCommand(m);
    m.fields().push(new VxField("priority"));
    m.fields().push(new VxField("name"));
    VxJob job;
    job.priority(70);
    job.name("comp");
    VxJob* child = new VxJob();
    child->name("child");
    job.children().push(child);
    // The local job dies when this function returns, so the command must hold its own copy, child
    // included.
    m.job(job);
}

TEST(VxModifyCommandTest, FieldTable) {
    VxModifyCommand m;
    std::vector<FieldRow> rows = commandRows();
    rows.push_back({10, "job", VxPack::FieldPack, 1});
    rows.push_back({11, "fields", VxPack::FieldPack, 23});
    EXPECT_EQ(fieldRows(m), rows);
    EXPECT_EQ(fieldTableFaults(m), "");
    std::vector<std::string> tags = fieldTags(m);
    ASSERT_EQ(tags.size(), 11u);
    // Skipping eight tags leaves the last row before the two added here, then those two. The outer
    // numbers repeat a row's id and record type: 11:4:23 belongs to {11, "fields", FieldPack, 23}.
    EXPECT_EQ(std::vector<std::string>(tags.begin() + 8, tags.end()),
              (std::vector<std::string>{"9:4:198", "10:4:1", "11:4:23"}));
    EXPECT_EQ(m.type(), 48);
    EXPECT_EQ(str(m.typeXML()), "modify_command");
}

TEST(VxModifyCommandTest, RoundTripsInBothForms) {
    VxModifyCommand m;
    fillModify(m);
    const std::string want = modifyText(m);
    expectBothForms(m, want, modifyText);
}

TEST(VxModifyCommandTest, CopySharesNoJobOrField) {
    auto source = std::make_unique<VxModifyCommand>();
    fillModify(*source);
    const std::string want = modifyText(*source);
    VxModifyCommand target;
    // A stale entry shows whether copy replaces the list: had it appended, "old" would turn up in
    // the text compared below.
    target.fields().push(new VxField("old"));
    target.copy(*source);
    VxModifyCommand assigned;
    assigned = *source;
    for (VxModifyCommand* m : {&target, &assigned}) {
        EXPECT_NE(m->fields().get(0), source->fields().get(0));
        EXPECT_NE(const_cast<VxJob&>(m->job()).children().get(0),
                  const_cast<VxJob&>(source->job()).children().get(0));
    }
    // Destroying the source first means a job or field still shared with it would be gone by the
    // time the copies are printed.
    source.reset();
    EXPECT_EQ(modifyText(target), want);
    EXPECT_EQ(modifyText(assigned), want);
}

// The job nests through its children, as deep as the bytes say: the decoder stops at its
// nesting bound and reads on after the job.
TEST(VxModifyCommandTest, DeepJobStopsAtNestingBound) {
    RecordBytes job;
    // Built from the inside out: each pass wraps the job so far as the single item of a child
    // list, so 1000 passes give 1000 levels.
    for (int depth = 0; depth < 1000; ++depth)
        job = RecordBytes().nested(10, 5, RecordBytes().integer(1, 1).nested(10, 1, job));
    const RecordBytes body =
        RecordBytes()
            .nested(10, 1, job)
            .nested(11, 23, RecordBytes().integer(1, 1).nested(10, 22, RecordBytes().text(1, "priority")));
    VxModifyCommand m;
    ASSERT_EQ(readPacked(m, body.packed()), VxPack::Unpacked);
    EXPECT_EQ(fieldsText(m.fields()), "priority");
    int depth = 0;
    for (VxJob* j = const_cast<VxJob*>(&m.job()); j->children().length() > 0; j = j->children().get(0))
        ++depth;
    // Just a range is pinned, so the decoder's bound can move between 101 and 999 levels without
    // breaking this test.
    EXPECT_GT(depth, 100);
    EXPECT_LT(depth, 1000);
}

}  // namespace
