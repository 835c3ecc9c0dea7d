// Job queries against a loopback peer: every reply a query must survive, jobs appended
// behind the caller's, and filters made from list text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/VxApi.h"
#include "api/VxCallRows.h"
#include "core/VxTypeCodes.h"
#include "job/VxJob.h"
#include "tests/support/ApiContract.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"

namespace {

using JobQueriesTest = ApiFixture;

// The list owns its jobs, and the caller gets the list as a raw pointer to hand to a reply.
VxJobList* jobsNamed(const std::vector<std::string>& names) {
    VxJobList* list = new VxJobList();
    for (const std::string& n : names) {
        VxJob* job = new VxJob();
        job->name(VxString(n.c_str()));
        list->pushOwned(job);
    }
    return list;
}

std::vector<std::string> namesOf(const VxJobList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(str(list.get(i)->name()));
    return out;
}

TEST(JobQueryRows, AreTheTablesOfTheQueries) {
    // The rows differ in their contact message: vxjobinfo has one and vxjoborder has "-". This is
    // why the contract tests below expect different results when the peer cannot be reached.
    EXPECT_EQ(describeRows({&vxrow::jobinfo, &vxrow::joborder}),
              "vxjobinfo 100 supervisor set | ERROR: unable to contact supervisor. +error | 4:error 3:- "
              "| 5 list print code | move\n"
              "vxjoborder 1002 supervisor set | - | 4:error 3:- | 5 list print | move\n");
}

// The query goes out as it is; the jobs come back behind the one the caller held. Every
// failure leaves that list as it was.
struct QueryContract {
    VxQuery query;
    VxJobList list;
    // The functions stored here capture this object, so it must outlive the subject; the tests
    // declare it first. The row is kept by address too.
    ApiSubject subject(const VxCall::Row& row, int (*fn)(VxQuery&, VxJobList&)) {
        ApiSubject s;
        s.row = &row;
        s.requestClass = vxtype::VxQuery;
        s.normal = [] { return jobsNamed({"a", "b"}); };
        // Starts from one job called "held", so that a failure that empties the list and a success
        // that replaces its contents are both noticed.
        s.prepare = [this] {
            list.clear();
            list.pushOwned(new VxJob());
            list.get(0)->name(VxString("held"));
        };
        s.call = [this, fn] { return fn(query, list); };
        s.untouched = [this] { return namesOf(list) == std::vector<std::string>{"held"}; };
        s.checkNormal = [this] { EXPECT_EQ(namesOf(list), (std::vector<std::string>{"held", "a", "b"})); };
        return s;
    }
};

const char* const kBlank = "ERROR: data returned blank\n";
// The number at the end tells two failures apart: 55 follows content of the wrong class, 63 a
// redirected answer.
const char* const kInvalid55 = "ERROR: list object returned invalid. - 55\n";
const char* const kInvalid63 = "ERROR: list object returned invalid. - 63\n";
const char* const kContact = "ERROR: unable to contact supervisor.\n";

TEST_F(JobQueriesTest, JobInfoUnderTheContract) {
    QueryContract q;
    ApiSubject s = q.subject(vxrow::jobinfo, vxjobinfo);
    s.stall = true;
    // The switch has no default, so a compiler that checks enum switches can point out a case
    // added to ApiCase but not handled here.
    s.expect = [](ApiCase c) -> ApiOutcome {
        switch (c) {
        case ApiCase::Normal:
        case ApiCase::Followed: return {1, "", Unchanged};
        case ApiCase::WrongClass:
        case ApiCase::ForgedClass: return {0, kInvalid55, "general error"};
        case ApiCase::OldError: return {0, "", "peer says no"};
        case ApiCase::Error: return {0, "", PeerErrorText};
        case ApiCase::ErrorNothing: return {0, "", "unspecifed error"};
        case ApiCase::Refused: return {0, "", "access denied"};
        case ApiCase::Redirected: return {0, kInvalid63, "general error"};
        case ApiCase::NoContent: return {0, kBlank, "ERROR: data returned blank"};
        case ApiCase::Closed:
        case ApiCase::Cut:
        case ApiCase::Stalled: return {0, kContact, unreachedError(vxrow::jobinfo, c)};
        }
        return {};
    };
    playContract(*this, s);
}

TEST_F(JobQueriesTest, JobOrderUnderTheContract) {
    QueryContract q;
    ApiSubject s = q.subject(vxrow::joborder, vxjoborder);
    // Unlike vxjobinfo, this query prints nothing when the peer is not reached, and it leaves the
    // error as it was after content of the wrong class, a blank answer or a lost connection.
    s.expect = [](ApiCase c) -> ApiOutcome {
        switch (c) {
        case ApiCase::Normal:
        case ApiCase::Followed: return {1, "", Unchanged};
        case ApiCase::WrongClass:
        case ApiCase::ForgedClass: return {0, kInvalid55, Unchanged};
        case ApiCase::OldError: return {0, "", "peer says no"};
        case ApiCase::Error: return {0, "", PeerErrorText};
        case ApiCase::ErrorNothing: return {0, "", "unspecifed error"};
        case ApiCase::Refused: return {0, "", "access denied"};
        case ApiCase::Redirected: return {0, kInvalid63, "unspecifed error"};
        case ApiCase::NoContent: return {0, kBlank, Unchanged};
        case ApiCase::Closed:
        case ApiCase::Cut:
        case ApiCase::Stalled: return {0, "", Unchanged};
        }
        return {};
    };
    playContract(*this, s);
}

// Two answers into one list: the second comes behind the first; an empty answer is a
// success that adds nothing.
TEST_F(JobQueriesTest, AnswersAppendInOrder) {
    // The replies are used up in call order, so the two different queries share one script; the
    // last one is a list without jobs.
    serve({PeerAction::reply(1, jobsNamed({"a", "b"})), PeerAction::reply(1, jobsNamed({"c"})),
           PeerAction::reply(1, jobsNamed({}))});
    VxQuery query;
    query.filters().pushOwned(new VxFilter(VxString("user"), VxString("ann")));
    VxJobList list;
    EXPECT_EQ(vxjobinfo(query, list), 1);
    EXPECT_EQ(vxjoborder(query, list), 1);
    EXPECT_EQ(vxjobinfo(query, list), 1);
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"a", "b", "c"}));
    // The query went out whole each time and came back to the caller unchanged.
    for (const auto& r : peer().requests(3)) {
        VxMessage m;
        ASSERT_TRUE(TestPeer::decode(r.payload, m));
        // The peer's copy is checked for its class and its filter, which shows that the filter
        // travels with the query and is not lost on a later call.
        const VxQuery* sent = dynamic_cast<const VxQuery*>(m.content());
        ASSERT_NE(sent, nullptr);
        ASSERT_EQ(sent->filters().length(), 1);
        EXPECT_EQ(str(sent->filters().get(0)->name()), "user");
    }
    EXPECT_EQ(query.filters().length(), 1);
}

