// Farm queries against a loopback peer: every reply each query must survive, records
// appended behind what the caller held, and the queries' own quirks (a worker asked
// about itself, the assignment queries' two ways of failing, the preference rows emptied
// first, the key sent as a one-element list).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "api/VxApi.h"
#include "api/VxCallRows.h"
#include "core/VxTypeCodes.h"
#include "tests/support/ApiContract.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"
#include "tests/support/TempDir.h"

namespace {

using FarmQueriesTest = ApiFixture;

// Both constants end in a newline because they are compared with everything the call printed to
// standard error.
const char* const kContact = "ERROR: unable to contact supervisor.\n";
const char* const kBlank = "ERROR: data returned blank\n";

// The number is the class of the content that arrived, not the one expected: invalid(55) gives
// "ERROR: list object returned invalid. - 55" and a newline.
std::string invalid(int contenttype) {
    return "ERROR: list object returned invalid. - " + std::to_string(contenttype) + "\n";
}

// The rows are taken from the array in its own order, so adding, removing or moving a query there
// must be matched by a line at the same place here.
TEST(FarmQueryRows, AreTheirTable) {
    const std::vector<const VxCall::Row*> rows(std::begin(vxrow::farmQueries), std::end(vxrow::farmQueries));
    EXPECT_EQ(describeRows(rows),
              "vxhostinfo 101 supervisor set | - | 4:- 3:- | 12 list print | move\n"
              "vxhostorder 1003 supervisor set | - | 4:error 3:- | 12 list print | move\n"
              "vxworkerinfo 101 worker 30000 | - | 4:- 3:- | 9 | assign\n"
              "vxsupervisorinfo 1035 supervisor set | - | 4:- 3:- | 173 list print | move\n"
              "vxresource 1020 supervisor set | ERROR: unable to contact supervisor. | 4:error 3:- "
              "| 11 list print | move\n"
              "vxusers 1008 supervisor set | ERROR: unable to contact supervisor. | 4:- 3:- | 96 list print "
              "| move\n"
              "vxworkerassign 108 worker 30000 | - | 4:- 3:- | 26 blank-ok | move\n"
              "vxassignmentinfo 108 worker set | Could not talk to worker (stdout) | 4:- 3:- | 26 list print "
              "| move\n"
              "vxdutyinfo 112 supervisor set | ERROR: unable to contact supervisor. | 4:error 3:- "
              "| 45 list print | move\n"
              "vxfarminfo 109 supervisor set | - | 4:- 3:- | 55 list print | move\n"
              "vx_get_preferences 1501 supervisor set | ERROR: unable to contact supervisor. | 4:error 3:- "
              "| 203 list print | move\n"
              "vxgetfiles 1401 supervisor set | ERROR: unable to contact supervisor. | 4:error 3:- "
              "| 119 list print | push\n"
              "vxlistfiles 1403 supervisor set | ERROR: unable to contact supervisor. | 4:error 3:- "
              "| 55 list print | push\n");
}

// What a list query gives for each case, by whether it treats tag 4 as an error reply and
// what it prints when the peer cannot be reached. Where tag 4 is not checked, the error
// reply is judged by its content, and the peer's error is still recorded.
ApiOutcome listOutcome(ApiCase c, bool checksError, const std::string& contact, int expected) {
    // The wrong-class answer is a string list, except for queries that expect exactly that; those
    // get a host list. For vxfarminfo the printed number is therefore that of VxHostList.
    const int wrong = expected == vxtype::VxStringList ? vxtype::VxHostList : vxtype::VxStringList;
    switch (c) {
    case ApiCase::Normal:
    case ApiCase::Followed: return {1, "", Unchanged};
    case ApiCase::WrongClass:
    case ApiCase::ForgedClass: return {0, invalid(wrong), Unchanged};
    // Without the tag check the error object is just content of an unexpected class, so its class
    // number is printed, yet the peer's text is recorded either way.
    case ApiCase::OldError: return {0, checksError ? "" : invalid(vxtype::VxOldError), "peer says no"};
    case ApiCase::Error: return {0, checksError ? "" : invalid(vxtype::VxError), PeerErrorText};
    // Tag 4 with no content has no class to complain about: a query that ignores the tag prints
    // the blank line, one that checks it prints nothing.
    case ApiCase::ErrorNothing: return {0, checksError ? "" : kBlank, "unspecifed error"};
    case ApiCase::Refused: return {0, "", "access denied"};
    // The content is a host name here, so the invalid line appears whether or not the query checks
    // tag 4.
    case ApiCase::Redirected: return {0, invalid(vxtype::VxHostname), "unspecifed error"};
    case ApiCase::NoContent: return {0, kBlank, Unchanged};
    // The contact text is empty for queries whose row has no contact message, which makes a lost
    // connection silent for them. The recorded error does not change.
    case ApiCase::Closed:
    case ApiCase::Cut:
    case ApiCase::Stalled: return {0, contact, Unchanged};
    }
    return {};
}

// What a worker query that prints nothing gives: only its record is taken, anything else
// fails without a word, and error and redirect replies still leave their reason. blankOk:
// an answer without content is a success that adds nothing.
ApiOutcome quietOutcome(ApiCase c, bool blankOk) {
    // The default branch also takes Followed, so a worker query fails in a case where the list
    // queries succeed; wrong classes and lost connections end there too.
    switch (c) {
    case ApiCase::Normal: return {1, "", Unchanged};
    case ApiCase::NoContent:
        // The fourth value is given only for this success without an answer, where the caller's
        // list must be found as it was instead of holding the normal records.
        return blankOk ? ApiOutcome{1, "", Unchanged, true} : ApiOutcome{0, "", Unchanged};
    case ApiCase::OldError: return {0, "", "peer says no"};
    case ApiCase::Error: return {0, "", PeerErrorText};
    case ApiCase::Refused: return {0, "", "access denied"};
    case ApiCase::ErrorNothing:
    case ApiCase::Redirected: return {0, "", "unspecifed error"};
    default: return {0, "", Unchanged};
    }
}

// A list query under the contract: the caller's list holds one record before each case,
// which must stay first (the same object) with the answer's records behind it.
template <class L>
struct ListContract {
    // The list owns the held record. The raw pointer is kept only to compare identity, so a copy
    // with equal contents in its place would fail the check.
    L out;
    const void* held = nullptr;
    std::function<L*()> make;                     // the normal answer
    std::function<void(L&, int first)> checkNew;  // the answer's records from position first

