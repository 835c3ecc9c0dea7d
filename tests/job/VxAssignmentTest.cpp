/*
 * Holds the assignment record to a byte form fixed in advance, to its XML form and to its copy
 * rules. The hex constant passes through unhex and readPacked into an assignment that is then
 * checked member by member, so the decoder is not judged only by what the encoder writes. The
 * round-trip checks add the encoder: a record is written, read into a fresh one and written again,
 * and the two outputs must match. fill supplies a record with recognisable values for the copy and
 * list tests. Each test builds its own records, so the tests can run in any order.
 */
#include "job/VxAssignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

// An assignment as a worker sends it: a job with a three-item agenda and a label, subjob
// 2 on node7, develop set, one work item filed under its work id, a path map with one
// pair and a server address. Written by tests/job/assignment_bytes.py from the record
// layouts, not by this library's encoder.
const char* const kWorkerAssignment =
    "000000010001000400000001000000a800010001000012670008000300000004"
    "73686f74000b00040000000f0000007a0001000100000003000a00040000000e"
    "0000001a0001000300000002663100060001000012670008000100000000000a"
    "00040000000e0000001a00010003000000026632000600010000126700080001"
    "00000001000a00040000000e0000001a00010003000000026633000600010000"
    "12670008000100000002001b00030000000672656e6465720002000400000004"
    "0000001d0001000100000002000200010000126700030003000000056e6f6465"
    "370003000100002329000400010000232a000500040000002a00000018000100"
    "0100001267000200010000000200030001000000080006000100000064000700"
    "01000000c800080004000000460000003d0001000100000001000a0003000000"
    "07343731313a6632001e00040000000e0000001a000100030000000266320006"
    "00010000126700080001000000010009000601000a0004000000210000000800"
    "0100016553f100000b00040000007a000000080001000100000000000c000400"
    "00000d00000008000100010a000105000d00010000000a000e00010000001400"
    "0f00040000009a00000052000100040000003800000024000100010000000100"
    "0a0003000000062f6d6e742f61001e0003000000062f6e65742f610002000400"
    "000037000000160001000100000001000a0003000000062f6d6e742f61001000"
    "03000000062f6d6e742f610011000100000005";

// Takes two hex digits at a time and appends the byte they spell, so "73" becomes 0x73, the letter
// s. A last digit without a partner is dropped, and a pair that does not start with a hex digit
// makes std::stoi throw.
std::string unhex(const char* hex) {
    std::string out;
    // p[0] is tested before p[1], so the terminator stops the loop before the byte behind it is
    // looked at.
    for (const char* p = hex; p[0] != '\0' && p[1] != '\0'; p += 2)
        out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    return out;
}

// The seven plain counters and positions get 11 to 17, each a different number, so two members
// swapped in a copy or a record show up as a wrong value. The members that are in neither written
// form, such as host, sid and port, are left alone; a test that needs them sets them itself.
void fill(VxAssignment& a) {
    a.job().id(31);
    a.job().name(VxString("comp"));
    a.subjob().id(4);
    a.subjob().host(VxString("node3"));
    a.jobstats().maxthreads(6);
    a.procid(11);
    a.threadid(12);
    a.order(13);
    a.outpos(14);
    a.errpos(15);
    a.outstartpos(16);
    a.errstartpos(17);
    a.develop(1);
    a.serveraddress(VxAddress(0x0A000001));
    a.pathmap().addToDirectMap(VxString("/a"), VxString("/b"));
    a.automounted(VxString("/a"));
    VxWork* w = new VxWork();
    w->name(VxString("w1"));
    // set takes the value first and the key second. The key follows the pattern of a work id, job
    // id, colon and item name, here job 31 and item w1.
    a.work().set(w, VxString("31:w1"));
    VxVariable* v = new VxVariable();
    v->name(VxString("frames"));
    a.variable().set(v, VxString("frames"));
    a.timestart() = VxTime(1234);
}

