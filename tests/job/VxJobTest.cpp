/*
 * Pins down the job record: its defaults, the order and kind of its fields in the packed and XML
 * forms, what each way of copying carries, and the values derived from it. The main fixture is
 * fullySet(), which gives every packed field a value depending on a number, so two jobs built with
 * different numbers can be told apart field by field. The tests pack jobs and compare bytes, whole
 * or split by field id through fieldsById(). Others feed in extreme nesting or a source that the
 * target itself owns.
 */
#include "job/VxJob.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/VxPackage.h"
#include "job/VxCallback.h"
#include "job/VxSubjob.h"
#include "job/VxVariable.h"
#include "job/VxWork.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/TempDir.h"

namespace {

// The binary field ids in the order both forms write them, and the XML element names in
// the same order.
const std::vector<int> kTags = {1,  2,  4,  31, 32, 3,  5,  38, 35, 6,  7,  8,  12, 85, 20, 9,  10,
                                11, 13, 14, 30, 34, 36, 37, 41, 15, 33, 16, 17, 18, 19, 21, 22, 23,
                                39, 24, 26, 27, 28, 29, 40, 42, 43, 44, 47, 48, 49, 50, 51, 52, 53,
                                60, 54, 55, 56, 57, 58, 59, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70,
                                71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84};
// Index i here and in kTags is the same field, for example field 12 and "cpus" at index 12. A new
// field has to go into both lists at the same place, and the counts checked in the field order
// test change with it.
const std::vector<std::string> kNames = {"id",
                                         "pid",
                                         "priority",
                                         "local_order",
                                         "global_order",
                                         "pgrp",
                                         "user",
                                         "domain",
                                         "password",
                                         "status",
                                         "subjobs",
                                         "name",
                                         "cpus",
                                         "max_cpus",
                                         "todo",
                                         "cluster",
                                         "children",
                                         "agenda",
                                         "callbacks",
                                         "requirements",
                                         "reservations",
                                         "restrictions",
                                         "groups",
                                         "hosts",
                                         "host_order",
                                         "data",
                                         "queue",
                                         "prototype",
                                         "path",
                                         "reason",
                                         "logpath",
                                         "cpus_tally",
                                         "todo_tally",
                                         "time_submit",
                                         "time_start",
                                         "time_complete",
                                         "flags",
                                         "label",
                                         "account",
                                         "env",
                                         "kind",
                                         "server_id",
                                         "last_update",
                                         "timeout",
                                         "variables",
                                         "agenda_status",
                                         "subjob_status",
                                         "path_map",
                                         "retry_subjob",
                                         "retry_work",
                                         "omit_hosts",
                                         "omit_groups",
                                         "dependency",
                                         "deadline",
                                         "mail_address",
                                         "notes",
                                         "prototype_path",
                                         "source_host",
                                         "immediate_cpus",
                                         "mask_status",
                                         "eta",
                                         "range",
                                         "agenda_timeout",
                                         "auto_migrate_count",
                                         "retrywork_delay",
                                         "p_agenda",
                                         "p_agenda_priority",
                                         "p_agenda_cpus",
                                         "prod_show",
                                         "prod_shot",
                                         "prod_seq",
                                         "prod_client",
                                         "prod_dept",
                                         "prod_custom1",
                                         "prod_custom2",
                                         "prod_custom3",
                                         "prod_custom4",
                                         "prod_custom5",
                                         "preflights",
                                         "postflights",
                                         "agenda_preflights",
                                         "agenda_postflights"};

// Returns a new item for the caller to push into a list.
VxWork* workItem(const std::string& name, int pid) {
    VxWork* w = new VxWork();
    w->name(VxString(name.c_str()));
    w->pid(pid);
    w->status(VxStatus(VxStatus::Pending));
    return w;
}

// A child job with an agenda and a variable of its own.
VxJob* childJob(int s) {
    VxJob* child = new VxJob();
    // Everything depends on s: with 3 the child has id 503, the name "child3" and one agenda item
    // "c3". The tests recognize a particular child by these names after decoding or copying.
    child->id(500 + s);
    child->name(VxString(("child" + std::to_string(s)).c_str()));
    child->agenda().push(workItem("c" + std::to_string(s), 500 + s));
    child->variables().push(new VxVariable(VxString("inner")));
    return child;
}

// A job whose every member differs from a default job's and from the same job built with
// another s.
VxJob fullySet(int s) {
    // Appends s to a text, so t("user") gives "user1" for s = 1 and "user2" for s = 2.
    auto t = [s](const char* base) { return VxString((base + std::to_string(s)).c_str()); };
    VxJob j;
    j.id(100 + s);
    j.pid(200 + s);
    j.pgrp(300 + s);
    j.priority(40 + s);
    j.p_agenda_priority(5 + s);
    j.p_agenda_cpus(6 + s);
    j.globalorder(7 + s);
    j.localorder(8 + s);
    j.flags(0x8000 + s);
    // Four statuses are taken from six with offsets 0 to 3, so they differ from one another within
    // a job. Between jobs they differ as long as the two s values are not equal modulo 6; 1 and 7
    // would give the same statuses and break the comparison of copies.
    const int statuses[] = {VxStatus::Running, VxStatus::Pending,  VxStatus::Blocked,
                            VxStatus::Failed,  VxStatus::Complete, VxStatus::Killed};
    j.status(VxStatus(statuses[s % 6]));
    j.maskstatus(VxStatus(statuses[(s + 1) % 6]));
    j.agendastatus(VxStatus(statuses[(s + 2) % 6]));
    j.subjobstatus(VxStatus(statuses[(s + 3) % 6]));
    j.user(t("user"));
    j.domain(t("domain"));
    j.password(t("secret"));
    // The markup characters and quotes make the XML form escape the name, which the round trip
    // then checks.
    j.name(t("name <&> \"q\""));
    j.label(t("label"));
    j.cluster(t("/cluster"));
    j.timesubmit(VxTime(1000 * s + 1));
    j.timestart(VxTime(1000 * s + 2));
    j.timecomplete(VxTime(1000 * s + 3));
    j.eta(VxTime(1000 * s + 4));
    j.data(t("(pkg=(frames=1-10))"));
    j.queue(t("queue"));
    j.env().set(VxString("HOME"), t("/home/u"));
    j.env().set_mask(s);
    j.env().set_cwd(t("/work"));
    j.cpus(10 + s);
    j.immediatecpus(20 + s);
    j.todo(30 + s);
    j.prototype(t("cmdrange"));
    j.kind(t("kind"));
    j.path(t("/types:/more"));
    j.reason(t("reason"));
    j.account(t("account"));
    j.notes(t("notes"));
    j.groups(t("linux"));
    j.hosts(t("node"));
    j.omithosts(t("bad"));
    j.omitgroups(t("old"));
    j.hostorder(t("-host.memory"));
    j.logpath(t("/logs"));
    j.restrictions(t("r"));
    j.requirements(t("host.os=='linux'"));
    j.reservations(t("host.processors="));
    j.dependency(t("done-job-a"));
    j.mailaddress(t("me@example.com"));
    j.prototypepath(t("/proto"));
    j.range(t("1-"));
    j.sourcehost(VxAddress(0x0A000000 + s));
    j.cpustally().running(s);
    j.todotally().complete(10 + s);
    // Only the key depends on s; that is enough to make the packed path map differ.
    j.pathmap().addToDirectMap(t("/from"), VxString("/to"));
    const char* texts[] = {"show", "shot", "seq", "client", "dept", "c1",   "c2",
                           "c3",   "c4",   "c5",  "pre",    "post", "apre", "apost"};
    // Runs parallel to the texts above, so both need the same order and the loop bound must equal
    // their length. The array's type selects the setter where a getter has the same name.
    void (VxJob::*setters[])(const VxString&) = {
        &VxJob::prod_show,         &VxJob::prod_shot,         &VxJob::prod_seq,     &VxJob::prod_client,
        &VxJob::prod_dept,         &VxJob::prod_custom1,      &VxJob::prod_custom2, &VxJob::prod_custom3,
        &VxJob::prod_custom4,      &VxJob::prod_custom5,      &VxJob::preflights,   &VxJob::postflights,
        &VxJob::agenda_preflights, &VxJob::agenda_postflights};
    for (int i = 0; i < 14; ++i)
        (j.*setters[i])(t(texts[i]));
    // From here on each list gets exactly one element, which keeps the checks on lengths and on
    // index 0 simple.
    VxSubjob* subjob = new VxSubjob();
    subjob->id(s);
    subjob->pid(100 + s);
    j.subjobs().push(subjob);
    VxVariable* variable = new VxVariable(100 + s);
    variable->name(t("v"));
    variable->cls(VX_VARIABLE_JOB);
    j.variables().push(variable);
    j.children().push(childJob(s));
    j.agenda().push(workItem("f" + std::to_string(s), 100 + s));
    j.p_agenda().push(workItem("p" + std::to_string(s), 100 + s));
    VxCallback* callback = new VxCallback();
    callback->code(t("print "));
    j.callbacks().push(callback);
    j.lastupdate(VxTime(1000 * s + 5));
    j.deadline(VxTime(1000 * s + 6));
    j.timeout(50 + s);
    j.agenda_timeout(60 + s);
    j.auto_migrate_count(70 + s);
    j.serverid(80 + s);
    // This counter and the two after it are not written in either form. They are set so that the
    // copy test can see which ways of copying carry them, using 90, 91 and 92 as distinct bases.
    j.count(90 + s);
    j.watch(91 + s);
    j.subjobswaiting(92 + s);
    j.retrysubjob(93 + s);
    j.retrywork(94 + s);
    j.retrywork_delay(95 + s);
    j.max_cpus(96 + s);
    return j;
}

// The job's top-level binary fields: id -> value bytes.
std::map<int, std::string> fieldsById(VxJob& job) {
    // Packs into the job's own buffer and copies each value out, so the map stays valid after the
    // job is packed again or deleted. A repeated id would keep its last value only.
    job.pack();
    bool ok = false;
    std::map<int, std::string> out;
    for (const PackedField& f : packedFields(job.packContents(), job.packSize(), ok))
        out[f.id] = f.value;
    EXPECT_TRUE(ok);
    return out;
}

// Counts the job itself as 1 and follows just the first child at each level, so it measures a
// chain and not the widest or deepest branch. It relies on get(0) giving null for an empty list.
int jobDepth(VxJob& job) {
    int depth = 1;
    for (VxJob* j = job.children().get(0); j != nullptr; j = j->children().get(0))
        ++depth;
    return depth;
}

TEST(VxJobTest, Defaults) {
    VxJob j;
    // The member pointer type picks the getter, since the setter has the same name. Note the mixed
    // conventions: some numbers use -1 for unset and others start at 0, while cpus starts at 1.
    const struct {
        const char* name;
        int (VxJob::*get)() const;
        int value;
    } rows[] = {
        {"id", &VxJob::id, 1},
        {"pid", &VxJob::pid, -1},
        {"pgrp", &VxJob::pgrp, -1},
        {"priority", &VxJob::priority, -1},
        {"p_agenda_priority", &VxJob::p_agenda_priority, -1},
        {"p_agenda_cpus", &VxJob::p_agenda_cpus, -1},
        {"globalorder", &VxJob::globalorder, 0},
        {"localorder", &VxJob::localorder, 0},
        {"flags", &VxJob::flags, 0},
        {"cpus", &VxJob::cpus, 1},
        {"immediatecpus", &VxJob::immediatecpus, 0},
        {"todo", &VxJob::todo, 0},
        {"timeout", &VxJob::timeout, -1},
        {"agenda_timeout", &VxJob::agenda_timeout, -1},
        {"auto_migrate_count", &VxJob::auto_migrate_count, 0},
        {"serverid", &VxJob::serverid, 0},
        {"count", &VxJob::count, 0},
        {"watch", &VxJob::watch, 0},
        {"subjobswaiting", &VxJob::subjobswaiting, 0},
        {"retrysubjob", &VxJob::retrysubjob, -1},
        {"retrywork", &VxJob::retrywork, -1},
        {"retrywork_delay", &VxJob::retrywork_delay, 0},
        {"max_cpus", &VxJob::max_cpus, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ((j.*row.get)(), row.value) << row.name;
    EXPECT_TRUE(j.none() && j.maskstatus().none() && j.agendastatus().none() && j.subjobstatus().none());
    EXPECT_EQ(j.timesubmit().value() + j.deadline().value() + j.eta().value(), 0);
    // Lengths are not negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(j.user().length() + j.data().length() + j.agenda_postflights().length(), 0);
    EXPECT_EQ(j.subjobs().length() + j.variables().length() + j.children().length() + j.agenda().length() +
                  j.p_agenda().length() + j.callbacks().length(),
              0);
    EXPECT_TRUE(j.pathmap().is_empty());
    EXPECT_EQ(j.type(), 1);
    EXPECT_EQ(str(j.typeXML()), "job");
    VxJobList list;
    EXPECT_EQ(list.type(), 5);
    EXPECT_EQ(str(list.typeXML()), "job_list");

    // A fresh job writes the server id as 0, not whatever its memory held.
    std::map<int, std::string> fields = fieldsById(j);
    // Field 42 is the server id; its first four bytes are the integer.
    EXPECT_EQ(hexBytes(fields[42].data(), 4), "00 00 00 00");
}

TEST(VxJobTest, FieldOrderOfBothForms) {
    VxJob j = fullySet(1);
    // Both forms are checked on a filled job here and the packed ids on a fresh one at the end:
    // fields at their default are written too, so the sequence does not depend on the content.
    EXPECT_EQ(fieldIds(j), kTags);
    // Maps a field id to the type number of the record nested in it. Field 10, the children, has
    // 5, the type that VxJobList reports.
    const std::map<int, int> nestedCodes = {{6, 2},   {62, 2},   {48, 2},  {49, 2},  {21, 32},  {22, 32},
                                            {23, 33}, {39, 33},  {24, 33}, {63, 33}, {43, 33},  {55, 33},
                                            {29, 49}, {50, 154}, {59, 13}, {7, 6},   {47, 121}, {10, 5},
                                            {11, 15}, {68, 15},  {13, 47}};
    std::vector<std::string> expected;
    const std::set<int> strings = {5,  38, 35, 8,  27, 9,  15, 33, 16, 40, 17, 18, 28, 57,
                                   36, 37, 53, 60, 41, 19, 34, 14, 30, 54, 56, 58, 64, 71,
                                   72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84};
    // Builds tags in the form fieldTags() gives: status, a nested record, is "6:4:2", the name is
    // "8:3" and the id "1:1". A field that is in neither table counts as an integer, so a new text
    // or nested field has to be entered above.
    for (int tag : kTags) {
        auto nested = nestedCodes.find(tag);
        if (nested != nestedCodes.end())
            expected.push_back(std::to_string(tag) + ":4:" + std::to_string(nested->second));
        else
            expected.push_back(std::to_string(tag) + (strings.count(tag) ? ":3" : ":1"));
    }
    EXPECT_EQ(fieldTags(j), expected);
    EXPECT_EQ(xmlElementNames(j), kNames);

    VxJob fresh;
    EXPECT_EQ(fieldIds(fresh), kTags);
    // Fixing the number catches a field that disappears from the job and from the tables in the
    // same edit.
    EXPECT_EQ(kTags.size(), 82u);
    EXPECT_EQ(kNames.size(), 82u);
}

// Python's own XML reader, knowing nothing of this library, finds the same elements.
TEST(VxJobTest, AnIndependentXmlReaderSeesTheElementNames) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    VxJob j = fullySet(2);
    const std::string path = dir.path() + "/job.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the other program opens it. The extra root element is needed because a document may have
    // only one, and the script looks for the object directly beneath it.
    std::ofstream(path) << "<root>" << xmlText(j) << "</root>";
    const std::string command =
        "python3 -c \"import sys, xml.etree.ElementTree as E; "
        "print(' '.join(c.tag for c in E.parse(sys.argv[1]).getroot().find('object')))\" " +
        path;
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, out)) > 0)
        text.append(buffer, n);
    // pclose() waits for the program and returns its exit status, so a parse error in the script
    // fails here and not just as a differing text.
    ASSERT_EQ(pclose(out), 0);
    std::string joined;
    for (const std::string& name : kNames)
        joined += (joined.empty() ? "" : " ") + name;
    // The script prints the names with single spaces between them, and print adds the line feed.
    EXPECT_EQ(text, joined + "\n");
}