    // The lambdas refer to this object and read make and checkNew only when they run, so both must
    // be set before playContract and the object must outlive it.
    ApiSubject subject(const VxCall::Row& row, int requestClass, std::function<int(L&)> fn) {
        ApiSubject s;
        s.row = &row;
        s.requestClass = requestClass;
        // make() runs anew on each call, so each reply gets an object of its own to send.
        s.normal = [this] { return make(); };
        s.prepare = [this] {
            out.clear();
            // The record type is deduced from what get() returns, for example VxHost for a
            // VxHostList. Inside decltype the call is never executed, so the list being empty at
            // this point does not matter.
            auto* first = new typename std::remove_pointer<decltype(out.get(0))>::type();
            out.pushOwned(first);
            held = first;
        };
        s.call = [this, fn] { return fn(out); };
        // Both parts are needed: the length shows that nothing was appended, the pointer that the
        // record was not swapped for another.
        s.untouched = [this] { return out.length() == 1 && out.get(0) == held; };
        s.checkNormal = [this] {
            // The assertion leaves the lambda when the list is empty, before get(0) is used. The
            // answer's records then start at position 1, behind the held one.
            ASSERT_GE(out.length(), 1);
            EXPECT_EQ(out.get(0), held);
            checkNew(out, 1);
        };
        return s;
    }
};

// ---- the hosts as the supervisor sees them ----

VxHostList* twoHosts() {
    // Returns a new list that owns its hosts. Each properties text is derived from the name, so
    // the second host carries host.os=linux,host.name=render02.
    VxHostList* list = new VxHostList();
    const char* names[] = {"render01", "render02"};
    for (const char* n : names) {
        VxHost* h = new VxHost();
        h->name(VxString(n));
        h->properties(VxString(std::string("host.os=linux,host.name=" + std::string(n)).c_str()));
        list->pushOwned(h);
    }
    return list;
}

// first is the number of records already in the list: the contract passes 1 and expects three in
// total, the direct test below passes 0 and expects two.
void checkTwoHosts(VxHostList& out, int first) {
    ASSERT_EQ(out.length(), first + 2);
    EXPECT_EQ(str(out.get(first)->name()), "render01");
    EXPECT_EQ(str(out.get(first + 1)->name()), "render02");
    EXPECT_EQ(str(out.get(first + 1)->properties()), "host.os=linux,host.name=render02");
}

TEST_F(FarmQueriesTest, HostQueriesUnderTheContract) {
    struct Case {
        const VxCall::Row* row;
        int (*fn)(VxQuery&, VxHostList&);
        bool checksError;
    } cases[] = {{&vxrow::hostinfo, vxhostinfo, false}, {&vxrow::hostorder, vxhostorder, true}};
    // checksError repeats the 4:- and 4:error entries of the two rows. Query and list are created
    // inside the loop, so nothing carries over from vxhostinfo to vxhostorder.
    for (const Case& k : cases) {
        VxQuery query;
        ListContract<VxHostList> c;
        c.make = twoHosts;
        c.checkNew = checkTwoHosts;
        ApiSubject s = c.subject(*k.row, vxtype::VxQuery, [&](VxHostList& out) { return k.fn(query, out); });
        const bool checks = k.checksError;
        s.expect = [checks](ApiCase a) { return listOutcome(a, checks, "", vxtype::VxHostList); };
        playContract(*this, s);
    }
}

// The same query through both: the same answer, only the tag differs; an error reply
// without content is a blank answer to one and an error to the other.
TEST_F(FarmQueriesTest, HostInfoAndOrderDifferOnlyInTagAndErrorReplies) {
    // The replies are used up in the order of the calls: one full answer for each function, then
    // one bare tag 4 for each.
    serve({PeerAction::reply(1, twoHosts()), PeerAction::reply(1, twoHosts()), PeerAction::reply(4),
           PeerAction::reply(4)});
    VxQuery query;
    query.filters().pushOwned(new VxFilter(VxString("name"), VxString("render*")));
    VxHostList a, b;
    EXPECT_EQ(vxhostinfo(query, a), 1);
    EXPECT_EQ(vxhostorder(query, b), 1);
    checkTwoHosts(a, 0);
    checkTwoHosts(b, 0);
    std::string lines[2];
    // The lists still hold two hosts each from the first round; only the return value, the printed
    // line and the recorded error matter now. The error number is the same for both, although only
    // vxhostinfo prints.
    for (int i = 0; i < 2; ++i) {
        StreamCapture err;
        EXPECT_EQ(i == 0 ? vxhostinfo(query, a) : vxhostorder(query, b), 0);
        lines[i] = err.text();
        EXPECT_EQ(vxerror().integervalue(), 2051);
    }
    EXPECT_EQ(lines[0], kBlank);
    EXPECT_EQ(lines[1], "");
    const auto seen = peer().requests(4);
    // Must stop the test on a different count, because the loop below uses the same index into the
    // four tags.
    ASSERT_EQ(seen.size(), 4u);
    const int tags[] = {101, 1003, 101, 1003};
    for (size_t i = 0; i < seen.size(); ++i) {
        // The decoded message is declared inside the loop and sent points into its content, so it
        // has to stay in scope until the filter has been checked.
        VxMessage m;
        ASSERT_TRUE(TestPeer::decode(seen[i].payload, m));
        EXPECT_EQ(m.tag(), tags[i]);
        const VxQuery* sent = dynamic_cast<const VxQuery*>(m.content());
        ASSERT_NE(sent, nullptr);
        // The filter set on the client must arrive with both functions, which shows that the query
        // itself is sent and not only its tag.
        ASSERT_EQ(sent->filters().length(), 1);
        EXPECT_EQ(str(sent->filters().get(0)->name()), "name");
    }
}

// ---- supervisors, resources, users, duties ----

TEST_F(FarmQueriesTest, SupervisorInfoUnderTheContract) {
    ListContract<VxSupeList> c;
    c.make = [] {
        VxSupeList* l = new VxSupeList();
        // Both get the same region, and the check reads the name from the first and the region
        // from the second, so each field is seen to survive the trip.
        for (const char* n : {"supe-a", "supe-b"}) {
            VxSupe* s = new VxSupe();
            s->name(VxString(n));
            s->region(VxString("east"));
            l->pushOwned(s);
        }
        return l;
    };
    c.checkNew = [](VxSupeList& out, int first) {
        ASSERT_EQ(out.length(), first + 2);
        EXPECT_EQ(str(out.get(first)->name()), "supe-a");
        EXPECT_EQ(str(out.get(first + 1)->region()), "east");
    };
    // The query takes only the list to fill, so the function itself can serve as the callback, and
    // the request class is given as 0.
    ApiSubject s = c.subject(vxrow::supervisorinfo, 0, vxsupervisorinfo);
    s.expect = [](ApiCase a) { return listOutcome(a, false, "", vxtype::VxSupeList); };
    playContract(*this, s);
}

TEST_F(FarmQueriesTest, ResourceUnderTheContract) {
    ListContract<VxResourceList> c;
    c.make = [] {
        VxResourceList* l = new VxResourceList();
        // Total and used differ, 10 against 3, so an exchange of the two counts on the way would
        // be noticed.
        l->pushOwned(new VxResource(VxResourceClass::License, VxString("nuke"), 10, 3));
        return l;
    };
    c.checkNew = [](VxResourceList& out, int first) {
        ASSERT_EQ(out.length(), first + 1);
        EXPECT_EQ(str(out.get(first)->name()), "nuke");
        EXPECT_EQ(out.get(first)->total(), 10);
        EXPECT_EQ(out.get(first)->used(), 3);
        EXPECT_EQ(out.get(first)->cls(), VxResourceClass::License);
    };
    ApiSubject s = c.subject(vxrow::resource, 0, vxresource);
    // The row has both a contact message and 4:error, hence true and kContact, unlike the
    // supervisor query above.
    s.expect = [](ApiCase a) { return listOutcome(a, true, kContact, vxtype::VxResourceList); };
    playContract(*this, s);
}

TEST_F(FarmQueriesTest, UsersUnderTheContract) {
    ListContract<VxAccessList> c;
    c.make = [] {
        VxAccessList* l = new VxAccessList();
        VxAccess* a = new VxAccess();
        a->name(VxString("ann"));
        // The user's own access is 7 and the group's is 3, so a mix-up between the outer record
        // and the nested one shows.
        a->access(7);
        VxGroupAccess* g = new VxGroupAccess();
        g->name(VxString("lighting"));
        g->user(VxString("ann"));
        g->access(3);
        a->groupaccess().pushOwned(g);
        l->pushOwned(a);
        return l;
    };
    c.checkNew = [](VxAccessList& out, int first) {
        ASSERT_EQ(out.length(), first + 1);
        VxAccess* a = out.get(first);
        EXPECT_EQ(str(a->name()), "ann");
        EXPECT_EQ(a->access(), 7);
        ASSERT_EQ(a->groupaccess().length(), 1);
        // The full name is put together from the group's access and its name: 3 and "lighting"
        // give "3:lighting". One comparison thus covers both fields.
        EXPECT_EQ(str(a->groupaccess().get(0)->fullname()), "3:lighting");
    };
    ApiSubject s = c.subject(vxrow::users, 0, vxusers);
    s.expect = [](ApiCase a) { return listOutcome(a, false, kContact, vxtype::VxAccessList); };
    playContract(*this, s);
}

TEST_F(FarmQueriesTest, DutyInfoUnderTheContract) {
    ListContract<VxDutyList> c;
    c.make = [] {
        VxDutyList* l = new VxDutyList();
        VxDuty* d = new VxDuty();
        // Host and job are objects inside the duty. Setting one field in each checks that both
        // nested records are carried along and not confused.
        d->host().name(VxString("render01"));
        d->job().name(VxString("shot010"));
        l->pushOwned(d);
        return l;
    };
    c.checkNew = [](VxDutyList& out, int first) {
        ASSERT_EQ(out.length(), first + 1);
        EXPECT_EQ(str(out.get(first)->host().name()), "render01");
        EXPECT_EQ(str(out.get(first)->job().name()), "shot010");
    };
    ApiSubject s = c.subject(vxrow::dutyinfo, 0, vxdutyinfo);
    s.expect = [](ApiCase a) { return listOutcome(a, true, kContact, vxtype::VxDutyList); };
    playContract(*this, s);
}

// ---- farm information by key ----

VxStringList* strings(const std::vector<std::string>& items) {
    // The new list owns the strings made for it. An empty vector gives an empty list, which is not
    // the same as a null pointer or a reply without content.
    VxStringList* l = new VxStringList();
    for (const std::string& i : items)
        l->pushOwned(new VxString(i.c_str()));
    return l;
}

// Copies the entries from position first onward, so that a held record can be left out. A null
// entry becomes "<null>" and shows up in the comparison instead of crashing the test.
std::vector<std::string> itemsOf(const VxStringList& l, int first = 0) {
    std::vector<std::string> out;
    for (int i = first; i < l.length(); ++i)
        out.push_back(l.get(i) != nullptr ? str(*l.get(i)) : "<null>");
    return out;
}

TEST_F(FarmQueriesTest, FarmInfoUnderTheContract) {
    ListContract<VxStringList> c;
    c.make = [] { return strings({"licenses=40", "site=east"}); };
    c.checkNew = [](VxStringList& out, int first) {
        EXPECT_EQ(itemsOf(out, first), (std::vector<std::string>{"licenses=40", "site=east"}));
    };
    ApiSubject s = c.subject(vxrow::farminfo, vxtype::VxStringList,
                             [](VxStringList& out) { return vxfarminfo("site", out); });
    s.expect = [](ApiCase a) { return listOutcome(a, false, "", vxtype::VxStringList); };
    playContract(*this, s);
}

// The key goes out as a list of one element, also when it is empty.
TEST_F(FarmQueriesTest, FarmInfoSendsTheKeyAsOneElement) {
    // The second answer is a list without entries: it counts as success and adds nothing, which is
    // why out still holds only "a" after both calls.
    serve({PeerAction::reply(1, strings({"a"})), PeerAction::reply(1, strings({}))});
    VxStringList out;
    EXPECT_EQ(vxfarminfo(VxString("site"), out), 1);
    EXPECT_EQ(vxfarminfo(VxString(""), out), 1);
    EXPECT_EQ(itemsOf(out), std::vector<std::string>{"a"});
    const auto seen = peer().requests(2);
    ASSERT_EQ(seen.size(), 2u);
    // The second expectation is a vector with one empty string. An empty list sent in its place
    // would give a vector of length 0 and fail.
    const std::vector<std::string> keys[] = {{"site"}, {""}};
    for (size_t i = 0; i < 2; ++i) {
        VxMessage m;
        ASSERT_TRUE(TestPeer::decode(seen[i].payload, m));
        const VxStringList* sent = dynamic_cast<const VxStringList*>(m.content());
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(itemsOf(*sent), keys[i]);
    }
}

// ---- files the supervisor offers ----

TEST_F(FarmQueriesTest, GetFilesUnderTheContract) {
    // The files are read each time the normal answer is made, so the directory must exist until
    // playContract has finished.
    TempDir dir;
    const std::string a = dir.write("a.txt", "first"), b = dir.write("b.txt", "second");
    ListContract<VxFileList> c;
    c.make = [a, b] {
        VxFileList* l = new VxFileList();
        for (const std::string& p : {a, b}) {
            VxFile* f = new VxFile();
            // Reads the file from its full path, but the name checked later is only "a.txt",
            // without the directory.
            f->read(VxString(p.c_str()));
            l->pushOwned(f);
        }
        return l;
    };
    c.checkNew = [](VxFileList& out, int first) {
        ASSERT_EQ(out.length(), first + 2);
        EXPECT_EQ(str(out.get(first)->name()), "a.txt");
        EXPECT_EQ(str(out.get(first)->data()), "first");
        EXPECT_EQ(str(out.get(first + 1)->data()), "second");
    };
    VxStringList names;
    names.pushOwned(new VxString("a.txt"));
    // The names are captured by reference and the same list is used for all cases, so a call that
    // consumed it would disturb the next one as well as the check at the end.
    ApiSubject s = c.subject(vxrow::getfiles, vxtype::VxStringList,
                             [&names](VxFileList& out) { return vxgetfiles(names, out); });
    s.expect = [](ApiCase k) { return listOutcome(k, true, kContact, vxtype::VxFileList); };
    playContract(*this, s);
    EXPECT_EQ(itemsOf(names), std::vector<std::string>{"a.txt"});  // the names are the caller's still
}

TEST_F(FarmQueriesTest, ListFilesUnderTheContract) {
    ListContract<VxStringList> c;
    c.make = [] { return strings({"a.txt", "b.txt"}); };
    c.checkNew = [](VxStringList& out, int first) {
        EXPECT_EQ(itemsOf(out, first), (std::vector<std::string>{"a.txt", "b.txt"}));
    };
    // The call takes nothing but the result list. Its row has 4:error and a contact message, so
    // tag 4 is silent and a lost connection prints kContact.
    ApiSubject s = c.subject(vxrow::listfiles, 0, vxlistfiles);
    s.expect = [](ApiCase k) { return listOutcome(k, true, kContact, vxtype::VxStringList); };
    playContract(*this, s);
}

// An answer without names is a success that adds nothing; answers append in order.
TEST_F(FarmQueriesTest, ListFilesOfNothingAddsNothing) {
    serve({PeerAction::reply(1, strings({})), PeerAction::reply(1, strings({"x"}))});
    VxStringList out;
    // The held entry shows in both calls that the answers go behind what was there: first nothing
    // is added, then "x" follows it.
    out.pushOwned(new VxString("held"));
    EXPECT_EQ(vxlistfiles(out), 1);
    EXPECT_EQ(itemsOf(out), std::vector<std::string>{"held"});
    EXPECT_EQ(vxlistfiles(out), 1);
    EXPECT_EQ(itemsOf(out), (std::vector<std::string>{"held", "x"}));
}

// ---- preferences: the rows hold only this answer, or nothing after a failure ----

VxDbRows* threeRows() {
    // Row i holds the name "pref" followed by i and the value i * 10 written as text, so the last
    // row is pref2 with 20.
    VxDbRows* rows = new VxDbRows();
    for (int i = 0; i < 3; ++i) {
        VxDbRow* row = new VxDbRow();
        row->pushOwned(new VxDbField(VxString("name"), 1, VxString(("pref" + std::to_string(i)).c_str())));
        row->pushOwned(new VxDbField(VxString("value"), 2, VxString(std::to_string(i * 10).c_str())));
        rows->pushOwned(row);
    }
    return rows;
}

TEST_F(FarmQueriesTest, PreferencesUnderTheContract) {
    VxPreference preference;
    VxDbRows rows;
    // Built by hand because ListContract expects the caller's record to stay first, whereas this
    // query empties the rows before it asks.
    ApiSubject s;
    s.row = &vxrow::preferences;
    s.requestClass = vxtype::VxPreference;
    s.normal = [] { return threeRows(); };
    // One row is put in before each case. Without it, finding no rows after a failure would not
    // prove that the call had emptied them.
    s.prepare = [&rows] {
        rows.clear();
        rows.pushOwned(new VxDbRow());
    };
    s.call = [&] { return vx_get_preferences(preference, rows); };
    s.untouched = [&rows] { return rows.length() == 0; };  // emptied before asking
    s.checkNormal = [&rows] {
        // Exactly three, not four: the row put in beforehand must be gone after a success too.
        ASSERT_EQ(rows.length(), 3);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(rows.get(i)->length(), 2);
            EXPECT_EQ(str(rows.get(i)->get(0)->data()), "pref" + std::to_string(i));
            // The value was set as text and is read back as a number, for example "20" as 20.
            EXPECT_EQ(rows.get(i)->get(1)->integer(), i * 10);
        }
    };
    s.expect = [](ApiCase k) { return listOutcome(k, true, kContact, vxtype::VxDbRows); };
    playContract(*this, s);
}