// Even a default assignment writes every field: the receiver relies on finding all of
// them, nested records included.
TEST(VxAssignmentTest, DefaultAssignmentWritesAllSeventeenFieldsInOrder) {
    // missing is the one flag that starts at 1; started and verified start at 0. Later tests use
    // that 1 to see that decoding and copying leave the flag alone.
    VxAssignment a;
    EXPECT_EQ(a.missing(), 1);
    EXPECT_EQ(a.started(), 0);
    EXPECT_EQ(a.verified(), 0);
    EXPECT_EQ(a.port(), 0);
    EXPECT_EQ(a.develop(), 0);
    for (int v :
         {a.procid(), a.threadid(), a.order(), a.outpos(), a.errpos(), a.outstartpos(), a.errstartpos()})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(a.work().length(), 0);
    EXPECT_EQ(a.variable().length(), 0);
    EXPECT_EQ(a.timestart().value(), 0);
    EXPECT_EQ(a.lastpost().value(), 0);
    EXPECT_EQ(a.serveraddress().value(), 0);
    EXPECT_EQ(str(a.host()), "");
    EXPECT_EQ(str(a.sid()), "");
    EXPECT_EQ(str(a.automounted()), "");
    // A default job has id 1, not 0, so a zero test does not recognise an unset job.
    EXPECT_EQ(a.job().id(), 1);

    // Each entry is field number, kind and, for a nested record, its record type. The worker's
    // bytes show the same parts: 0002 0004 00000004 is field 2, kind 4, type 4, listed here as
    // 2:4:4. Kind 1 is a four-byte integer, kind 3 a string with its length in front, and kind 6 a
    // single byte, used for develop.
    EXPECT_EQ(fieldTags(a), (std::vector<std::string>{"1:4:1", "2:4:4", "3:1", "4:1", "5:4:42", "6:1", "7:1",
                                                      "8:4:70", "9:6", "10:4:33", "11:4:122", "12:4:13",
                                                      "13:1", "14:1", "15:4:154", "16:3", "17:1"}));
    // The elements stand in the same order as the packed fields above, so the two lists can be
    // read side by side: the ninth, develop, is field 9, and order comes last as field 17.
    EXPECT_EQ(xmlElementNames(a),
              (std::vector<std::string>{"job", "subjob", "proc_id", "thread_id", "stats", "outpos", "errpos",
                                        "work", "develop", "time_start", "variable", "server_address",
                                        "outstartpos", "errstartpos", "pathmap", "automounted", "order"}));
    EXPECT_EQ(a.type(), 25);
    EXPECT_EQ(str(a.typeXML()), "assignment");
}

// The main road: what the worker sends, decoded member by member.
TEST(VxAssignmentTest, DecodesAWorkerAssignment) {
    // The expected values can be found in the hex: 00001267 is 4711, 00002329 is 9001 and 6553f100
    // is 1700000000. A change to the record layout that breaks this test also breaks reading what
    // a worker in this format sends.
    VxAssignment a;
    ASSERT_EQ(readPacked(a, unhex(kWorkerAssignment)), 0);

    EXPECT_EQ(a.job().id(), 4711);
    EXPECT_EQ(str(a.job().name()), "shot");
    EXPECT_EQ(str(a.job().label()), "render");
    ASSERT_EQ(a.job().agenda().length(), 3);
    const char* names[] = {"f1", "f2", "f3"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const VxWork* w = a.job().agenda().get(i);
        EXPECT_EQ(str(w->name()), names[i]);
        EXPECT_EQ(w->pid(), 4711);
        EXPECT_EQ(w->id(), i);
        // The agenda items in the bytes hold only a name, a pid and an id. The work id is
        // therefore derived, from pid and name: 4711 and f1 give 4711:f1.
        EXPECT_EQ(str(w->workid()), std::string("4711:") + names[i]);
    }
    EXPECT_EQ(a.subjob().id(), 2);
    EXPECT_EQ(a.subjob().pid(), 4711);
    EXPECT_EQ(str(a.subjob().host()), "node7");
    EXPECT_EQ(a.procid(), 9001);
    EXPECT_EQ(a.threadid(), 9002);
    EXPECT_EQ(a.jobstats().jobid(), 4711);
    EXPECT_EQ(a.jobstats().subid(), 2);
    EXPECT_EQ(a.jobstats().maxthreads(), 8);
    EXPECT_EQ(a.outpos(), 100);
    EXPECT_EQ(a.errpos(), 200);
    ASSERT_EQ(a.work().length(), 1);
    // The hash is searched by the full work id, not by the item's name. The item found has id 1,
    // the same as the second agenda entry, whose ids count from 0.
    const VxWork* filed = a.work().get(VxString("4711:f2"));
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->id(), 1);
    EXPECT_EQ(a.develop(), 1);
    EXPECT_EQ(a.timestart().value(), 1700000000);
    EXPECT_EQ(a.variable().length(), 0);
    EXPECT_EQ(a.serveraddress().value(), 0x0A000105);
    EXPECT_EQ(a.outstartpos(), 10);
    EXPECT_EQ(a.errstartpos(), 20);
    const VxString* to = a.pathmap().directmap().get(VxString("/mnt/a"));
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(str(*to), "/net/a");
    ASSERT_EQ(a.pathmap().directmap_keys().length(), 1);
    EXPECT_EQ(str(*a.pathmap().directmap_keys().get(0)), "/mnt/a");
    EXPECT_EQ(str(a.automounted()), "/mnt/a");
    EXPECT_EQ(a.order(), 5);
    // The worker's host name is in neither form: the receiver sets it.
    EXPECT_EQ(str(a.host()), "");
    EXPECT_EQ(a.missing(), 1);

    // Our own encoder reads back what it writes of it, in both forms.
    const std::string bytes = packedBytes(a);
    // The second reading is compared with this encoder's own output. The test does not ask for
    // that output to equal the worker's hex byte for byte.
    VxAssignment back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    EXPECT_EQ(packedBytes(back), bytes);
    // Packing the record that came from XML compares the two forms in one step: a packed field
    // that the XML loses or alters changes these bytes.
    VxAssignment fromXml;
    ASSERT_EQ(readXML(fromXml, xmlText(a)), 0);
    EXPECT_EQ(packedBytes(fromXml), bytes);
}

