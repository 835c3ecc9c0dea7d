/*
 * Checks how an event turns into text and back, and how its constructors, copying and record forms
 * treat its fields. A full name starts with the event name and a category word joined by a dash;
 * the category decides which further parts are read or printed, such as label, work id or start
 * time. Many tests are tables: a row gives an event or a text, and the accessors or the printed
 * text are compared with the rest of the row. Parsing and printing are not exact inverses, and the
 * tests pin down where they differ.
 */
#include "job/VxEvent.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"

namespace {

VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

// The bit is not simply 1 shifted by the code: 5 gives 32, but 8 gives 128 and 128 gives 1024.
// Codes without a name give bit 0. Being global does not depend on having a name, since 200 counts
// as global; -1 does not.
TEST(VxEventTest, CategoryTable) {
    const struct {
        int code;
        const char* name;
        int bit;
        bool global;
    } rows[] = {
        {0, "job", 1, false},
        {1, "subjob", 2, false},
        {2, "work", 4, false},
        {4, "unknown", 0, false},
        {5, "variable", 32, false},
        {6, "client", 64, false},
        {8, "time", 128, false},
        {16, "repeat", 256, false},
        {32, "unknown", 0, false},  // host: printed "host-..." but has no name
        {128, "global", 1024, true},
        {136, "globaltime", 2048, true},
        {152, "globalrepeat", 4096, true},
        {3, "unknown", 0, false},
        {-1, "unknown", 0, false},
        {200, "unknown", 0, true},
    };
    for (const auto& row : rows) {
        VxEvent e;
        e.category(row.code);
        EXPECT_EQ(str(e.categorystring()), row.name) << row.code;
        EXPECT_EQ(e.categorybit(), row.bit) << row.code;
        EXPECT_EQ(e.isglobal(), row.global) << row.code;
        // Nameless codes share the word unknown, so it cannot lead back to a code; the loop below
        // shows that it gives NONE.
        if (row.bit != 0) {
            EXPECT_EQ(VxEvent::categorystring(row.name), row.code);
        }
    }
    for (const char* other : {"unknown", "host", "Job", "job ", ""})
        EXPECT_EQ(VxEvent::categorystring(other), VxEvent::NONE) << other;
}

TEST(VxEventTest, ParsesFullNames) {
    // A label ends at the next dash, so my-render leaves my. A work id takes the rest, dashes
    // included, while a variable id stops at v1. A subjob id that is missing, * or -1 becomes -2.
    // An interval that is absent stays -1, but one that is present and not a usable number becomes
    // 0, and a start too large for int is held at INT_MAX.
    const struct {
        const char* text;
        const char* name;
        int category;
        const char* label;
        int subid;
        const char* textid;
        int start, interval;
    } rows[] = {
        {"done-job-render", "done", 0, "render", -1, "", 0, -1},
        {"done-job-my-render", "done", 0, "my", -1, "", 0, -1},  // the rest is ignored
        {"done-subjob-render-3", "done", 1, "render", 3, "", 0, -1},
        {"done-subjob-render-*", "done", 1, "render", -2, "", 0, -1},
        {"done-subjob-render", "done", 1, "render", -2, "", 0, -1},
        {"done-subjob-render--1", "done", 1, "render", -2, "", 0, -1},  // -1 does not survive
        {"done-work-render-frame-0001", "done", 2, "render", -1, "frame-0001", 0, -1},
        {"done-work-render", "done", 2, "render", -1, "", 0, -1},
        {"set-variable-shot-v1-x", "set", 5, "shot", -1, "v1", 0, -1},
        {"up-client-me", "up", 6, "me", -1, "", 0, -1},
        {"tick-time-t-100", "tick", 8, "t", -1, "", 100, -1},
        {"tick-repeat-r-100-60", "tick", 16, "r", -1, "", 100, 60},
        {"tick-repeat-r-100--1", "tick", 16, "r", -1, "", 100, 0},
        {"tick-repeat-r-99999999999-x", "tick", 16, "r", -1, "", INT_MAX, 0},
        {"go-global", "go", 128, "", -1, "", 0, -1},
        {"go-globaltime-7", "go", 136, "", -1, "", 7, -1},
        {"go-globalrepeat-7-8", "go", 152, "", -1, "", 7, 8},
        {"done-host-render-node01", "done", 4, "", -1, "", 0, -1},
        {"-job", "", 0, "", -1, "", 0, -1},
        {"done", "done", 4, "", -1, "", 0, -1},
        {"", "", 4, "", -1, "", 0, -1},
    };
    for (const auto& row : rows) {
        const VxEvent e{vx(row.text)};
        EXPECT_EQ(str(e.name()), row.name) << row.text;
        EXPECT_EQ(e.category(), row.category) << row.text;
        EXPECT_EQ(str(e.label()), row.label) << row.text;
        EXPECT_EQ(e.subid(), row.subid) << row.text;
        EXPECT_EQ(str(e.workid()), row.textid) << row.text;
        EXPECT_EQ(e.start(), row.start) << row.text;
        EXPECT_EQ(e.interval(), row.interval) << row.text;
    }

    // Parsing clears nothing the category does not name.
    VxEvent e(7, vx("w-1"), vx("old"));
    e.label(vx("keep"));
    // The global category has no label or id part, so label, work id and job id keep what they
    // held. Code that reuses an event for another text must reset them itself if old values would
    // matter.
    e.fullname(vx("new-global"));
    EXPECT_EQ(str(e.name()), "new");
    EXPECT_EQ(e.category(), VxEvent::GLOBAL);
    EXPECT_EQ(str(e.label()), "keep");
    EXPECT_EQ(str(e.workid()), "w-1");
    EXPECT_EQ(e.jobid(), 7);
}

TEST(VxEventTest, PrintsFullNames) {
    // Fields not set here keep their constructor values, so a subjob prints id -1 and a repeat
    // prints interval -1 unless the case sets them.
    auto event = [](int category, const char* name, const char* label) {
        VxEvent e;
        e.category(category);
        e.name(name);
        e.label(label);
        return e;
    };
    VxEvent subjob = event(1, "done", "render");
    VxEvent anySubjob = event(1, "done", "render");
    anySubjob.subid(-2);
    VxEvent work(1, vx("frame-0001"), vx("done"));
    work.label(vx("render"));
    VxEvent variable = event(5, "set", "shot");
    variable.varid(vx("v1"));
    VxEvent repeat = event(16, "tick", "r");
    repeat.start(100);
    VxEvent globalRepeat = event(152, "tick", "");
    globalRepeat.start(100);
    globalRepeat.interval(60);
    VxEvent time = event(8, "tick", "t");
    time.start(-5);
    VxEvent host = event(32, "done", "render");
    host.hostid(vx("node01"));
    VxEvent globalTime = event(136, "at", "ignored");
    globalTime.start(9);
    // The dash before a part and a minus sign can stand side by side, as in tick-time-t--5.
    // Categories 4 and 77 end after the name and its dash, without the label.
    const struct {
        VxEvent e;
        const char* text;
    } rows[] = {
        {event(0, "done", "render"), "done-job-render"},
        {subjob, "done-subjob-render--1"},
        {anySubjob, "done-subjob-render-*"},
        {work, "done-work-render-frame-0001"},
        {variable, "set-variable-shot-v1"},
        {event(6, "up", "me"), "up-client-me"},
        {time, "tick-time-t--5"},
        {repeat, "tick-repeat-r-100--1"},
        {host, "done-host-render-node01"},
        {event(128, "go", "x"), "go-global"},
        {globalTime, "at-globaltime-9"},
        {globalRepeat, "tick-globalrepeat-100-60"},
        {event(4, "done", "x"), "done-"},
        {event(77, "done", "x"), "done-"},
        {VxEvent(), "-"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(str(row.e.fullname()), row.text);
    // What the table says reads back: the host event does not, nor does subjob id -1.
    EXPECT_FALSE(VxEvent::isvalid(host.fullname()));
    // The text ends in --1, and the parser reads that as -2, the id printed as *.
    EXPECT_EQ(VxEvent(subjob.fullname()).subid(), -2);
    EXPECT_EQ(VxEvent(work.fullname()).fullname(), work.fullname());
}

// The second part decides: it must be a category name in exact case. An empty event name passes,
// as in -job, and so does x-globalrepeat without its numbers, but a--job fails because its second
// part is empty.
TEST(VxEventTest, IsValid) {
    const struct {
        const char* text;
        bool valid;
    } rows[] = {
        {"done-job-render", true},  {"-job", true},           {"x-globalrepeat", true},  {"job", false},
        {"done-Job-render", false}, {"done-host-a-b", false}, {"done-unknown-a", false}, {"", false},
        {"a--job", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(VxEvent::isvalid(row.text), row.valid) << row.text;
}

TEST(VxEventTest, Constructors) {
    // The argument types choose the category: an int before the name makes a subjob event, a text
    // before it a work event, and neither a job event.
    const VxEvent job(42, vx("done"));
    EXPECT_EQ(job.category(), VxEvent::JOB);
    EXPECT_EQ(job.jobid(), 42);
    EXPECT_EQ(str(job.name()), "done");
    const VxEvent subjob(42, 3, vx("done"));
    EXPECT_EQ(subjob.category(), VxEvent::SUBJOB);
    EXPECT_EQ(subjob.subid(), 3);
    const VxEvent work(42, vx("f-1"), vx("done"));
    EXPECT_EQ(work.category(), VxEvent::WORK);
    EXPECT_EQ(str(work.workid()), "f-1");

    const VxEvent d;
    EXPECT_EQ(d.id(), 0);
    EXPECT_EQ(d.category(), VxEvent::NONE);
    EXPECT_EQ(d.pid(), -1);
    EXPECT_EQ(d.pgrp(), -1);
    EXPECT_EQ(d.jobid(), -1);
    EXPECT_EQ(d.subid(), -1);
    EXPECT_EQ(d.start(), 0);
    EXPECT_EQ(d.interval(), -1);
    EXPECT_EQ(d.flag(), 0);
    EXPECT_EQ(d.callback(), -1);
}

// The effective name puts the job id where the full name has the label, as in done-job-42. A
// client event does the same and gives up-client-9, while the time event is left with its name and
// a dash.
TEST(VxEventTest, EffectiveName) {
    VxEvent subjob(42, -2, vx("done"));
    VxEvent client;
    client.category(VxEvent::CLIENT);
    client.jobid(9);
    client.name(vx("up"));
    VxEvent time(vx("tick-time-t-5"));
    const struct {
        VxEvent e;
        const char* name;
    } rows[] = {
        {VxEvent(42, vx("done")), "done-job-42"},
        {subjob, "done-subjob-42-*"},
        {VxEvent(42, vx("f-1"), vx("done")), "done-work-42-f-1"},
        {client, "up-client-9"},
        {time, "tick-"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(str(row.e.effectivename()), row.name);
}

// The result is the remainder of pid by n: 10 by 4 gives 2. A negative pid gives -1 instead, as
// -10 by 4 shows, where the C++ remainder would be -2. An n of 0, which cannot be divided by,
// gives 0.
TEST(VxEventTest, SidShardsOnTheOwner) {
    const struct {
        int pid, n, sid;
    } rows[] = {
        {10, 4, 2}, {-1, 4, -1}, {-10, 4, -1}, {10, 0, 0}, {10, -4, 2}, {INT_MAX, INT_MIN, INT_MAX},
        {0, 3, 0},
    };
    for (const auto& row : rows) {
        VxEvent e;
        e.pid(row.pid);
        EXPECT_EQ(e.sid(row.n), row.sid) << row.pid << " " << row.n;
    }
}

TEST(VxEventTest, CopyLeavesTheProcessGroup) {
    VxEvent a(vx("tick-repeat-r-1-2"));
    a.id(5);
    a.pid(6);
    a.pgrp(7);
    a.extra(vx("x"));
    a.flag(8);
    a.callback(9);
    VxEvent b(a);
    // pgrp is left out of copying: a new copy has the constructor's -1, and an assigned event
    // keeps its own 3 instead of taking 7.
    EXPECT_EQ(b.pgrp(), -1);
    VxEvent c;
    c.pgrp(3);
    c = a;
    EXPECT_EQ(c.pgrp(), 3);
    for (const VxEvent* e : {&b, &c}) {
        EXPECT_EQ(str(e->fullname()), "tick-repeat-r-1-2");
        EXPECT_EQ(e->id(), 5);
        EXPECT_EQ(e->pid(), 6);
        EXPECT_EQ(str(e->extra()), "x");
        EXPECT_EQ(e->flag(), 8);
        EXPECT_EQ(e->callback(), 9);
    }
}

TEST(VxEventTest, RecordForms) {
    VxEvent e(vx("done-work-render-frame-1"));
    e.jobid(3);
    e.pgrp(11);
    // Fields go out in this order, not by number: label is 11 yet comes second. The XML names
    // below follow the same order. pgrp is in neither list, which is why the 11 set above reads
    // back as -1.
    EXPECT_EQ(fieldIds(e), (std::vector<int>{1, 11, 2, 3, 4, 8, 7, 5, 6, 9, 10, 12, 13}));
    EXPECT_EQ(xmlElementNames(e),
              (std::vector<std::string>{"category", "label", "job_id", "sub_id", "text_id", "name", "extra",
                                        "start", "interval", "flag", "callback", "pid", "id"}));
    // The first fields on the wire: category 2 (work), then the label.
    const std::string bytes = packedBytes(e);
    const std::string front = RecordBytes().integer(1, 2).text(11, "render").packed();
    EXPECT_EQ(hexBytes(bytes.data(), static_cast<int>(front.size())),
              hexBytes(front.data(), static_cast<int>(front.size())));

    VxEvent back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    EXPECT_EQ(str(back.fullname()), "done-work-render-frame-1");
    EXPECT_EQ(back.jobid(), 3);
    EXPECT_EQ(back.pgrp(), -1);

    e.packXML();
    VxEvent fromXML;
    ASSERT_EQ(readXML(fromXML, std::string(e.packContents(), static_cast<size_t>(e.packSize()))), 0);
    EXPECT_EQ(str(fromXML.fullname()), "done-work-render-frame-1");
    EXPECT_EQ(fromXML.jobid(), 3);

    VxEventList list;
    list.pushOwned(new VxEvent(e));
    EXPECT_EQ(list.type(), 17);
    EXPECT_EQ(str(list.typeXML()), "event_list");
    EXPECT_EQ(e.type(), 16);
    EXPECT_EQ(str(e.typeXML()), "event");
}

}  // namespace