// ---- a worker asked about itself ----

TEST_F(FarmQueriesTest, WorkerInfoUnderTheContract) {
    VxHost out;
    ApiSubject s;
    s.row = &vxrow::workerinfo;
    // The answer is a single host, not a list, so the caller's object is replaced instead of
    // extended and ListContract does not fit.
    s.normal = [] {
        VxHost* h = new VxHost();
        h->name(VxString("render07"));
        h->properties(VxString("host.os=linux"));
        return h;
    };
    s.prepare = [&out] {
        // Assigning a new host also clears the properties left by an earlier case, which the
        // untouched check relies on.
        out = VxHost();
        out.name(VxString("held"));
    };
    s.call = [&out] { return vxworkerinfo(VxString(Loopback), out); };
    s.untouched = [&out] { return str(out.name()) == "held" && out.properties().length() == 0; };
    s.checkNormal = [&out] {
        EXPECT_EQ(str(out.name()), "render07");
        EXPECT_EQ(str(out.properties()), "host.os=linux");
    };
    // With false, an answer without content is a failure here, since there is no host to hand
    // back.
    s.expect = [](ApiCase k) { return quietOutcome(k, false); };
    playContract(*this, s);
}

// A worker is given the client's own 30000 ms whatever time-out was set: a worker that
// answers after 3 s under a 1 s setting is still heard.
TEST_F(FarmQueriesTest, WorkerInfoWaitsTheClientsOwnTimeOutSlow) {
    // Uses a peer of its own, because the reply has to be split and delayed. It is given a
    // lifetime of 20, well beyond the three seconds it holds the answer back.
    TestPeer p;
    ASSERT_TRUE(p.ok());
    p.lifetime(20);
    VxHost* h = new VxHost();
    h->name(VxString("late"));
    p.onConnection(PeerAction::reply(1, h).splitHeader(1, 3000));
    p.start();
    configure(p.port());
    // Set far below the delay, so that a client using this value for the worker would give up and
    // return 0.
    vxsettimeout(1000);
    VxHost out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(vxworkerinfo(VxString(Loopback), out), 1);
    // Proves that the call really waited; without this, an answer that came at once would pass as
    // well. The bound is 2500 ms, 500 below the delay, to leave room for timing differences.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_EQ(str(out.name()), "late");
}

