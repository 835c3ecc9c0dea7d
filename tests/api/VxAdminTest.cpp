// Administration against a loopback peer: the rows, the orders the peer decodes, the
// host names and users handed back, and the checks made before any contact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api/VxAdminTesting.h"
#include "api/VxApi.h"
#include "api/VxCallRows.h"
#include "core/VxOldError.h"
#include "core/VxTypeCodes.h"
#include "expr/VxValue.h"
#include "farm/VxResult.h"
#include "job/VxField.h"
#include "net/VxClient.h"
#include "net/VxTags.h"
#include "tests/support/ApiContract.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"

namespace {

using AdminTest = ApiFixture;

// Appends one new element for each string, in order, and leaves what the list already holds, so a
// caller that wants a fixed content clears the list first. The element class is taken from the
// type get(0) returns; decltype does not run the call, so an empty list will do. Any element class
// that can be built from a VxString fits. The new element is handed over with pushOwned and not
// deleted here.
template <class L>
void fill(L& list, const std::vector<std::string>& items) {
    for (const std::string& s : items)
        list.pushOwned(new typename std::remove_pointer<decltype(list.get(0))>::type(VxString(s.c_str())));
}

// Copies the texts out, so a comparison does not depend on what later happens to the list.
// Elements are dereferenced unchecked: the list must hold no null.
std::vector<std::string> textsOf(const VxStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(str(*list.get(i)));
    return out;
}

// The same for host names, whose text is reached through value() instead of being the element
// itself.
std::vector<std::string> hostsOf(const VxHostnameList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(str(list.get(i)->value()));
    return out;
}

// The caller gets a raw new object. The tests below pass it on as a reply's content and do not
// delete it.
VxResult* resultWithHosts(const std::vector<std::string>& names) {
    VxResult* r = new VxResult();
    fill(r->hostnames(), names);
    return r;
}

// The first request the peer read, decoded; its content as T (null when of another class).
struct Sent {
    VxMessage message;
    // An ASSERT cannot be used in a constructor, since it returns from the function, so a missing
    // or unreadable request is only recorded as a failure and the test runs on. That is why
    // callers check the pointer from as() with ASSERT_NE before they use it.
    explicit Sent(TestPeer& peer) {
        auto seen = peer.requests(1);
        if (seen.empty() || !TestPeer::decode(seen[0].payload, message)) ADD_FAILURE() << "no request";
    }
    // The pointer leads into message, so it is good only as long as this Sent lives.
    template <class T>
    const T* as() const {
        return dynamic_cast<const T*>(message.content());
    }
};

// Rows judged by tags alone record the refusal, error or redirect that fails them (a
// preference refusal included); only the functions that print name a contact line.
TEST(AdminRows, AreTheirTable) {
    // The whole table is compared as one text, so a row added, dropped, moved or changed fails
    // here. A row ends at its \n; the other breaks between the literals carry no meaning, since
    // the compiler joins them.
    std::vector<const VxCall::Row*> rows(std::begin(vxrow::admin), std::end(vxrow::admin));
    EXPECT_EQ(
        describeRows(rows),
        "vxupdatepassword 1011 supervisor set | - +error | 4:- 3:- | 0 | none\n"
        "vxcheckpassword 1032 supervisor set | - +error | 4:- 3:- | 0 | none\n"
        "vxadminuserperm 1000 supervisor set | - | 4:- 3:- accepts 1 | 0 | none\n"
        "vxadmingroupperm 1000 supervisor set | - | 4:- 3:- accepts 1 | 0 | none\n"
        "vxadmincommand 1040 supervisor set | ERROR: unable to contact supervisor. +error | 4:error "
        "3:refused | 190 "
        "result print | steal\n"
        "vxadmincommand 1025 supervisor set | ERROR: unable to contact supervisor. +error | 4:error "
        "3:refused | 0 | "
        "none\n"
        "vxsupervisorsetmode 1022 supervisor set | ERROR: unable to contact supervisor. | 4:- 3:refused | 0 "
        "| none\n"
        "vxisadmin 117 supervisor set | ERROR: unable to contact supervisor. +error | 4:- 3:- | 200 list "
        "print | "
        "none\n"
        "vxsendworkerconfig 1004 supervisor set | - | 4:- 3:- | 0 | none\n"
        "vxworkerdelete 1001 supervisor set | ERROR: unable to contact supervisor. | 4:- 3:refused | 0 | "
        "none\n"
        "vxworkerundelete 1038 supervisor set | ERROR: unable to contact supervisor. | 4:- 3:refused | 0 | "
        "none\n"
        "vxupdateresource 1014 supervisor set | ERROR: unable to contact supervisor. +error | 4:- 3:refused "
        "| 0 | "
        "none\n"
        "vxworkerqueue 1019 supervisor 30000 | - | 4:error 3:- | 188 result print-invalid | move\n"
        "vxworkerlock 1026 supervisor 30000 | - +error | 4:error 3:- | 188/64 result/list print-invalid | "
        "move\n"
        "vxworkerreboot 1030 supervisor 30000 | - | 4:error 3:- | 188/64 result/list print-invalid | move\n"
        "vxworkershutdown 1031 supervisor 30000 | - | 4:error 3:- | 188/64 result/list print-invalid | move\n"
        "vxworkerupdateresources 1034 worker 30000 | - +error | 4:error 3:- | 0 | none\n"
        "vxworkerupdateproperties 1033 worker 30000 | - +error | 4:error 3:- | 0 | none\n"
        "vxdeleteworkerresources 1052 worker 30000 | - | 4:error 3:- | 0 | none\n"
        "vxdeleteworkerproperties 1051 worker 30000 | - | 4:error 3:- | 0 | none\n"
        "vxworkerupdatevars 1010 worker 30000 | - | 4:- 3:- | 0 | none\n"
        "vx_set_preference 1502 supervisor set | ERROR: unable to contact supervisor. +error | 4:error 3:- | "
        "0 | "
        "none\n"
        "vx_delete_preference 1503 supervisor set | ERROR: unable to contact supervisor. +error | 4:error "
        "3:- | 0 | "
        "none\n");
}

// ---- every row under the contract ----

struct TagRow {
    // One row with the class its request must carry and a call that sends it. The class is 0 for
    // vxcheckpassword alone, the one call here that is given nothing and has no class named.
    const VxCall::Row* row;
    int requestClass;
    std::function<int()> call;
};

// Plays the contract once for each row. What each case should give is worked out from the row
// itself by outcomeByTags, so a changed row changes the expectation too; the table's text in
// AreTheirTable is what pins the rows.
TEST_F(AdminTest, RowsJudgedByTagsUnderTheContract) {
    // Static, so that the lambdas in the table can use these objects without capturing them. The
    // host below is a local and is captured by copy instead.
    static VxStringList names;
    static VxConfigHash configs;
    static VxResourceList resources;
    static VxStringHash vars;
    static VxPreference preference;
    static VxStringList users;
    fill(names, {"node1"});
    fill(users, {"ann"});
    const VxString host(Loopback);
    const std::vector<TagRow> rows = {
        {&vxrow::updatepassword, vxtype::VxAdminOrder,
         [] { return vxupdatepassword(VxString("ann"), VxString("farm"), VxString("pw")); }},
        {&vxrow::checkpassword, 0, [] { return vxcheckpassword(); }},
        {&vxrow::userperm, vxtype::VxAdminOrder, [] { return vxadminuserperm(VxString("m"), 1, users); }},
        {&vxrow::groupperm, vxtype::VxAdminOrder,
         [] { return vxadmingroupperm(VxString("m"), 1, VxString("g"), users); }},
        {&vxrow::admincommand, vxtype::VxStringList, [] { return vxbackup(); }},
        {&vxrow::supervisormode, vxtype::VxStringList,
         [] { return vxsupervisorsetmode(VxString("reject_submit")); }},
        {&vxrow::sendworkerconfig, vxtype::VxConfigHash, [] { return vxsendworkerconfig(configs); }},
        {&vxrow::workerdelete, vxtype::VxStringList, [] { return vxworkerdelete(names); }},
        {&vxrow::workerundelete, vxtype::VxStringList, [] { return vxworkerundelete(names); }},
        {&vxrow::updateresource, vxtype::VxResourceList, [] { return vxupdateresource(resources); }},
        {&vxrow::deleteworkerresources, vxtype::VxStringList,
         [host] { return vxdeleteworkerresources(host, names); }},
        {&vxrow::deleteworkerproperties, vxtype::VxStringList,
         [host] { return vxdeleteworkerproperties(host, names); }},
        {&vxrow::workerupdatevars, vxtype::VxStringHash, [host] { return vxworkerupdatevars(vars, host); }},
        {&vxrow::setpreference, vxtype::VxPreference, [] { return vx_set_preference(preference); }},
        {&vxrow::deletepreference, vxtype::VxPreference, [] { return vx_delete_preference(preference); }},
    };
    for (const TagRow& r : rows) {
        SCOPED_TRACE(r.row->name);
        ApiSubject s;
        s.row = r.row;
        s.requestClass = r.requestClass;
        // The good reply has no content, as these rows succeed or fail by the reply's tag alone.
        s.normal = [] { return nullptr; };
        s.prepare = [] {};
        s.call = r.call;
        // These calls fill nothing of the caller's, so there is nothing a failure could have
        // changed; checkNormal is empty for the same reason.
        s.untouched = [] { return true; };
        s.checkNormal = [] {};
        const VxCall::Row* row = r.row;
        s.expect = [row](ApiCase c) { return outcomeByTags(*row, c); };
        playContract(*this, s);
    }
    // The same list went through the delete, undelete, resource and property calls, in each case
    // of the contract. One entry left at the end shows that those calls read the caller's list and
    // neither take from it nor add to it.
    EXPECT_EQ(textsOf(names), std::vector<std::string>{"node1"});
}

// The outcome of a row whose content is a result: wrong content prints its line; what a
// missing content and a failed conversation print differs by row.
ApiOutcome resultOutcome(const VxCall::Row& row, ApiCase c, const std::string& blank,
                         const std::string& contact) {
    // The number printed after the dash is the class code of what arrived, not of what was wanted:
    // in WorkerOrderRepliesByVersion a result sent where a list is due prints 188, and a host list
    // sent where a result is due prints 64.
    const std::string invalid = "ERROR: result object returned invalid. - ";
    // Each outcome is the call's return value, the text it prints and the text left in vxerror().
    // Unchanged stands for a call that leaves the error as it was, which holds for success but
    // also for wrong or missing content.
    switch (c) {
    case ApiCase::Normal:
    case ApiCase::Followed: return {1, "", Unchanged};
    case ApiCase::WrongClass:
    case ApiCase::ForgedClass: return {0, invalid + "55\n", Unchanged};
    case ApiCase::OldError: return {0, "", "peer says no"};
    case ApiCase::Error: return {0, "", PeerErrorText};
    case ApiCase::Refused: return {0, "", "access denied"};
    case ApiCase::ErrorNothing: return {0, "", "unspecifed error"};
    // A redirect that fails leaves traces in both places: its content is judged like any other
    // wrong class and prints a line, and an error is recorded as well.
    case ApiCase::Redirected: return {0, invalid + "63\n", "unspecifed error"};
    case ApiCase::NoContent: return {0, blank, Unchanged};
    case ApiCase::Closed:
    case ApiCase::Cut:
    // The three ways a conversation can break off print the same text; only the recorded error can
    // differ, by row and by case.
    case ApiCase::Stalled: return {0, contact, unreachedError(row, c)};
    }
    // Reached only by a value outside the cases above. With no default label, a compiler that
    // warns about unhandled enumerators points to this switch when ApiCase grows.
    return {};
}

// Success replaces both lists of the caller's result, where the worker orders further down append
// to theirs. So the caller's lists start with "held", which must be gone after success and still
// be there after a failure.
TEST_F(AdminTest, AdminOrderUnderTheContract) {
    VxAdminOrder order;
    VxAdminResult result;
    ApiSubject s;
    s.row = &vxrow::adminorder;
    s.requestClass = vxtype::VxAdminOrder;
    // Builds a new result at each call, since the reply takes the object as its content and one
    // object could not serve two replies.
    s.normal = [] {
        VxAdminResult* r = new VxAdminResult();
        fill(r->hostnames(), {"h1", "h2"});
        fill(r->userlist(), {"ann"});
        return r;
    };
    // Cleared before filling, because fill() only appends: without it "held" would pile up from
    // case to case and untouched() would fail.
    s.prepare = [&] {
        result.hostnames().clear();
        result.userlist().clear();
        fill(result.hostnames(), {"held"});
        fill(result.userlist(), {"held"});
    };
    s.call = [&] { return vxadmincommand(order, result); };
    // Both lists must be as they were; a failure that replaced the hosts but not the users would
    // be caught here.
    s.untouched = [&] {
        return hostsOf(result.hostnames()) == std::vector<std::string>{"held"} &&
               textsOf(result.userlist()) == std::vector<std::string>{"held"};
    };
    s.checkNormal = [&] {
        EXPECT_EQ(hostsOf(result.hostnames()), (std::vector<std::string>{"h1", "h2"}));
        EXPECT_EQ(textsOf(result.userlist()), std::vector<std::string>{"ann"});
    };
    s.expect = [](ApiCase c) {
        return resultOutcome(vxrow::adminorder, c, "ERROR: data returned blank\n",
                             "ERROR: unable to contact supervisor.\n");
    };
    playContract(*this, s);
}

TEST_F(AdminTest, IsAdminUnderTheContract) {
    ApiSubject s;
    s.row = &vxrow::isadmin;
    s.requestClass = vxtype::VxStringList;
    s.normal = [] { return new VxValue(VxString("1")); };
    s.prepare = [] {};
    // The contract compares an int, so the yes or no is turned into 1 or 0. A failure and a plain
    // "no" look alike in it; the printed line and the recorded error tell them apart.
    s.call = [] { return vxisadmin(VxString("ann")) ? 1 : 0; };
    s.untouched = [] { return true; };
    s.checkNormal = [] {};
    // The return type has to be written out, because a lambda cannot deduce one from braced lists.
    s.expect = [](ApiCase c) -> ApiOutcome {
        const std::string invalid = "ERROR: list object returned invalid. - ";
        switch (c) {
        case ApiCase::Normal:
        case ApiCase::Followed: return {1, "", Unchanged};
        case ApiCase::WrongClass:
        case ApiCase::ForgedClass: return {0, invalid + "55\n", Unchanged};
        // An error reply's record is no value either: the line, then the peer's reason.
        case ApiCase::OldError: return {0, invalid + "52\n", "peer says no"};
        case ApiCase::Error: return {0, invalid + "175\n", PeerErrorText};
        // Without a record in the reply there is no class to name, so the line is the one for
        // missing content, yet a reason is still recorded. In resultOutcome() the same case prints
        // nothing.
        case ApiCase::ErrorNothing: return {0, "ERROR: data returned blank\n", "unspecifed error"};
        case ApiCase::Refused: return {0, "", "access denied"};
        case ApiCase::Redirected: return {0, invalid + "63\n", "unspecifed error"};
        case ApiCase::NoContent: return {0, "ERROR: data returned blank\n", Unchanged};
        case ApiCase::Closed:
        case ApiCase::Cut:
        case ApiCase::Stalled:
            return {0, "ERROR: unable to contact supervisor.\n", unreachedError(vxrow::isadmin, c)};
        }
        return {};
    };
    playContract(*this, s);
}

// The four worker orders: host names appended on success; a missing content fails
// silently. One of them also waits out a stalled peer (the client's own time-out).
TEST_F(AdminTest, WorkerOrdersUnderTheContract) {
    struct Case {
        const VxCall::Row* row;
        int (*fn)(VxOrder&, VxHostnameList&);
        bool stall;
    };
    // The cast picks one overload of vxworkerlock; another takes a lock text and a host name. The
    // other three names need none.
    const Case cases[] = {
        {&vxrow::workerqueue, vxworkerqueue, false},
        {&vxrow::workerlock, static_cast<int (*)(VxOrder&, VxHostnameList&)>(vxworkerlock), false},
        {&vxrow::workerreboot, vxworkerreboot, true},
        {&vxrow::workershutdown, vxworkershutdown, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row->name);
        VxOrder order;
        VxHostnameList hosts;
        ApiSubject s;
        s.row = k.row;
        s.requestClass = vxtype::VxOrder;
        s.normal = [] { return resultWithHosts({"h1", "h2"}); };
        s.prepare = [&] {
            hosts.clear();
            fill(hosts, {"held"});
        };
        // The function pointer is captured by value, order and hosts by reference. Both objects
        // belong to this pass of the loop and outlive playContract(), which makes the calls.
        auto fn = k.fn;
        s.call = [&, fn] { return fn(order, hosts); };
        s.untouched = [&] { return hostsOf(hosts) == std::vector<std::string>{"held"}; };
        // "held" stays in front: the reply's names go behind what the caller had, in the reply's
        // order.
        s.checkNormal = [&] { EXPECT_EQ(hostsOf(hosts), (std::vector<std::string>{"held", "h1", "h2"})); };
        const VxCall::Row* row = k.row;
        // Both texts are empty because these rows print nothing for a missing content or a broken
        // conversation. Content of the wrong class still prints its line.
        s.expect = [row](ApiCase c) { return resultOutcome(*row, c, "", ""); };
        s.stall = k.stall;
        playContract(*this, s);
    }
}

// ---- passwords ----

TEST(AdminPasswords, EncryptMatchesTheVectors) {
    // The vectors are read from the source tree, so the test fails, and is not skipped, when the
    // variable is unset.
    const char* dir = std::getenv("VX_TEST_SOURCE_DIR");
    ASSERT_NE(dir, nullptr);
    std::ifstream in(std::string(dir) + "/tests/crypto/bigint_vectors.txt");
    ASSERT_TRUE(in.good());
    int checked = 0;
    // A line holds an operation, the plain text in hex and the expected text, parted by blanks.
    // Lines of other operations are passed over.
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string op, plain, expected;
        fields >> op >> plain >> expected;
        if (op != "encrypt") continue;
        std::string bytes;
        // "-" stands for an empty text, which could not be written as a field of its own.
        // Otherwise two hex digits make a byte: "4142" gives 0x41 and 0x42, the text "AB". A
        // single digit left at the end would be dropped.
        if (plain != "-")
            for (size_t i = 0; i + 1 < plain.size(); i += 2)
                bytes += char(std::stoi(plain.substr(i, 2), nullptr, 16));
        // The length is passed along with the bytes, since a vector may decode to a zero byte,
        // where a plain C string would end.
        const VxString c = vxencryptpassword(VxString(bytes.data(), int(bytes.size())));
        EXPECT_EQ(c.length() ? str(c) : "-", expected) << plain;
        ++checked;
    }
    // Keeps the test from passing on a file that opens but has few or no encrypt lines, when the
    // loop would compare next to nothing.
    EXPECT_GT(checked, 10);
}

