/*
 * Tests how a resource is read from text such as host.processors=2/4, printed, charged by
 * reservations and packed as a record. Parsing and arithmetic are driven by tables of input and
 * expected result, and the list and hash are then tested as comma-separated collections of the
 * same texts. For a reservation, works compares its count with the total, check compares it with
 * what is still unused, and accept and release move the used count. A value object can stand
 * behind the total, but its number arrives there only when refresh runs.
 */
#include "farm/VxResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/VxStringHash.h"
#include "expr/VxValue.h"
#include "farm/VxRequest.h"
#include "farm/VxResourceHash.h"
#include "farm/VxResourceList.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/TextRoundTrip.h"

namespace {

TEST(VxResourceTest, ParseAndPrint) {
    const struct {
        const char* text;
        int cls;
        const char* name;
        int used, total;
        const char* printed;
    } rows[] = {
        {"host.processors=2/4", 2, "processors", 2, 4, "host.processors=2/4"},
        {"host.processors=4", 2, "processors", 0, 4, "host.processors=0/4"},
        {"host.processors=2 4", 2, "processors", 0, 0, "host.processors=0/0"},  // two tokens: nothing
        {"host.processors", 0, "", 0, 0, ""},                                   // no "=": nothing
        {"global.tokens = 1 / 9", 3, "tokens", 1, 9, "global.tokens=1/9"},
        {"license_host.nuke=x/y", 8, "nuke", 0, 0, "license_host.nuke=0/0"},
        {"host.mem=99999999999/99999999999", 2, "mem", INT_MAX, INT_MAX, "host.mem=2147483647/2147483647"},
        {"bogus.x=1/2", 0, "x", 0, 0, ""},  // class 0 reads nothing and prints empty
        {"unlimited.seats=3/4", 1, "seats", 0, 0, "unlimited.seats"},
        // The unlimited resource's own printed form reads back.
        {"unlimited.seats", 1, "seats", 0, 0, "unlimited.seats"},
        {" unlimited . seats ", 1, "seats", 0, 0, "unlimited.seats"},
    };
    // A single number is the total, so "host.processors=4" gives used 0 and total 4. Numbers too
    // large for an int stop at INT_MAX, and non-numeric counts such as x/y read as 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        VxResource r{VxString(row.text)};
        EXPECT_EQ(r.cls(), row.cls);
        EXPECT_EQ(str(r.name()), row.name);
        EXPECT_EQ(r.used(), row.used);
        EXPECT_EQ(r.total(), row.total);
        // With no value object attached, the full form, the simple form and the stream output must
        // all agree.
        EXPECT_EQ(str(r.fullname()), row.printed);
        EXPECT_EQ(str(r.simplename()), row.printed);
        EXPECT_EQ(r.objectvalue(), nullptr);
        std::ostringstream out;
        out << r;
        EXPECT_EQ(out.str(), row.printed);
    }

    // A text without "=" that does not name an unlimited resource changes nothing.
    VxResource kept(2, VxString("memory"), 8, 3);
    kept.fullname(VxString("global.tokens"));
    // The constructor takes the total before the used count, while the text shows used first, so
    // 8, 3 prints as 3/8.
    EXPECT_EQ(str(kept.fullname()), "host.memory=3/8");
    // Two tokens after the "=" leave the counts as they were. The same kind of text gives 0/0 in
    // the table above only because that resource was new.
    kept.fullname(VxString("host.memory=1 2"));
    EXPECT_EQ(str(kept.fullname()), "host.memory=3/8");
}