// ---- assignments on a worker: two queries, two ways of failing ----

VxAssignmentList* twoAssignments() {
    // Two assignments in a fixed order, told apart by job name. They share the process id 4242,
    // which is checked on the second.
    VxAssignmentList* l = new VxAssignmentList();
    for (const char* n : {"shot010", "shot020"}) {
        VxAssignment* a = new VxAssignment();
        a->job().name(VxString(n));
        a->procid(4242);
        l->pushOwned(a);
    }
    return l;
}

void checkTwoAssignments(VxAssignmentList& out, int first) {
    ASSERT_EQ(out.length(), first + 2);
    EXPECT_EQ(str(out.get(first)->job().name()), "shot010");
    EXPECT_EQ(str(out.get(first + 1)->job().name()), "shot020");
    EXPECT_EQ(out.get(first + 1)->procid(), 4242);
}

// vxworkerassign takes whatever answer carries a list and counts an answer without one
// as nothing running; every other answer fails quietly.
TEST_F(FarmQueriesTest, WorkerAssignUnderTheContract) {
    ListContract<VxAssignmentList> c;
    c.make = twoAssignments;
    c.checkNew = checkTwoAssignments;
    ApiSubject s = c.subject(vxrow::workerassign, 0,
                             [](VxAssignmentList& out) { return vxworkerassign(VxString(Loopback), out); });
    // With true, an answer without content returns 1 and leaves the held record alone; unreachable
    // workers and wrong classes return 0 without a line.
    s.expect = [](ApiCase k) { return quietOutcome(k, true); };
    playContract(*this, s);
}