TEST_F(AdminTest, PasswordUpdateSendsOnlyTheEncryptedText) {
    const std::string plain = "s3cret-Pa55word";
    struct Case {
        const char* user;
        const char* domain;
    };
    // The second case leaves user and domain empty, for which the order must carry the current
    // user and domain.
    for (const Case& k : {Case{"ann", "farm.example"}, Case{"", ""}}) {
        SCOPED_TRACE(k.user);
        TestPeer& peer = serve({PeerAction::reply(vxtag::Ok)});
        EXPECT_EQ(vxupdatepassword(VxString(k.user), VxString(k.domain), VxString(plain.c_str())), 1);
        auto seen = peer.requests(1);
        ASSERT_EQ(seen.size(), 1u);
        // Searches the raw bytes before anything is decoded, so the plain password is found
        // wherever in the request it might stand, not just in the password field.
        EXPECT_EQ(seen[0].payload.find(plain), std::string::npos);
        VxMessage m;
        ASSERT_TRUE(TestPeer::decode(seen[0].payload, m));
        EXPECT_EQ(m.tag(), vxtag::UpdatePassword);
        const VxAdminOrder* order = dynamic_cast<const VxAdminOrder*>(m.content());
        ASSERT_NE(order, nullptr);
        // Comparing with a second encryption works only because the same text encrypts to the same
        // result each time; a random salt would break this line.
        EXPECT_EQ(str(order->password()), str(vxencryptpassword(VxString(plain.c_str()))));
        // *k.user is the first character, which is zero for an empty text and so selects the
        // current user.
        EXPECT_EQ(str(order->username()), *k.user ? k.user : str(VxClient::currentuser()));
        EXPECT_EQ(str(order->userdomain()), *k.domain ? k.domain : str(VxClient::currentdomain()));
        EXPECT_EQ(order->action(), 0);
    }
}

