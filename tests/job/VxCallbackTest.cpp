/*
 * Covers one callback's behaviour: its language codes and names, its ready text, the events found
 * in its trigger expression, its shard number and its two record forms. The ready and triggers
 * calls that take a container add to what it already holds, so those tests put an entry in first
 * and check that it survives. Hash contents are compared through a sorted map where their order
 * does not matter.
 */
#include "job/VxCallback.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "core/VxStringHash.h"
#include "job/VxCallbackList.h"
#include "job/VxEvent.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"

namespace {

VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

std::map<std::string, std::string> entries(const VxStringHash& h) {
    std::map<std::string, std::string> out;
    // A null value is shown as a marker, so it cannot be mistaken for the empty text that a name
    // without a state gives.
    h.forEach([&out](const VxString* k, VxString* v) { out[str(*k)] = v ? str(*v) : "<null>"; });
    return out;
}

TEST(VxCallbackTest, Defaults) {
    const VxCallback c;
    EXPECT_EQ(c.pid(), -1);
    EXPECT_EQ(c.id(), -1);
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(c.maximum(), -1);
    EXPECT_EQ(c.language(), VxCallback::UNKNOWN);  // never an unset value on the wire
    EXPECT_EQ(str(c.languagestring()), "unknown");
    EXPECT_EQ(str(c.ready()), "0");
    EXPECT_EQ(c.lastupdate().value(), 0);
}

TEST(VxCallbackTest, LanguageTable) {
    // The index is the language code. Codes 0 and 5 have no name, and the loop goes on to 10 to
    // cover a code past the end of the table.
    const char* names[] = {nullptr, "perl", "python", "tcl",        "vexo",
                           nullptr, "post", "mail",   "dependency", "auto_wrangling"};
    for (int code = 0; code <= 10; ++code) {
        VxCallback c;
        c.language(code);
        const char* name = code < 10 ? names[code] : nullptr;
        EXPECT_EQ(str(c.languagestring()), name ? name : "unknown") << code;
        if (name) {
            VxCallback back;
            back.languagestring(name);
            EXPECT_EQ(back.language(), code);
        }
    }
    for (const char* other : {"Python", "PERL", "unknown", "", "perl "}) {
        VxCallback c;
        // Starting from python shows that an unmatched name resets the language instead of keeping
        // the old one. Matching is exact: a capital letter or a trailing blank is enough to miss.
        c.language(2);
        c.languagestring(other);
        EXPECT_EQ(c.language(), VxCallback::UNKNOWN) << other;
    }
    VxCallback negative;
    negative.language(-3);
    EXPECT_EQ(str(negative.languagestring()), "unknown");
}

// The default ready text "0" is a name without a state byte: it used to be read past
// its end.
TEST(VxCallbackTest, ReadyEntries) {
    // The text is a run of name and state pairs split by blanks. In "a 1 a 2" the later state
    // wins, so a ends as 2; a name at the end without a state gets empty text; and empty text
    // leaves the container as it was.
    const struct {
        std::string text;
        std::map<std::string, std::string> entries;
    } rows[] = {
        {"0", {{"0", ""}}},
        {"a 1 a 2", {{"a", "2"}}},
        {"a 1 b 0", {{"a", "1"}, {"b", "0"}}},
        {"a 1 b", {{"a", "1"}, {"b", ""}}},
        {"a ", {{"a", ""}}},
        {"a 1", {{"a", "1"}}},
        {"", {{"kept", "x"}}},
    };
    for (const auto& row : rows) {
        VxCallback c;
        c.ready(vx(row.text));
        VxStringHash out;
        if (row.text.empty()) out.set(new VxString("x"), VxString("kept"));
        c.ready(out);
        EXPECT_EQ(entries(out), row.entries) << row.text;
    }
    // Entries already there stay unless a name repeats.
    VxCallback c;
    c.ready(vx("a 1"));
    VxStringHash out;
    out.set(new VxString("9"), VxString("a"));
    out.set(new VxString("9"), VxString("z"));
    c.ready(out);
    // The stored 9 for a is replaced by the 1 from the text, while z, which the text does not
    // mention, keeps its 9.
    EXPECT_EQ(entries(out), (std::map<std::string, std::string>{{"a", "1"}, {"z", "9"}}));
}

TEST(VxCallbackTest, TriggersGiveEachEventOnce) {
    VxCallback c;
    // done-job-a is named twice but gives one event, and the quotes around done-job-b are dropped.
    // The operators, the brackets and the word nonsense give none, so three events follow the one
    // already there.
    c.triggers(vx("done-job-a and (done-job-a or 'done-job-b') or nonsense ( ) done-subjob-c-2"));
    VxEventList out;
    out.pushOwned(new VxEvent(vx("kept-job-k")));
    c.triggers(out);
    // The order is the scratch hash's: the same as a hash of the same names lists them.
    VxStringHash order;
    for (const char* name : {"done-job-a", "done-job-b", "done-subjob-c-2"})
        order.set(new VxString(), VxString(name));
    std::vector<std::string> expected{"kept-job-k"};
    order.forEach([&expected](const VxString* k, VxString*) { expected.push_back(str(*k)); });
    std::vector<std::string> got;
    for (int i = 0; i < out.length(); ++i)
        got.push_back(str(out.get(i)->fullname()));
    EXPECT_EQ(got, expected);

    VxCallback none;
    // None of these words has the shape of an event name, so the list stays empty.
    none.triggers(vx("a and (b or c)"));
    VxEventList empty;
    none.triggers(empty);
    EXPECT_EQ(empty.length(), 0);
}

TEST(VxCallbackTest, SidShardsOnTheOwningJob) {
    // The result is the C++ remainder, which keeps the sign of the pid: 10 over 4 gives 2, and -1
    // over 4 gives -1. A count of 0 gives 0 where a plain remainder would be undefined, and 7 over
    // INT_MIN stays 7.
    const struct { int pid, n, sid; } rows[] = {{10, 4, 2}, {-1, 4, -1}, {10, 0, 0}, {7, INT_MIN, 7}};
    for (const auto& row : rows) {
        VxCallback c;
        c.pid(row.pid);
        EXPECT_EQ(c.sid(row.n), row.sid);
    }
}

TEST(VxCallbackTest, RecordForms) {
    VxCallback c;
    c.pid(1);
    c.id(2);
    c.triggers(vx("done-job-a"));
    c.code(vx("print 1"));
    c.languagestring(vx("python"));
    c.user(vx("ann"));
    c.count(3);
    c.maximum(4);
    c.ready(vx("a 1"));
    c.lastupdate(VxTime(1000));
    // The fields are listed in the order they are written, which is not ascending: field 10 comes
    // second. Sorting them would change the packed form.
    EXPECT_EQ(fieldIds(c), (std::vector<int>{1, 10, 3, 6, 2, 5, 4, 9, 8, 11}));
    EXPECT_EQ(fieldTags(c).back(), "11:4:33");
    EXPECT_EQ(xmlElementNames(c), (std::vector<std::string>{"id", "pid", "code", "triggers", "language",
                                                            "max", "count", "user", "ready", "lastupdate"}));

    for (bool xml : {false, true}) {
        VxCallback back;
        if (xml) {
            c.packXML();
            // The text is taken with its explicit size, so reading it does not depend on a
            // terminator.
            ASSERT_EQ(readXML(back, std::string(c.packContents(), static_cast<size_t>(c.packSize()))), 0);
        } else {
            ASSERT_EQ(readPacked(back, packedBytes(c)), 0);
        }
        EXPECT_EQ(back.pid(), 1);
        EXPECT_EQ(back.id(), 2);
        EXPECT_EQ(str(back.triggers()), "done-job-a");
        EXPECT_EQ(str(back.code()), "print 1");
        EXPECT_EQ(back.language(), VxCallback::PYTHON);
        EXPECT_EQ(str(back.user()), "ann");
        EXPECT_EQ(back.count(), 3);
        EXPECT_EQ(back.maximum(), 4);
        EXPECT_EQ(str(back.ready()), "a 1");
        EXPECT_EQ(back.lastupdate().value(), 1000);
    }
    const VxCallback copied(c);
    EXPECT_EQ(packedBytes(const_cast<VxCallback&>(copied)), packedBytes(c));
    EXPECT_EQ(c.type(), 46);
    EXPECT_EQ(str(c.typeXML()), "callback");
    VxCallbackList list;
    EXPECT_EQ(list.type(), 47);
    EXPECT_EQ(str(list.typeXML()), "callback_list");
}

}  // namespace