TEST(VxJobTest, BothFormsRoundTripWithAChildJob) {
    VxJob j = fullySet(3);
    const std::string bytes = packedBytes(j);
    const std::string xml = xmlText(j);

    VxJob back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    EXPECT_EQ(packedBytes(back), bytes);
    VxJob fromXml;
    ASSERT_EQ(readXML(fromXml, xml), 0);
    EXPECT_EQ(xmlText(fromXml), xml);
    // A job read from XML packs to the same bytes as the original, so the XML form carries every
    // field that the packed form does.
    EXPECT_EQ(packedBytes(fromXml), bytes);

    for (VxJob* job : {&back, &fromXml}) {
        EXPECT_EQ(str(job->name()), "name <&> \"q\"3");
        // The fixture's numbers for s = 3: 96 + 3 here and 80 + 3 for the server id.
        EXPECT_EQ(job->max_cpus(), 99);
        EXPECT_EQ(job->serverid(), 83);
        EXPECT_EQ(job->sourcehost().value(), 0x0A000003);
        EXPECT_EQ(str(job->env().value(VxString("HOME"))), "/home/u3");
        ASSERT_EQ(job->children().length(), 1);
        VxJob* child = job->children().get(0);
        EXPECT_EQ(str(child->name()), "child3");
        ASSERT_EQ(child->agenda().length(), 1);
        EXPECT_EQ(str(child->agenda().get(0)->name()), "c3");
        // The child never set this; it has to arrive with the default of 1 and not take the
        // parent's 13.
        EXPECT_EQ(child->cpus(), 1);
        // Neither form carries these.
        EXPECT_EQ(job->count() + job->watch() + job->subjobswaiting(), 0);
    }
}