// ---- permissions and modes ----

TEST_F(AdminTest, PermissionsCarryEveryUserInOrder) {
    struct Case {
        std::vector<std::string> users;
        const char* group;  // null: the user form
    };
    // An empty user list is tried in both forms, since each must refuse it without contacting the
    // peer.
    const Case cases[] = {
        {{}, nullptr}, {{}, "artists"}, {{"ann"}, nullptr}, {{"ann", "bob", "cy"}, "artists"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.users.size());
        TestPeer& peer = serve({PeerAction::reply(vxtag::Ok)});
        VxStringList users;
        fill(users, k.users);
        const int got = k.group ? vxgrouppermissions(VxString("grant"), 7, VxString(k.group), users)
                                : vxuserpermissions(VxString("grant"), 7, users);
        // Checked before the branch, so the caller's list must be unchanged both when the order
        // was sent and when it was not.
        EXPECT_EQ(textsOf(users), k.users);
        // No users means 0 and no request at all. The peer is given a short time to hear one, as
        // silence can only be shown by waiting.
        if (k.users.empty()) {
            EXPECT_EQ(got, 0);
            EXPECT_TRUE(peer.requests(1, 300).empty());
            continue;
        }
        EXPECT_EQ(got, 1);
        Sent sent(peer);
        EXPECT_EQ(sent.message.tag(), vxtag::SetPermissions);
        const VxAdminOrder* order = sent.as<VxAdminOrder>();
        ASSERT_NE(order, nullptr);
        // Both forms travel under the same tag; the action is what tells the receiver whether the
        // order is about a group or about users.
        EXPECT_EQ(order->action(),
                  k.group ? VX_ADMIN_ORDER_ACTION_MANAGE_GROUP : VX_ADMIN_ORDER_ACTION_MANAGE_USER);
        EXPECT_EQ(str(order->method()), "grant");
        EXPECT_EQ(order->value(), 7);
        // In the user form the group is still there but empty.
        EXPECT_EQ(str(order->group()), k.group ? k.group : "");
        EXPECT_EQ(textsOf(order->userlist()), k.users);
    }
}