// vxassignmentinfo reports an unreachable worker on standard output, which the contract
// does not capture: its standard-error lines are those of the content checks only.
TEST_F(FarmQueriesTest, AssignmentInfoUnderTheContract) {
    ListContract<VxAssignmentList> c;
    c.make = twoAssignments;
    c.checkNew = checkTwoAssignments;
    ApiSubject s = c.subject(vxrow::assignmentinfo, 0,
                             [](VxAssignmentList& out) { return vxassignmentinfo(VxString(Loopback), out); });
    // The row ignores tag 4, so false: an error reply prints the invalid line with its class. The
    // contact text is empty, as that message goes to standard output.
    s.expect = [](ApiCase k) { return listOutcome(k, false, "", vxtype::VxAssignmentList); };
    playContract(*this, s);
}

TEST_F(FarmQueriesTest, UnreachableWorkerLines) {
    const struct {
        const char* name;
        std::function<int(VxAssignmentList&)> fn;
        const char* out;
    } cases[] = {
        {"vxassignmentinfo", [](VxAssignmentList& l) { return vxassignmentinfo(VxString(Loopback), l); },
         "Could not talk to worker\n"},
        {"vxworkerassign", [](VxAssignmentList& l) { return vxworkerassign(VxString(Loopback), l); }, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Served again for each function, because the one action covers a single connection.
        serve({PeerAction::closeNow()});
        VxAssignmentList list;
        // Declared outside the block so that the comparisons run after both captures have ended;
        // otherwise the test's own failure messages would land in the captured output.
        std::string out, err;
        {
            StreamCapture capturedOut(stdout);
            StreamCapture capturedErr;
            EXPECT_EQ(k.fn(list), 0);
            out = capturedOut.text();
            err = capturedErr.text();
        }
        EXPECT_EQ(out, k.out);
        EXPECT_EQ(err, "");
        // The list started empty, so this shows that a failed contact appends no placeholder
        // record.
        EXPECT_EQ(list.length(), 0);
    }
}

}  // namespace