TEST(VxJobTest, DecodingBypassesTheSetters) {
    VxJob j;
    // The setter lifts anything below 1 to 1. Decoding stores what it reads, so code working on a
    // decoded job can meet 0 or a negative count, and the two cases after this loop keep it that
    // way.
    const struct {
        int value;
        int stored;
    } rows[] = {{0, 1}, {-3, 1}, {5, 5}, {1, 1}};
    for (const auto& row : rows) {
        j.cpus(row.value);
        EXPECT_EQ(j.cpus(), row.stored) << row.value;
    }
    VxJob decoded;
    ASSERT_EQ(readPacked(decoded, RecordBytes().integer(12, 0).packed()), 0);
    EXPECT_EQ(decoded.cpus(), 0);
    VxJob fromXml;
    ASSERT_EQ(unpackXML(fromXml, "<cpus>-4</cpus>"), 0);
    EXPECT_EQ(fromXml.cpus(), -4);

    // A stream with the name alone leaves every other member at its default.
    VxJob named;
    // Field 8 is the name. Fields absent from the stream are no error, and packing the result must
    // match a new job that was given just this name.
    ASSERT_EQ(readPacked(named, RecordBytes().text(8, "solo").packed()), 0);
    VxJob expected;
    expected.name(VxString("solo"));
    EXPECT_EQ(packedBytes(named), packedBytes(expected));
}