// A text that names no mode sends nothing and leaves its reason in vxerror().
TEST_F(AdminTest, ModesSendTheirFlagsOrNothing) {
    struct Case {
        bool set;
        const char* names;
        std::vector<std::string> sent;  // empty: no contact, 0
    };
    // Names joined by a comma travel as one number in decimal text: the first case sends 6, while
    // reject_submit alone sends 1. A text that is already a number goes as it is, so "5" sends 5.
    // An unknown name and an empty text are refused alike.
    const Case cases[] = {
        {true, "stop_activity,enforce_password", {"set", "6"}},
        {false, "reject_submit", {"unset", "1"}},
        {true, "5", {"set", "5"}},
        {false, "no_such_flag", {}},
        {true, "", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.names);
        TestPeer& peer = serve({PeerAction::reply(vxtag::Ok)});
        const int got =
            k.set ? vxsupervisorsetmode(VxString(k.names)) : vxsupervisorunsetmode(VxString(k.names));
        EXPECT_EQ(got, k.sent.empty() ? 0 : 1);
        if (k.sent.empty()) {
            EXPECT_TRUE(peer.requests(1, 300).empty());
            EXPECT_EQ(str(vxerror().value()), "no supervisor mode named");
            continue;
        }
        Sent sent(peer);
        EXPECT_EQ(sent.message.tag(), vxtag::SupervisorMode);
        ASSERT_NE(sent.as<VxStringList>(), nullptr);
        // The order of the two texts matters: the word set or unset comes first, the number
        // second.
        EXPECT_EQ(textsOf(*sent.as<VxStringList>()), k.sent);
    }
}