// Tab, comma and line feed end a token; every other byte, blanks included, belongs to it;
// a leading sign byte is the field's sign.
TEST(VxFilterParam, TokensBecomeFields) {
    // In "~ann\t=bob\n%c*" the tab and the line feed end tokens, the leading ~, = and % become
    // signs, and the * stays in the value. Empty tokens make no field, so ",," gives none, but a
    // lone "<" does make a field, with an empty value.
    const struct {
        const char* text;
        std::vector<std::string> values;
        std::string signs;  // one per field, '0' for none
    } cases[] = {
        {"running,pending", {"running", "pending"}, "00"},
        {">100", {"100"}, ">"},
        {",,", {}, ""},
        {"a, b", {"a", " b"}, "00"},
        {"\tx\n\ny,", {"x", "y"}, "00"},
        {"~ann\t=bob\n%c*", {"ann", "bob", "c*"}, "~=%"},
        {"  ", {"  "}, "0"},
        {"<", {""}, "<"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<VxFilter> f(vxfilterparam(VxString("status"), VxString(c.text)));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(str(f->name()), "status");
        // The signs in the text go to the fields only; the filter itself keeps '=' and no negation
        // whatever the text holds.
        EXPECT_EQ(f->sign(), '=');
        EXPECT_EQ(f->neg(), 0);
        std::vector<std::string> values;
        std::string signs;
        for (int i = 0; i < f->fields().length(); ++i) {
            values.push_back(str(f->fields().get(i)->value()));
            signs += f->fields().get(i)->sign() != 0 ? f->fields().get(i)->sign() : '0';
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(signs, c.signs);
    }
    // Empty text gives no filter at all, in contrast to ",,", which gives a filter without fields.
    // Callers must be ready for null.
    EXPECT_EQ(vxfilterparam(VxString("status"), VxString("")), nullptr);
    // A NUL inside the text is part of a token, not its end.
    std::unique_ptr<VxFilter> f(vxfilterparam(VxString("n"), VxString("a\0b,c", 5)));
    // The text is given with its length of 5, since a plain C string would end after "a". The
    // comma still splits it, into the three bytes around the NUL and "c".
    ASSERT_EQ(f->fields().length(), 2);
    EXPECT_EQ(str(f->fields().get(0)->value()), std::string("a\0b", 3));
}

}  // namespace