TEST(VxJobTest, TextSettersTakeBuffers) {
    VxJob j;
    // The length limits what is taken, so 3 of "abcde" gives "abc". A null buffer leaves the text
    // alone, while a length of 0 with a real buffer empties it; the two must not be confused.
    j.user("abcde", 3);
    EXPECT_EQ(str(j.user()), "abc");
    j.user(nullptr, 3);
    EXPECT_EQ(str(j.user()), "abc");
    j.user("abcde", 0);
    EXPECT_EQ(j.user().length(), 0);

    // The environment's text form adds to what the job holds.
    j.env().set(VxString("A"), VxString("1"));
    // Despite looking like the other text setters, this one merges: A from before stays and B is
    // added.
    j.env(VxString("B=2"));
    EXPECT_EQ(str(j.env().value(VxString("A"))), "1");
    EXPECT_EQ(str(j.env().value(VxString("B"))), "2");
}

// Each child level is two records (the list and the job), so the 512-record bound keeps
// jobs at the even levels 0 to 512: 257 of them.
TEST(VxJobTest, DeepBinaryNestingStopsAtTheBound) {
    const int levels = 10000;
    const std::string bottom = RecordBytes().text(8, "bottom").b;
    // Body lengths from the bottom up: a job holds field 10 (the list), the list its count
    // and field 10 (the next job).
    std::vector<int64_t> jobLength(levels + 1);
    // Every record states the length of all it contains, so the lengths have to be worked out from
    // the innermost job upwards before any byte is written from the outside in.
    jobLength[levels] = static_cast<int64_t>(bottom.size());
    for (int i = levels - 1; i >= 0; --i)
        jobLength[i] = 12 + (8 + 12 + jobLength[i + 1]);
    RecordBytes bytes;
    bytes.i32(1);
    // One level: the header of a job list, its count of 1, then the header of the single job
    // inside. The next round, or the bottom job, supplies that job's content.
    for (int i = 0; i < levels; ++i)
        bytes.tag(10, 4)
            .i32(5)
            .i32(8 + 12 + jobLength[i + 1])
            .integer(1, 1)
            .tag(10, 4)
            .i32(1)
            .i32(jobLength[i + 1]);
    bytes.raw(bottom);

    VxJob* job = new VxJob();
    // Passing the bound is not an error: decoding returns 0 and the levels beyond it are left out,
    // so "bottom" is never reached.
    ASSERT_EQ(job->unpack(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(jobDepth(*job), 257);
    // Copying and destroying walk the tree as deep as decoding built it.
    VxJob* copied = new VxJob(*job);
    EXPECT_EQ(jobDepth(*copied), 257);
    // The original goes first and the copy after it. This works only if the copy has children of
    // its own; shared ones would be deleted twice.
    delete job;
    delete copied;
}

TEST(VxJobTest, DeepXmlNestingIsRefused) {
    const int levels = 10000;
    std::string doc = "<p><version>1</version><object type = 'job'>";
    // Each level opens four elements, so the text nests about 40000 deep. The closing loop has to
    // end them in exactly the reverse order.
    for (int i = 0; i < levels; ++i)
        doc += "<children><object type = 'job_list'><item><object type = 'job'>";
    doc += "<name>bottom</name>";
    for (int i = 0; i < levels; ++i)
        doc += "</object></item></object></children>";
    doc += "</object></p>";
    VxJob job;
    // Gives the job some content, so the comparison after the refusal can show whether it was
    // touched.
    job.name(VxString("kept"));
    const std::string before = packedBytes(job);
    // Unlike the packed form, which cuts the nesting short and succeeds, XML that nests too deeply
    // fails with 4 and leaves the job as it was.
    EXPECT_EQ(job.unpackXML(&doc[0], static_cast<int>(doc.size())), 4);
    EXPECT_EQ(packedBytes(job), before);
}

// Which fields each way of copying carries: a field not carried keeps the target's value.
TEST(VxJobTest, WhatEachCopyCarries) {
    // The fields base() leaves: the companion job's numbers, three statuses, two texts,
    // the source host and the six lists.
    const std::set<int> notByBase = {69, 70, 62, 48, 49, 18, 58, 59, 7, 47, 10, 11, 68, 13};
    const struct {
        const char* name;
        // Returns the job to inspect: the target itself, or a new one from the copy constructor,
        // which the loop then has to delete.
        std::function<VxJob*(VxJob& target, const VxJob& source)> apply;
        // Ids of the fields that must still hold the target's own value afterwards.
        std::set<int> leaves;
        bool keepsCounters;  // count and watch of the target
        bool keepsWaiting;   // subjobswaiting of the target
    } rows[] = {
        {"copy", [](VxJob& t, const VxJob& s) { return &t.copy(s); }, {}, true, false},
        {"assignment", [](VxJob& t, const VxJob& s) { return &(t = s); }, {}, true, false},
        {"copy constructor", [](VxJob&, const VxJob& s) { return new VxJob(s); }, {}, false, false},
        {"base", [](VxJob& t, const VxJob& s) { return &t.base(s); }, notByBase, true, true},
    };
    VxJob source = fullySet(1);
    const std::map<int, std::string> sourceFields = fieldsById(source);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VxJob target = fullySet(2);
        // Sets a status on one list and a tally on another. Both belong to the list and not to its
        // elements, and the checks at the end expect them to survive.
        target.subjobs().status(VxStatus(VxStatus::Failed));
        VxStatusTally tally;
        tally.running(4);
        target.agenda().tally(tally);
        const std::map<int, std::string> targetFields = fieldsById(target);
        // Without this check a field with equal values in both jobs would pass whether it was
        // copied or not, and a wrong entry in the table would go unnoticed.
        for (int tag : kTags)
            ASSERT_NE(sourceFields.at(tag), targetFields.at(tag))
                << "the fixtures must differ in field " << tag;

        VxJob* result = row.apply(target, source);
        const std::map<int, std::string> fields = fieldsById(*result);
        for (int tag : kTags) {
            const bool left = row.leaves.count(tag) > 0;
            // Works in both directions: a field listed as left must not change, and a field not
            // listed must be carried, so a new field forgotten in one of the copies fails by its
            // id.
            EXPECT_EQ(fields.at(tag), left ? targetFields.at(tag) : sourceFields.at(tag)) << "field " << tag;
        }
        const bool fresh = result != &target;
        // The fixtures give a count of 91 in the source and 92 in the target, a watch of 92 and
        // 93, and a waiting number of 93 and 94. Copy and assignment keep the target's count and
        // watch but take the source's waiting number; the copy constructor starts count and watch
        // at 0.
        EXPECT_EQ(result->count(), fresh ? 0 : row.keepsCounters ? 92 : 91);
        EXPECT_EQ(result->watch(), fresh ? 0 : row.keepsCounters ? 93 : 92);
        EXPECT_EQ(result->subjobswaiting(), row.keepsWaiting ? 94 : 93);
        if (!fresh) {
            // Only the elements are copied: the lists' own status and tally stay.
            EXPECT_TRUE(result->subjobs().status().failed());
            EXPECT_EQ(result->agenda().tally().running(), 4);
        } else {
            delete result;
        }
    }
}

TEST(VxJobTest, DeepCopiesAreIndependent) {
    VxJob source = fullySet(1);
    const std::string before = packedBytes(source);
    VxJob copy(source);
    VxJob assigned;
    assigned = source;
    for (VxJob* j : {&copy, &assigned}) {
        VxJob* child = j->children().get(0);
        // A shared child would make the edits below change the source too, so there is no point in
        // going on.
        ASSERT_NE(child, source.children().get(0));
        // The edits reach a grandchild element, a list length, a variable and the environment,
        // each of which needs its own deep copy.
        child->agenda().get(0)->name(VxString("changed"));
        child->agenda().push(workItem("extra", 1));
        j->variables().get(0)->value(VxString("changed"));
        j->env().set(VxString("HOME"), VxString("/elsewhere"));
    }
    EXPECT_EQ(packedBytes(source), before);
}

TEST(VxJobTest, CopyFromItselfOrFromItsOwnChild) {
    VxJob j = fullySet(1);
    // Adds a third level, so that the child assigned further down has a child of its own to bring
    // along.
    j.children().get(0)->children().push(childJob(9));
    const std::string before = packedBytes(j);
    VxJob& same = j;
    // Assignment and copy() are both tried on the job itself; clearing the lists before copying
    // them would leave it without children.
    j = same;
    j.copy(j);
    EXPECT_EQ(packedBytes(j), before);
    ASSERT_EQ(j.children().length(), 1);

    // The child is deleted with the job's old list, after its members were read.
    VxJob* child = j.children().get(0);
    // Saved beforehand because the child is gone after the assignment, and the pointer must not be
    // used any more.
    const std::string childBytes = packedBytes(*child);
    j = *child;
    EXPECT_EQ(packedBytes(j), childBytes);
    ASSERT_EQ(j.children().length(), 1);
    // The job has become its former child, so the former grandchild "child9" is now its direct
    // child.
    EXPECT_EQ(str(j.children().get(0)->name()), "child9");

    // The same through copy() from a grandchild.
    VxJob k = fullySet(2);
    k.children().get(0)->children().push(childJob(8));
    // The source sits two levels down in a list that this call replaces. It has no children and
    // one agenda item, and the target must end up with exactly that.
    k.copy(*k.children().get(0)->children().get(0));
    EXPECT_EQ(str(k.name()), "child8");
    EXPECT_EQ(k.children().length(), 0);
    EXPECT_EQ(k.agenda().length(), 1);
}

TEST(VxJobTest, SchedulingKey) {
    VxJob plain;
    // The unset texts add nothing, which leaves the priority of -1 followed by flags, local order,
    // global order, watch and deadline, all 0.
    EXPECT_EQ(str(plain.stub()), "-100000");

    VxJob j;
    j.cluster(VxString("/c"));
    j.priority(50);
    j.reservations(VxString("host.processors=2"));
    j.restrictions(VxString("r"));
    j.requirements(VxString("q"));
    j.groups(VxString("g"));
    j.hosts(VxString("h"));
    j.flags(4);
    j.localorder(-2);
    j.globalorder(3);
    j.watch(7);
    j.omithosts(VxString("oh"));
    j.omitgroups(VxString("og"));
    j.deadline(VxTime(-5));
    // The parts are joined without separators: "/c", 50, the reservations, "r", "q", "g", "h",
    // then 4, -2, 3, 7, "oh", "og" and -5. The restrictions come before the requirements, though
    // they were set the other way round here.
    EXPECT_EQ(str(j.stub()), "/c50host.processors=2rqgh4-237ohog-5");

    // Jobs with the same key count as alike, so each row states whether a change to that member
    // has to produce a different key.
    const struct {
        const char* change;
        std::function<void(VxJob&)> apply;
        bool sameKey;
    } rows[] = {
        {"name", [](VxJob& x) { x.name(VxString("other")); }, true},
        {"user", [](VxJob& x) { x.user(VxString("other")); }, true},
        {"timeout", [](VxJob& x) { x.timeout(99); }, true},
        {"lists", [](VxJob& x) { x.agenda().push(workItem("f", 1)); }, true},
        {"count", [](VxJob& x) { x.count(4); }, true},
        {"watch", [](VxJob& x) { x.watch(8); }, false},
        {"deadline", [](VxJob& x) { x.deadline(VxTime(6)); }, false},
        {"omitgroups", [](VxJob& x) { x.omitgroups(VxString("x")); }, false},
    };
    for (const auto& row : rows) {
        VxJob changed(j);
        // The copy constructor starts watch at 0, and watch is part of the key. Without restoring
        // it the keys would differ in every row, whatever the change.
        changed.watch(7);
        row.apply(changed);
        EXPECT_EQ(changed.stub() == j.stub(), row.sameKey) << row.change;
    }
}

// True needs a host.processors reservation above 1. It may stand anywhere in the list, as after
// host.memory=512, but the global form does not count, and 0, an empty value and "all" all give
// false.
TEST(VxJobTest, Multiprocessor) {
    const struct {
        const char* reservations;
        bool multi;
    } rows[] = {
        {"", false},
        {"host.processors=1", false},
        {"host.processors=2", true},
        {"host.processors=all", false},  // "all" counts 1
        {"host.memory=512,host.processors=4", true},
        {"global.processors=4", false},
        {"host.processors=0", false},
        {"host.processors=", false},
    };
    for (const auto& row : rows) {
        VxJob j;
        j.reservations(VxString(row.reservations));
        EXPECT_EQ(j.multiprocessor(), row.multi) << row.reservations;
    }
}

TEST(VxJobTest, FlagsAndPredicates) {
    VxJob j;
    EXPECT_EQ(str(j.flagsstring()), "0");
    j.flags(0x8004);
    // 0x8004 is 0x8000, written "p_agenda", plus 0x4, written "grid"; lower bits come first in the
    // text.
    EXPECT_EQ(str(j.flagsstring()), "grid,p_agenda");
    // Sets another flag first: if the text were added to it, the result would be 0x8204.
    j.flags(0x200);
    j.flagsstring(VxString("grid,p_agenda"));  // replaces, does not add
    EXPECT_EQ(j.flags(), 0x8004);
    // A number in place of names is taken as the value itself.
    j.flagsstring(VxString("12"));
    EXPECT_EQ(j.flags(), 12);

    // The grid flag, 0x4, counts only with more than one cpu, while elite depends on 0x200 alone.
    // The last row sets every bit except these two, so reacting to a wrong bit would show.
    const struct {
        int flags;
        int cpus;
        bool grid;
        bool elite;
    } rows[] = {
        {0x4, 1, false, false}, {0x4, 2, true, false},     {0x200, 2, false, true},
        {0x204, 8, true, true}, {~0x204, 8, false, false},
    };
    for (const auto& row : rows) {
        VxJob x;
        x.flags(row.flags);
        x.cpus(row.cpus);
        EXPECT_EQ(x.grid(), row.grid) << row.flags;
        EXPECT_EQ(x.elite(), row.elite) << row.flags;
    }

    // Follows the same rules as VxJobId::sid(): the sign comes from the id, a divisor of 0 gives
    // 0, and INT_MIN with -1 gives 0 where a 32-bit remainder would be undefined.
    const struct {
        int id;
        int n;
        int sid;
    } sids[] = {{10, 3, 1}, {-7, 3, -1}, {10, 0, 0}, {INT_MIN, -1, 0}, {INT_MIN, 7, -2}, {5, -3, 2}};
    for (const auto& row : sids) {
        VxJob x;
        x.id(row.id);
        EXPECT_EQ(x.sid(row.n), row.sid) << row.id << " % " << row.n;
    }
}

TEST(VxJobTest, PackageData) {
    // Text that cannot be read gives an empty package and no error; even a leading blank before
    // the bracket is enough for that.
    const char* unread[] = {"", "abc", " (a=1)"};
    for (const char* data : unread) {
        VxJob j;
        j.data(VxString(data));
        VxPackage p = j.package();
        EXPECT_EQ(p.name().length() + p.value().length() + p.length(), 0) << data;
    }
    VxPackage tree(VxString("job"), VxString("v"));
    tree.push(new VxPackage(VxString("frames"), VxString("1-10")));
    // The value contains brackets, an equals sign and a backslash, which are also part of the
    // package syntax, so it comes back unchanged only if writing escapes them and reading undoes
    // it.
    tree.push(new VxPackage(VxString("odd"), VxString("a)(b=\\c")));
    VxJob j;
    j.package(tree);
    // The job keeps the package as its compact text in data, and package() builds the tree from
    // that text, so the round trip goes through the string and not through a stored tree.
    EXPECT_EQ(str(j.data()), str(tree.compact()));
    EXPECT_EQ(str(j.package().compact()), str(tree.compact()));
    ASSERT_EQ(j.package().length(), 2);
    EXPECT_EQ(str(j.package().get(1)->value()), "a)(b=\\c");
}

}  // namespace