TEST(VxResourceTest, ContainersKeepEmptyItems) {
    VxResourceList list;
    list.revert(VxString("stale.x=1"));
    // revert replaces the list, so stale.x must be gone. The item host.processors has no "=" and
    // parses to nothing, but it keeps its place: the length is 4 and the printed text has two
    // commas in a row.
    list.revert(VxString("host.a=1/2, host.processors ,host.b=0/1,unlimited.seats"));
    ASSERT_EQ(list.length(), 4);
    EXPECT_EQ(str(list.convert()), "host.a=1/2,,host.b=0/1,unlimited.seats");
    EXPECT_EQ(str(list.simpleconvert()), "host.a=1/2,,host.b=0/1,unlimited.seats");
    // find on the list goes by the bare name, so "b" is found and "host.b" is not.
    ASSERT_NE(list.find(VxString("b")), nullptr);
    EXPECT_EQ(list.find(VxString("b"))->total(), 1);
    EXPECT_EQ(list.find(VxString("host.b")), nullptr);
    // Read back, the printed list gives the same list (the empty item stays empty).
    VxResourceList back;
    back.revert(list.convert());
    EXPECT_EQ(str(back.convert()), "host.a=1/2,,host.b=0/1,unlimited.seats");
    // Empty text replaces the contents too, so none of the four items may still print.
    list.revert(VxString(""));
    EXPECT_EQ(str(list.convert()), "");
}