// A form cut short anywhere fails or stops without reading past its end (the sanitizer
// build watches), and never touches the memory-only members.
TEST(VxAssignmentTest, EveryPrefixOfTheWorkerFormIsSafe) {
    const std::string bytes = unhex(kWorkerAssignment);
    // n runs from the empty input up to one byte short of the whole form, with a fresh assignment
    // for each cut so that nothing carries over from the one before.
    for (size_t n = 0; n < bytes.size(); ++n) {
        VxAssignment a;
        std::string cut = bytes.substr(0, n);
        // The result is left unchecked because both outcomes are allowed: a cut may be refused, or
        // may end the reading early.
        readPacked(a, cut);
        EXPECT_EQ(a.missing(), 1);
        EXPECT_EQ(str(a.host()), "");
    }
}

// The form holds field 3 alone, so procid goes from 7 to 55 while outpos keeps its 9. Reading into
// an assignment already in use therefore mixes old and new values; a caller who wants only what
// was sent must start from a fresh one.
TEST(VxAssignmentTest, AFieldMissingFromTheFormKeepsTheMember) {
    VxAssignment a;
    a.outpos(9);
    a.procid(7);
    ASSERT_EQ(readPacked(a, RecordBytes().integer(3, 55).packed()), 0);
    EXPECT_EQ(a.procid(), 55);
    EXPECT_EQ(a.outpos(), 9);
}

TEST(VxAssignmentTest, DevelopIsOneOrZeroInXml) {
    for (unsigned char flag : {0, 1}) {
        VxAssignment a;
        a.develop(flag);
        const std::string xml = xmlText(a);
        const std::string element = std::string("<develop>") + (flag ? "1" : "0") + "</develop>";
        EXPECT_NE(xml.find(element), std::string::npos) << xml;
        VxAssignment back;
        // The reader starts with the opposite flag, so the check passes only if the element is
        // really read; a default of 0 would hide a lost zero.
        back.develop(flag ? 0 : 1);
        ASSERT_EQ(readXML(back, xml), 0);
        EXPECT_EQ(back.develop(), flag);
    }
}

