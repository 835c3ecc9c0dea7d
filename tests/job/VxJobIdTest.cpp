/*
 * Checks the short text forms of job ids ("12.3", "12.*") and work ids ("12:frame7"), reading and
 * writing, along with the remainder that sid() computes. The tables pair a text with the numbers
 * it reads as, or the numbers with the text they write, and then read that text back. Later tests
 * make sure that copies are independent and that the ids and their containers survive the packed
 * or the XML form, which carry more than the text does.
 */
#include "job/VxJobId.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "job/VxWorkId.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

// The id ends at the first dot. With nothing behind the dot the sub id is -1, a lone "*" is -2,
// and anything else is read as a number, so "12.x" gives 0 and "12.3.4" gives 3. Numbers too large
// for 32 bits stop at the nearest limit and do not wrap.
TEST(VxJobIdTest, ReadsTextForms) {
    const struct {
        const char* text;
        int id, subid;
    } rows[] = {
        {"12", 12, -1},
        {"12.3", 12, 3},
        {"12.*", 12, -2},
        {"12.", 12, -1},
        {".5", 0, 5},
        {"12.x", 12, 0},
        {"12.3.4", 12, 3},
        {"12.-2", 12, -2},
        {"abc", 0, -1},
        {"", 0, -1},
        {" -7.*x", -7, 0},  // "*x" is not "*"
        {"99999999999.99999999999", INT_MAX, INT_MAX},
        {"-99999999999", INT_MIN, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        VxJobId id(VxString(row.text));
        EXPECT_EQ(id.id(), row.id);
        EXPECT_EQ(id.subid(), row.subid);
        // Starts with a sub id of 1, so a text without one, such as "12", has to reset it to -1
        // and not leave the old value standing.
        VxJobId reused(1, 1);
        reused.value(VxString(row.text));
        EXPECT_EQ(reused.subid(), row.subid);
    }
}

TEST(VxJobIdTest, WritesTextFormsThatReadBack) {
    // Reading back is not always exact, hence the separate column: a sub id below -2 has no text
    // form, so 12 with -5 is written as "12" and comes back as -1.
    const struct {
        int id, subid;
        const char* text;
        int readSubid;
    } rows[] = {
        {12, -1, "12", -1}, {12, 0, "12.0", 0}, {12, -2, "12.*", -2},
        {12, -5, "12", -1}, {-1, -1, "-1", -1}, {-3, 4, "-3.4", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const VxJobId id(row.id, row.subid);
        EXPECT_EQ(str(id.value()), row.text);
        const VxJobId back(id.value());
        EXPECT_EQ(back.id(), row.id);
        EXPECT_EQ(back.subid(), row.readSubid);
    }
    EXPECT_EQ(str(VxJobId().value()), "-1");
    std::ostringstream out;
    out << VxJobId(5, -2);
    EXPECT_EQ(out.str(), "5.*");
}

TEST(VxJobIdTest, SidKeepsTheSignOfTheIdAndSurvivesEveryDivisor) {
    // The divisor's sign plays no part: 10 with -4 gives 2 and -10 with 4 gives -2. INT_MIN with
    // -1 needs care because the quotient does not fit in 32 bits, which leaves the remainder
    // undefined in C++ and can trap. INT_MIN with 7 gives -2, since 7 * 306783378 is 2147483646.
    const struct {
        int id, n, sid;
    } rows[] = {
        {10, 4, 2},       {-10, 4, -2},
        {10, -4, 2},      {7, 1, 0},
        {7, 0, 0},         // not a divisor: no trap
        {INT_MIN, -1, 0},  // overflows in 32 bits
        {INT_MIN, 7, -2}, {INT_MAX, INT_MIN, INT_MAX},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " % " + std::to_string(row.n));
        EXPECT_EQ(VxJobId(row.id).sid(row.n), row.sid);
    }
}

TEST(VxWorkIdTest, ReadsTextForms) {
    // The split is at the first colon, so a name may contain further ones: "12:a:b" is item 12
    // named "a:b". A missing or unreadable id reads as 0, although a default item has -1.
    const struct {
        const char* text;
        int id;
        const char* name;
    } rows[] = {
        {"12:frame7", 12, "frame7"}, {"12", 12, ""}, {"12:", 12, ""}, {":frame7", 0, "frame7"},
        {"12:a:b", 12, "a:b"},       {"", 0, ""},    {"x:y", 0, "y"}, {"12345678901234:z", INT_MAX, "z"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        VxWorkId w(VxString(row.text));
        EXPECT_EQ(w.id(), row.id);
        EXPECT_EQ(str(w.name()), row.name);
        // The text has no place for this number, so an item built from text is left at the
        // default.
        EXPECT_EQ(w.workid(), -1);
    }
    // The name is replaced, the item's id number kept.
    VxWorkId w(3, VxString("old name"));
    w.workid(44);
    w.value(VxString("9:new"));
    EXPECT_EQ(str(w.name()), "new");
    EXPECT_EQ(w.workid(), 44);
    // Without a colon the name becomes empty; the "new" from the previous text must not remain.
    w.value(VxString("9"));
    EXPECT_EQ(str(w.name()), "");
    // Reading the item's own name as a text.
    w.name(VxString("4:x:y"));
    // The argument can be the very string that value() overwrites, so the id and the new name both
    // have to be taken from "4:x:y" before the name changes.
    w.value(w.name());
    EXPECT_EQ(w.id(), 4);
    EXPECT_EQ(str(w.name()), "x:y");
}

TEST(VxWorkIdTest, WritesTextFormsThatReadBack) {
    const struct {
        int id;
        const char* name;
        const char* text;
    } rows[] = {
        {12, "frame7", "12:frame7"},
        {12, "a:b", "12:a:b"},
        {12, "", "12"},
        {-1, "", "-1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        VxWorkId w(row.id, VxString(row.name));
        // Set only to show that it does not leak into the text; reading back therefore compares
        // just the id and the name. With an empty name the colon is left out as well.
        w.workid(8);  // not part of the text
        EXPECT_EQ(str(w.value()), row.text);
        VxWorkId back(w.value());
        EXPECT_EQ(back.id(), row.id);
        EXPECT_EQ(str(back.name()), row.name);
    }
    EXPECT_EQ(str(VxWorkId().value()), "-1");
    std::ostringstream out;
    out << VxWorkId(4, VxString("f"));
    EXPECT_EQ(out.str(), "4:f");
}

TEST(VxJobIdTest, CopiesAreIndependent) {
    VxWorkId a(1, VxString("x"));
    a.workid(2);
    VxWorkId b(a);
    // Changing the source after the copy was made exposes any state the two still share.
    a.name(VxString("y"));
    a.workid(3);
    EXPECT_EQ(str(b.name()), "x");
    EXPECT_EQ(b.workid(), 2);

    VxJobId j(4, 5);
    VxJobId k;
    k = j;
    j.subid(-2);
    EXPECT_EQ(k.subid(), 5);
}

TEST(VxJobIdTest, RecordForms) {
    VxJobId j(12, -2);
    // The special sub id travels as the plain number -2; the "*" belongs to the text form alone.
    EXPECT_EQ(packedBytes(j), RecordBytes().integer(1, 12).integer(2, -2).packed());
    EXPECT_EQ(xmlElementNames(j), (std::vector<std::string>{"id", "sub_id"}));

    VxWorkId w(12, VxString("frame7"));
    w.workid(4);
    EXPECT_EQ(packedBytes(w), RecordBytes().integer(1, 12).text(2, "frame7").integer(3, 4).packed());
    EXPECT_EQ(xmlElementNames(w), (std::vector<std::string>{"id", "name", "work_id"}));
    std::string xml = xmlText(w);
    VxWorkId back;
    ASSERT_EQ(readXML(back, xml), 0);
    EXPECT_EQ(str(back.value()), "12:frame7");
    // Unlike the text form, the record forms carry the work id, so 4 survives here.
    EXPECT_EQ(back.workid(), 4);
}

TEST(VxJobIdTest, ContainersTravelInBothForms) {
    // The type numbers and XML names are part of the stored form, so changing one makes existing
    // data unreadable as that container.
    VxJobIdList ids;
    ids.push(new VxJobId(1, 2));
    ids.push(new VxJobId(3, -2));
    EXPECT_EQ(ids.type(), 18);
    EXPECT_EQ(str(ids.typeXML()), "job_id_list");
    std::string bytes = packedBytes(ids);
    VxJobIdList back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    ASSERT_EQ(back.length(), 2);
    EXPECT_EQ(str(back.get(1)->value()), "3.*");

    VxWorkIdList works;
    works.push(new VxWorkId(VxString("5:a:b")));
    EXPECT_EQ(works.type(), 60);
    EXPECT_EQ(str(works.typeXML()), "work_id_list");
    std::string xml = xmlText(works);
    VxWorkIdList worksBack;
    ASSERT_EQ(readXML(worksBack, xml), 0);
    ASSERT_EQ(worksBack.length(), 1);
    EXPECT_EQ(str(worksBack.get(0)->value()), "5:a:b");

    VxJobIdHash hash;
    // The key is given beside the entry and has to travel with it: after decoding, the lookup by
    // "7.1" must still find the entry.
    hash.set(new VxJobId(7, 1), VxString("7.1"));
    EXPECT_EQ(hash.type(), 174);
    EXPECT_EQ(str(hash.typeXML()), "job_id_hash");
    std::string hashBytes = packedBytes(hash);
    VxJobIdHash hashBack;
    ASSERT_EQ(readPacked(hashBack, hashBytes), 0);
    ASSERT_NE(hashBack.get(VxString("7.1")), nullptr);
    EXPECT_EQ(hashBack.get(VxString("7.1"))->subid(), 1);
}

}  // namespace