// The supervisor's own commands travel as their word, alone in a string list with tag
// 1025; the generic form sends the word it is given.
TEST_F(AdminTest, SupervisorCommandsSendTheirWord) {
    const struct {
        const char* name;
        // A plain function pointer, which a lambda without captures converts to; that lets the
        // generic form, which needs an argument, stand in the same table. The cast on vxreset
        // picks the overload without arguments.
        int (*call)();
        const char* word;
    } commands[] = {
        {"vxbackup", vxbackup, "backup_supervisor"},
        {"vxreset", static_cast<int (*)()>(vxreset), "reset_supervisor"},
        {"vxresync", vxresync, "resync_supervisor"},
        {"vxconfigworkers", vxconfigworkers, "config_workers"},
        {"vxcapturehosts", vxcapturehosts, "refresh_workers"},
        {"vxadmincommand", [] { return vxadmincommand(VxString("any_word")); }, "any_word"},
    };
    // The word is not always close to the function's name: vxcapturehosts sends refresh_workers. A
    // word changed on this side alone would no longer be the one the supervisor is sent today.
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        TestPeer& peer = serve({PeerAction::reply(vxtag::Ok)});
        EXPECT_EQ(c.call(), 1);
        Sent sent(peer);
        EXPECT_EQ(sent.message.tag(), vxtag::AdminCommand);
        ASSERT_NE(sent.as<VxStringList>(), nullptr);
        EXPECT_EQ(textsOf(*sent.as<VxStringList>()), std::vector<std::string>{c.word});
    }
}