// copy carries the instance's description but leaves what the target's worker keeps of
// its own: the work and variable hashes, the start time and the memory-only members.
TEST(VxAssignmentTest, CopyCarriesTheListedMembersOnly) {
    // Source and target get different values in the members that copy must leave alone, such as
    // port 80 against 81 and start time 1234 against 5. A member copied by mistake then shows the
    // source's number.
    VxAssignment source;
    fill(source);
    source.host(VxString("src"));
    source.sid(VxString("s1"));
    source.port(80);
    source.verified(1);
    source.started(1);
    source.missing(0);
    source.lastpost() = VxTime(99);

    VxAssignment target;
    VxWork* own = new VxWork();
    own->name(VxString("mine"));
    target.work().set(own, VxString("1:mine"));
    target.timestart() = VxTime(5);
    target.host(VxString("dst"));
    target.port(81);
    target.copy(source);

    EXPECT_EQ(target.job().id(), 31);
    EXPECT_EQ(str(target.job().name()), "comp");
    EXPECT_EQ(target.subjob().id(), 4);
    EXPECT_EQ(target.jobstats().maxthreads(), 6);
    // The two times are cast to int so that they fit the same table; their values here are tiny.
    // The rows from port down expect the target's own or default values, the rows above them the
    // source's.
    const struct {
        const char* name;
        int got;
        int want;
    } rows[] = {
        {"procid", target.procid(), 11},
        {"threadid", target.threadid(), 12},
        {"order", target.order(), 13},
        {"outpos", target.outpos(), 14},
        {"errpos", target.errpos(), 15},
        {"outstartpos", target.outstartpos(), 16},
        {"errstartpos", target.errstartpos(), 17},
        {"develop", target.develop(), 1},
        {"port", target.port(), 81},
        {"verified", target.verified(), 0},
        {"started", target.started(), 0},
        {"missing", target.missing(), 1},
        {"timestart", static_cast<int>(target.timestart().value()), 5},
        {"lastpost", static_cast<int>(target.lastpost().value()), 0},
        {"work items", target.work().length(), 1},
        {"variables", target.variable().length(), 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.got, row.want) << row.name;
    EXPECT_NE(target.work().get(VxString("1:mine")), nullptr);
    EXPECT_EQ(target.serveraddress().value(), 0x0A000001);
    ASSERT_NE(target.pathmap().directmap().get(VxString("/a")), nullptr);
    EXPECT_EQ(str(target.automounted()), "/a");
    EXPECT_EQ(str(target.host()), "dst");
    EXPECT_EQ(str(target.sid()), "");

    // The copy is deep: changing the source later leaves the target alone.
    source.job().name(VxString("changed"));
    // The source now maps /a to /c. If the two records shared one path map, the target would show
    // /c here instead of /b.
    source.pathmap().addToDirectMap(VxString("/a"), VxString("/c"));
    EXPECT_EQ(str(target.job().name()), "comp");
    EXPECT_EQ(str(*target.pathmap().directmap().get(VxString("/a"))), "/b");

    // The copy constructor follows the same split as copy, but has no earlier target to preserve:
    // the members left out come up with their defaults. The start time is 0, not the source's
    // 1234, and missing is 1 although the source has 0.
    VxAssignment constructed(source);
    EXPECT_EQ(constructed.missing(), 1);
    EXPECT_EQ(constructed.started(), 0);
    EXPECT_EQ(constructed.work().length(), 0);
    EXPECT_EQ(constructed.variable().length(), 0);
    EXPECT_EQ(constructed.timestart().value(), 0);
    EXPECT_EQ(constructed.procid(), 11);

    // Assigning through a reference avoids the compiler's warning about self-assignment. An
    // assignment that cleared the target before reading the source would lose the job id here.
    VxAssignment& self = target;
    target = self;
    EXPECT_EQ(target.job().id(), 31);
    EXPECT_EQ(target.work().length(), 1);
}

TEST(VxAssignmentTest, BothFormsRoundTripWithHashesAndAsAList) {
    VxAssignmentList list;
    VxAssignment* a = new VxAssignment();
    fill(*a);
    // The list owns the record from here on, but a stays usable for the comparisons below because
    // the list lives to the end of the test. The second entry, all defaults, checks that an
    // unfilled record also keeps its place.
    list.pushOwned(a);
    list.pushOwned(new VxAssignment());
    const std::string bytes = packedBytes(list);
    const std::string xml = xmlText(list);

    VxAssignmentList back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    VxAssignmentList fromXml;
    ASSERT_EQ(readXML(fromXml, xml), 0);
    for (VxAssignmentList* l : {&back, &fromXml}) {
        ASSERT_EQ(l->length(), 2);
        VxAssignment* first = l->get(0);
        EXPECT_EQ(packedBytes(*first), packedBytes(*a));
        ASSERT_NE(first->work().get(VxString("31:w1")), nullptr);
        ASSERT_NE(first->variable().get(VxString("frames")), nullptr);
        EXPECT_EQ(str(first->variable().get(VxString("frames"))->name()), "frames");
        EXPECT_EQ(first->timestart().value(), 1234);
    }
    // Each list is written again in the form it was read from, which also covers the default
    // second entry that the loop above does not look into.
    EXPECT_EQ(packedBytes(back), bytes);
    EXPECT_EQ(xmlText(fromXml), xml);
    EXPECT_EQ(list.type(), 26);
    EXPECT_EQ(str(list.typeXML()), "assignment_list");
    // 70 and 122 are the type numbers that the assignment's own fields 8 and 11 carry, as the tag
    // list in the first test shows.
    EXPECT_EQ(VxWorkHash().type(), 70);
    EXPECT_EQ(VxVariableHash().type(), 122);
    EXPECT_EQ(str(VxWorkHash().typeXML()), "work_hash");
    EXPECT_EQ(str(VxVariableHash().typeXML()), "variable_hash");
}

}  // namespace