TEST(VxResourceTest, ValueObjects) {
    const struct {
        const char* text;
        const char* printed;
    } rows[] = {
        {"host.gpus=value 2", "host.gpus=value 2"},
        {"host.gpus=value '2 3'", "host.gpus=value '2 3'"},
        {"host.gpus=value {2\n3}", "host.gpus=value {2\n3}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        VxResource r{VxString(row.text)};
        ASSERT_NE(r.objectvalue(), nullptr);
        EXPECT_EQ(str(r.fullname()), row.printed);
        EXPECT_EQ(str(r.simplename()), "host.gpus=0/0");  // total and used wait for refresh
        // The copy does not take the value object. It therefore prints its counts, 0/0, where the
        // source prints its expression.
        VxResource copied(r);
        EXPECT_EQ(copied.objectvalue(), nullptr);
        EXPECT_EQ(str(copied.fullname()), "host.gpus=0/0");
    }

    VxStringHash state;
    VxResource r{VxString("host.gpus=value 2")};
    r.used(1);
    // refresh evaluates the value object into the total and reports whether the total changed: the
    // first call moves it from 0 to 2 and returns 1, the second finds 2 again and returns 0.
    EXPECT_EQ(r.refresh(state), 1);
    EXPECT_EQ(r.total(), 2);
    EXPECT_EQ(r.refresh(state), 0);
    EXPECT_EQ(str(r.simplename()), "host.gpus=1/2");
    // clear sets the used count back to 0 and leaves the total alone.
    r.clear();
    EXPECT_EQ(r.used(), 0);
    EXPECT_EQ(r.total(), 2);

    // Attaching twice releases the first object; the same pointer again keeps it.
    VxValue* five = new VxValue(VxString("5"));
    r.total(five);
    // A setter that released the old object without comparing pointers would free five here and
    // then keep a dangling pointer to it.
    r.total(five);
    EXPECT_EQ(r.objectvalue(), five);
    EXPECT_EQ(r.refresh(state), 1);
    EXPECT_EQ(r.total(), 5);
    r.total(new VxValue(VxString("6")));
    EXPECT_EQ(r.refresh(state), 1);
    EXPECT_EQ(r.total(), 6);

    // copy() drops the target's object; a self-copy changes nothing.
    r.copy(r);
    ASSERT_NE(r.objectvalue(), nullptr);
    VxResource target{VxString("host.x=value 9")};
    target.copy(r);
    EXPECT_EQ(target.objectvalue(), nullptr);
    // The target takes the name and counts of r: used was cleared above and the last refresh set
    // the total to 6.
    EXPECT_EQ(str(target.fullname()), "host.gpus=0/6");
    // Null detaches the object, and the total stays at its last refreshed number.
    r.total(static_cast<VxValue*>(nullptr));
    EXPECT_EQ(r.objectvalue(), nullptr);
    EXPECT_EQ(r.refresh(state), 0);
    // Without a value object, refresh changes nothing.
    EXPECT_EQ(r.total(), 6);
}

TEST(VxResourceTest, Arithmetic) {
    enum Op { Works, Check, Accept, Release };
    // Here the total comes before the used count, the reverse of the printed used/total form.
    const struct {
        int total, used;
        Op op;
        const char* reservation;
        int result;  // works/check: the flag; accept/release: used afterwards
    } rows[] = {
        {4, 1, Check, "host.p=3", 1},
        {4, 1, Check, "host.p=4", 0},
        {4, 1, Works, "host.p=4", 1},
        {4, 1, Works, "host.p=5", 0},
        {4, 1, Check, "host.p=all", 0},
        {4, 0, Check, "host.p=all", 1},
        {4, 0, Check, "host.p=5*", 0},
        {4, 1, Check, "host.p=3+", 1},
        {4, 1, Check, "host.p=3-", 1},
        {4, 1, Accept, "host.p=1+", 4},
        {4, 1, Accept, "host.p=1-", 4},
        {4, 1, Accept, "host.p=1+2", 3},
        {4, 1, Accept, "host.p=2", 3},
        {4, 3, Release, "host.p=2", 1},
        {4, 4, Accept, "host.p=1+2", 4},
        {4, 6, Accept, "host.p=1+2", 4},  // the smaller of 2 and -2
        {4, 1, Release, "host.p=3", -2},  // nothing bounds the result
        {4, 4, Accept, "host.p=1", 5},
        // Count 0.
        {0, 0, Works, "host.p=0", 1},
        {-1, 0, Works, "host.p=0", 0},
        {4, 4, Check, "host.p=0", 1},
        {4, 5, Check, "host.p=0", 0},
        {4, 2, Accept, "host.p=0", 2},
        // Another class, or an unlimited resource.
        {4, 0, Works, "global.p=1", 0},
        {4, 0, Check, "global.p=1", 0},
        // The maximum.
        {INT_MAX, 0, Check, "host.p=2147483647", 1},
        {INT_MAX, 1, Check, "host.p=2147483647", 0},
        {INT_MAX, 0, Accept, "host.p=1+2147483647", INT_MAX},
        // total - used, used + count and used - count beyond the int range clamp.
        {INT_MAX, INT_MIN, Check, "host.p=2147483647", 1},
        {INT_MAX, INT_MIN, Accept, "host.p=1+2147483647", -1},
        {INT_MAX, INT_MAX, Accept, "host.p=2147483647", INT_MAX},
        {0, INT_MIN, Release, "host.p=1", INT_MIN},
    };
    // With total 4 and used 1, three are free: check passes 3 and refuses 4, while works still
    // passes 4. Accepting "1+2" adds the smaller of 2 and what is free, giving 3, and "1+" takes
    // all that is free, giving 4. A plain count is not held to the total, so accepting 1 at 4/4
    // gives 5. With total INT_MAX and used INT_MIN, the free amount clamps to INT_MAX, and INT_MIN
    // + INT_MAX gives -1.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reservation);
        // Some rows share a reservation text, so the used count is traced as well to help tell
        // them apart.
        SCOPED_TRACE(row.used);
        VxResource r(2, VxString("p"), row.total, row.used);
        VxReservation v{VxString(row.reservation)};
        switch (row.op) {
        case Works: EXPECT_EQ(r.works(v), row.result != 0); break;
        case Check: EXPECT_EQ(r.check(v), row.result != 0); break;
        case Accept:
            // The return value is 1 in each accept row, even where the used count ends above the
            // total, so callers cannot read it as a sign that the reservation fitted.
            EXPECT_EQ(r.accept(v), 1);
            EXPECT_EQ(r.used(), row.result);
            break;
        case Release:
            EXPECT_EQ(r.release(v), 1);
            EXPECT_EQ(r.used(), row.result);
            break;
        }
    }

    VxResource unlimited{VxString("unlimited.seats")};
    VxReservation seat{VxString("unlimited.seats")};
    // An unlimited resource has a total of 0 but still passes both questions, so its class must be
    // considered before the counts are compared.
    EXPECT_TRUE(unlimited.works(seat));
    EXPECT_TRUE(unlimited.check(seat));

    // Two accepts of the largest count stay at the top of the range instead of wrapping
    // round to a resource that looks free.
    VxResource big(2, VxString("p"), INT_MAX, 0);
    VxReservation most(2, VxString("p"), INT_MAX);
    big.accept(most);
    big.accept(most);
    EXPECT_EQ(big.used(), INT_MAX);
    EXPECT_FALSE(big.check(VxReservation(2, VxString("p"), 1)));
    EXPECT_EQ(big.avail(), 0);
    // Releasing -1 would add one to a used count already at INT_MAX, so the subtraction has to
    // clamp at the top too.
    big.release(VxReservation(2, VxString("p"), -1));  // a negative count set by hand
    EXPECT_EQ(big.used(), INT_MAX);
    big.used(INT_MIN);
    // The low end must hold in the same way: INT_MIN plus INT_MIN stays at INT_MIN.
    big.accept(VxReservation(2, VxString("p"), INT_MIN));
    EXPECT_EQ(big.used(), INT_MIN);
    // avail is the total minus the used count, clamped to the int range but not raised to 0, so
    // INT_MIN - 1 stays at INT_MIN.
    EXPECT_EQ(VxResource(2, VxString("p"), INT_MAX, INT_MIN).avail(), INT_MAX);
    EXPECT_EQ(VxResource(2, VxString("p"), INT_MIN, 1).avail(), INT_MIN);
    EXPECT_EQ(VxResource(2, VxString("p"), 4, 1).avail(), 3);
}