// ---- worker orders ----

// A dotted address picks the worker by its 32-bit value as signed decimal; anything else
// by name.
TEST_F(AdminTest, WorkerLockFiltersByAddressOrName) {
    struct Case {
        const char* host;
        const char* filter;
        const char* field;
    };
    const Case cases[] = {{"10.0.0.5", "address", "167772165"},
                          {"200.1.2.3", "address", "-939458045"},
                          {"node7", "name", "node7"},
                          {"10.0.0.256", "name", "10.0.0.256"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.host);
        // The reply needs a result in it: for this row an Ok without content counts as a failure,
        // and the call would return 0.
        TestPeer& peer = serve({PeerAction::reply(vxtag::Ok, resultWithHosts({"w"}))});
        VxString lock("maintenance");
        EXPECT_EQ(vxworkerlock(lock, VxString(k.host)), 1);
        Sent sent(peer);
        EXPECT_EQ(sent.message.tag(), vxtag::LockWorkers);
        const VxOrder* order = sent.as<VxOrder>();
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(str(order->lock()), "maintenance");
        // Exactly one filter with one field, so that the lock cannot reach workers beyond the one
        // named.
        ASSERT_EQ(order->filters().length(), 1);
        const VxFilter* f = order->filters().get(0);
        EXPECT_EQ(str(f->name()), k.filter);
        ASSERT_EQ(f->fields().length(), 1);
        EXPECT_EQ(str(f->fields().get(0)->value()), k.field);
    }
}