// Splits a printed collection at its commas into a set, so a test can compare the contents of a
// hash without knowing its slot order. An empty item is kept as an empty string, and duplicates
// collapse into one.
std::set<std::string> items(const VxString& text) {
    std::set<std::string> out;
    std::string s = str(text), item;
    // The added comma makes the loop store the last item as well, which has no comma of its own.
    for (char c : s + ",") {
        if (c == ',') {
            out.insert(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return out;
}

TEST(VxResourceTest, HashCountsReservationTexts) {
    VxResourceHash hash;
    hash.revert(VxString("host.memory=0/512"));
    EXPECT_FALSE(hash.works(VxString("host.processors=1")));
    EXPECT_FALSE(hash.check(VxString("host.processors=1")));
    // The hash holds no host.processors, so accept and release must neither create it nor touch
    // host.memory.
    hash.accept(VxString("host.processors=1"));
    hash.release(VxString("host.processors=1"));
    EXPECT_EQ(str(hash.convert()), "host.memory=0/512");
    // An empty reservation text asks for nothing, so it passes both questions.
    EXPECT_TRUE(hash.works(VxString("")));
    EXPECT_TRUE(hash.check(VxString("")));

    // The later host.a replaces the earlier one, which leaves three entries and a used count of 1,
    // not 3.
    hash.revert(VxString("host.a=3/4,host.b=1/1,global.t=0/2,host.a=1/4"));
    ASSERT_EQ(hash.length(), 3);
    EXPECT_EQ(hash.get(VxString("host.a"))->used(), 1);
    // host.a has 4 - 1 = 3 free and global.t has 2, so both items fit exactly. In the next line
    // host.b is fully used, and that one item fails the whole text.
    EXPECT_TRUE(hash.check(VxString("host.a=3,global.t=2")));
    EXPECT_FALSE(hash.check(VxString("host.a=3,host.b=1")));
    EXPECT_TRUE(hash.works(VxString("host.a=3,host.b=1")));
    // One item that names a resource the hash lacks is enough to fail the whole text.
    EXPECT_FALSE(hash.works(VxString("host.a=3,host.c=1")));
    // accept does not require each item to be known: host.a goes from 1 to 4 and global.t from 0
    // to 1, while host.c is skipped.
    hash.accept(VxString("host.a=3,host.c=1,global.t=1"));
    EXPECT_EQ(items(hash.convert()), (std::set<std::string>{"host.a=4/4", "host.b=1/1", "global.t=1/2"}));
    hash.release(VxString("global.t=1"));
    EXPECT_EQ(hash.get(VxString("global.t"))->used(), 0);

    hash.revert(VxString("host.a=3/4,host.b=1/1"));
    // reset returns the used counts to 0 and keeps the totals.
    hash.reset();
    EXPECT_EQ(items(hash.convert()), (std::set<std::string>{"host.a=0/4", "host.b=0/1"}));

    // convert lists the hash in slot order, as values() lends its elements; empty items
    // stay.
    hash.revert(VxString("host.c=1/2,host.d=value 3,bogus.e=1,host.f=2/2"));
    VxBaseList<VxResource> lent;
    hash.values(lent);
    std::string expected, simple;
    // The expected texts are built from the lent elements, which avoids writing the slot order
    // into the test. bogus.e has class 0 and prints as an empty item.
    for (int i = 0; i < lent.length(); ++i) {
        expected += (i ? "," : "") + str(lent.get(i)->fullname());
        simple += (i ? "," : "") + str(lent.get(i)->simplename());
    }
    // The elements still belong to the hash, so the list must let go of them before it is
    // destroyed.
    lent.release();
    EXPECT_EQ(str(hash.convert()), expected);
    EXPECT_EQ(str(hash.simpleconvert()), simple);
    EXPECT_EQ(items(hash.convert()),
              (std::set<std::string>{"host.c=1/2", "host.d=value 3", "", "host.f=2/2"}));
    EXPECT_EQ(items(hash.simpleconvert()),
              (std::set<std::string>{"host.c=1/2", "host.d=0/0", "", "host.f=2/2"}));
    hash.revert(VxString(""));
    EXPECT_EQ(str(hash.convert()), "");
}

TEST(VxResourceTest, RecordForms) {
    VxResource r(3, VxString("tokens"), 9, 2);
    r.total(new VxValue(VxString("7")));  // never serialised
    EXPECT_EQ(fieldRows(r), (std::vector<FieldRow>{{1, "name", VxPack::FieldString, 0},
                                                   {2, "total", VxPack::FieldInt, 0},
                                                   {3, "used", VxPack::FieldInt, 0},
                                                   {4, "cls", VxPack::FieldInt, 0}}));
    // The total packs as 9, the plain count, because no refresh has brought in the 7 from the
    // value object.
    EXPECT_EQ(packedBytes(r),
              RecordBytes().text(1, "tokens").integer(2, 9).integer(3, 2).integer(4, 3).packed());
    EXPECT_EQ(xmlElementNames(r), (std::vector<std::string>{"name", "total", "used", "cls"}));
    EXPECT_EQ(r.type(), 10);
    EXPECT_EQ(str(r.typeXML()), "resource");

    EXPECT_EQ(textThrough<VxResourceList>("host.a=1/2,global.b=3/4", false), "host.a=1/2,global.b=3/4");
    EXPECT_EQ(textThrough<VxResourceHash>("host.a=1/2", true), "host.a=1/2");
    EXPECT_EQ(VxResourceList().type(), 11);
    EXPECT_EQ(VxResourceHash().type(), 67);
}

TEST(VxResourceTest, RequestWritesTheReservationFirst) {
    VxRequest q;
    EXPECT_EQ(q.satisfied(), 0);
    // The satisfied flag has no row here, which is why it does not survive packing further down.
    EXPECT_EQ(fieldRows(q), (std::vector<FieldRow>{{1, "reservation", VxPack::FieldPack, 27},
                                                   {2, "subjob", VxPack::FieldPack, 4}}));
    q.reservation(VxReservation(VxString("host.processors=2+8")));
    VxSubjob s;
    s.id(7);
    q.subjob(s);
    q.satisfied(1);
    EXPECT_EQ(fieldTags(q), (std::vector<std::string>{"1:4:27", "2:4:4"}));
    EXPECT_EQ(xmlElementNames(q), (std::vector<std::string>{"reservation", "subjob"}));

    VxRequestList list;
    list.pushOwned(new VxRequest(q));
    EXPECT_EQ(list.get(0)->satisfied(), 1);  // the copy takes the flag
    std::string bytes = packedBytes(list);
    VxRequestList back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    ASSERT_EQ(back.length(), 1);
    EXPECT_EQ(str(back.get(0)->reservation().fullname()), "host.processors=2+8");
    EXPECT_EQ(back.get(0)->subjob().id(), 7);
    EXPECT_EQ(back.get(0)->satisfied(), 0);  // memory only
    // Equal bytes show that reading and packing again loses nothing that is written, even though
    // the flag differs between the two.
    EXPECT_EQ(packedBytes(*back.get(0)), packedBytes(q));

    VxRequest c;
    // Assignment copies in memory and so carries the flag, unlike the packed trip above.
    c = q;
    EXPECT_EQ(c.satisfied(), 1);
    EXPECT_EQ(packedBytes(c), packedBytes(q));
    EXPECT_EQ(q.type(), 93);
    EXPECT_EQ(list.type(), 94);
}

}  // namespace