// Older supervisors answer the lock, reboot and shutdown orders with a host list; the
// queue order always with a result. Content of the other form is refused.
TEST_F(AdminTest, WorkerOrderRepliesByVersion) {
    struct Case {
        int (*fn)(VxOrder&, VxHostnameList&);
        int version;
        bool hostList;  // the reply carries a host list, else a result
        int result;
        const char* line;
    };
    auto lockFn = static_cast<int (*)(VxOrder&, VxHostnameList&)>(vxworkerlock);
    // The version in the reply decides which form is due: the lock takes a list at 350 and refuses
    // one at 530, and at 350 refuses a result. The queue order refuses a list even at 350. Where
    // between 350 and 530 the change lies is not fixed by these cases.
    const Case cases[] = {
        {lockFn, 350, true, 1, ""},
        {vxworkershutdown, 350, true, 1, ""},
        {lockFn, 350, false, 0, "ERROR: list object returned invalid. - 188\n"},
        {lockFn, 530, true, 0, "ERROR: result object returned invalid. - 64\n"},
        {vxworkerqueue, 350, true, 0, "ERROR: result object returned invalid. - 64\n"},
        {vxworkerqueue, 350, false, 1, ""},
    };
    int i = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(i++);
        VxPack* content = nullptr;
        if (k.hostList) {
            VxHostnameList* list = new VxHostnameList();
            fill(*list, {"h1"});
            content = list;
        } else {
            content = resultWithHosts({"h1"});
        }
        serve({PeerAction::reply(vxtag::Ok, content, k.version)});
        VxOrder order;
        VxHostnameList hosts;
        fill(hosts, {"held"});
        StreamCapture err;
        EXPECT_EQ(k.fn(order, hosts), k.result);
        EXPECT_EQ(err.text(), k.line);
        // A reply of the wrong form must leave the caller's list alone; an accepted one adds its
        // host behind "held", whichever form brought it.
        const std::vector<std::string> held = {"held"}, moved = {"held", "h1"};
        EXPECT_EQ(hostsOf(hosts), k.result ? moved : held);
    }
}

// The text of the error record in the reply becomes the text of vxerror(), and no host is added.
TEST_F(AdminTest, RebootAnsweredWithAnErrorFails) {
    serve({PeerAction::reply(vxtag::Error, new VxOldError(VxString("worker busy")))});
    VxOrder order;
    VxHostnameList hosts;
    EXPECT_EQ(vxworkerreboot(order, hosts), 0);
    EXPECT_EQ(str(vxerror().value()), "worker busy");
    EXPECT_EQ(hosts.length(), 0);
}

// ---- the administrator question and the worker updates ----

TEST_F(AdminTest, IsAdminOnlyForExactlyOne) {
    // The answer is compared as it stands, with no trimming and no reading as a number or a word:
    // " 1", "1 " and "yes" all mean no.
    for (const char* text : {"1", "0", "yes", " 1", "1 ", ""}) {
        SCOPED_TRACE(text);
        TestPeer& peer = serve({PeerAction::reply(vxtag::Ok, new VxValue(VxString(text)))});
        EXPECT_EQ(vxisadmin(VxString("ann")), std::string(text) == "1");
        Sent sent(peer);
        EXPECT_EQ(sent.message.tag(), vxtag::IsAdmin);
        ASSERT_NE(sent.as<VxStringList>(), nullptr);
        EXPECT_EQ(textsOf(*sent.as<VxStringList>()), std::vector<std::string>{"ann"});
    }
}

// The current user is asked about first; a non-administrator's update never reaches the
// worker, an administrator's goes there as a list read from the text.
TEST_F(AdminTest, WorkerUpdatesOnlyForAdministrators) {
    const std::string user = str(VxClient::currentuser());
    struct Case {
        bool properties;
        const char* answer;
    };
    for (const Case& k : {Case{false, "0"}, Case{true, "0"}, Case{false, "1"}, Case{true, "1"}}) {
        SCOPED_TRACE(std::string(k.properties ? "properties " : "resources ") + k.answer);
        const bool admin = std::string(k.answer) == "1";
        // One peer plays both parts, as the worker's host is the loopback address too: its first
        // reply answers the administrator question, its second the update. For a non-administrator
        // the second reply is left unused.
        TestPeer& peer = serve(
            {PeerAction::reply(vxtag::Ok, new VxValue(VxString(k.answer))), PeerAction::reply(vxtag::Ok)});
        VxString text(k.properties ? "colour=red" : "gpu=2");
        const VxString host(Loopback);
        StreamCapture err;
        const int got =
            k.properties ? vxupdateworkerproperties(host, text) : vxupdateworkerresources(host, text);
        EXPECT_EQ(got, admin ? 1 : 0);
        EXPECT_EQ(err.text(), admin ? "" : "ERROR: user[" + user + "] is not a vexo admin\n");
        // An administrator's case needs two requests to arrive and gets the longer wait; otherwise
        // the question is the only one expected.
        auto seen = peer.requests(admin ? 2 : 1, admin ? 2000 : 300);
        ASSERT_EQ(seen.size(), admin ? 2u : 1u);
        VxMessage first;
        ASSERT_TRUE(TestPeer::decode(seen[0].payload, first));
        EXPECT_EQ(first.tag(), vxtag::IsAdmin);
        ASSERT_NE(dynamic_cast<const VxStringList*>(first.content()), nullptr);
        EXPECT_EQ(textsOf(*dynamic_cast<const VxStringList*>(first.content())),
                  std::vector<std::string>{user});
        if (!admin) continue;
        VxMessage second;
        ASSERT_TRUE(TestPeer::decode(seen[1].payload, second));
        // The tag and the content's class must change together: properties and resources are both
        // given as name=value text, but each is sent as its own kind of list.
        EXPECT_EQ(second.tag(), k.properties ? vxtag::UpdateWorkerProperties : vxtag::UpdateWorkerResources);
        EXPECT_EQ(second.contenttype(), k.properties ? vxtype::VxPropertyList : vxtype::VxResourceList);
    }
}

// ---- preferences and the generic order ----

// A refused preference change is no success: 0 and the refusal recorded.
TEST_F(AdminTest, RefusedPreferenceFails) {
    for (auto fn : {vx_set_preference, vx_delete_preference}) {
        serve({PeerAction::reply(vxtag::Refused)});
        // vxerror() keeps its value from call to call, so it is reset first; 2054 can then only
        // come from this call and not from the function tried before it.
        vxerror().value(0);
        VxPreference p;
        EXPECT_EQ(fn(p), 0);
        EXPECT_EQ(vxerror().integervalue(), 2054);
    }
}

// The reply's host names and users end in the caller's result, replacing what it held;
// the reply keeps none of them.
TEST(AdminOrderHandOver, MovesHostsAndUsers) {
    // Calls the hand-over directly on a reply built here, with no peer. The pointer in is kept so
    // that the reply's side can be looked at afterwards.
    VxMessage reply(vxtag::Ok);
    VxAdminResult* in = new VxAdminResult();
    fill(in->hostnames(), {"h1", "h2"});
    fill(in->userlist(), {"ann", "bob"});
    reply.content(in);
    VxAdminResult out;
    fill(out.hostnames(), {"old"});
    fill(out.userlist(), {"old"});
    ASSERT_EQ(_vx_admin_result_hand_over(reply, out), 1);
    EXPECT_EQ(hostsOf(out.hostnames()), (std::vector<std::string>{"h1", "h2"}));
    EXPECT_EQ(textsOf(out.userlist()), (std::vector<std::string>{"ann", "bob"}));
    // Empty lists on the reply's side show that the elements were moved and not shared, so no
    // element is left in two lists that would both free it.
    EXPECT_EQ(in->hostnames().length(), 0);
    EXPECT_EQ(in->userlist().length(), 0);
}

}  // namespace
