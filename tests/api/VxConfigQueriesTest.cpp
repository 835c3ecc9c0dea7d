// The configuration of the supervisor and of a worker, fetched from a loopback peer; the
// caller's section changes only on success.
#include <gtest/gtest.h>

#include <string>

#include "api/VxApi.h"
#include "api/VxCallRows.h"
#include "core/VxOldError.h"
#include "core/VxTypeCodes.h"
#include "tests/support/ApiContract.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RecordBytes.h"

namespace {

using ConfigQueriesTest = ApiFixture;

// Plain TEST, since only the two static rows are described and no peer is needed. The whole text
// is compared, so changing a tag, time-out or message in either row means changing it here too.
TEST(ConfigQueryRows, AreTheirTable) {
    EXPECT_EQ(
        describeRows({&vxrow::supervisorconfig, &vxrow::workerconfig}),
        "vxsupervisorconfig 111 supervisor set | ERROR: unable to contact supervisor. +error | 4:error 3:- "
        "| 50 config print | assign\n"
        "vxworkerconfig 111 worker set | ERROR: unable to contact worker. +error | 4:error 3:- "
        "| 50 config print | assign\n");
}

// The lambdas built by subject() capture this and work on out, so the ConfigContract must stay
// alive and in place until playContract has returned.
struct ConfigContract {
    VxConfig out;
    ApiSubject subject(const VxCall::Row& row, const char* contact, std::function<int(VxConfig&)> fn) {
        ApiSubject s;
        s.row = &row;
        s.normal = [] {
            VxConfig* c = new VxConfig();
            c->option(VxString("supervisor_p_agenda_max"), VxString("4"));
            c->name(VxString("farm"));
            return c;
        };
        // Each case starts from a fresh config whose single option, held=1, is the marker that the
        // two checks below look for.
        s.prepare = [this] {
            out = VxConfig();
            out.option(VxString("held"), VxString("1"));
        };
        s.call = [this, fn] { return fn(out); };
        // Counting the labels as well as reading the marker catches an answer that was merged into
        // the caller's config instead of being kept out of it.
        s.untouched = [this] {
            VxStringList keys;
            out.labels(keys);
            return keys.length() == 1 && str(out.option(VxString("held"))) == "1";
        };
        // On success the answer replaces the config: held reads as empty again, which a mere merge
        // of the new options would not give.
        s.checkNormal = [this] {
            EXPECT_EQ(str(out.option(VxString("supervisor_p_agenda_max"))), "4");
            EXPECT_EQ(str(out.option(VxString("held"))), "");
            EXPECT_EQ(str(out.name()), "farm");
        };
        // The line is built here and copied into the lambda, newline included, because the printed
        // text is compared as a whole.
        const std::string line = std::string(contact) + "\n";
        s.expect = [line, &row](ApiCase c) -> ApiOutcome {
            switch (c) {
            case ApiCase::Normal:
            case ApiCase::Followed: return {1, "", Unchanged};
            // An answer of the wrong class prints a line but leaves the recorded error alone,
            // whereas the error replies below record a reason and print nothing.
            case ApiCase::WrongClass:
            case ApiCase::ForgedClass: return {0, "ERROR: config object returned invalid. - 55\n", Unchanged};
            case ApiCase::OldError: return {0, "", "peer says no"};
            case ApiCase::Error: return {0, "", PeerErrorText};
            case ApiCase::Refused: return {0, "", "access denied"};
            case ApiCase::ErrorNothing: return {0, "", "unspecifed error"};
            case ApiCase::Redirected:
                return {0, "ERROR: config object returned invalid. - 63\n", "unspecifed error"};
            case ApiCase::NoContent: return {0, "ERROR: data returned blank\n", Unchanged};
            // All three print the same contact line; the recorded error still depends on the row
            // and on how the connection failed, so unreachedError works it out.
            case ApiCase::Closed:
            case ApiCase::Cut:
            case ApiCase::Stalled: return {0, line, unreachedError(row, c)};
            }
            return {};
        };
        return s;
    }
};

TEST_F(ConfigQueriesTest, SupervisorConfigUnderTheContract) {
    ConfigContract c;
    playContract(*this, c.subject(vxrow::supervisorconfig, "ERROR: unable to contact supervisor.",
                                  [](VxConfig& out) { return vxsupervisorconfig(out); }));
}

TEST_F(ConfigQueriesTest, WorkerConfigUnderTheContract) {
    ConfigContract c;
    ApiSubject s = c.subject(vxrow::workerconfig, "ERROR: unable to contact worker.",
                             [](VxConfig& out) { return vxworkerconfig(VxString(Loopback), out); });
    // Set for the worker only; the supervisor test leaves stall at its default.
    s.stall = true;
    playContract(*this, s);
}

// The peer's old-style text is the error's whole message, under the free-text code.
TEST_F(ConfigQueriesTest, OldStyleErrorTextIsTheMessage) {
    // The reply carries tag 4, which the supervisorconfig row treats as an error, so the call must
    // return 0 although content did arrive.
    serve({PeerAction::reply(4, new VxOldError(VxString("no such key")))});
    VxConfig out;
    EXPECT_EQ(vxsupervisorconfig(out), 0);
    EXPECT_EQ(vxerror().integervalue(), 100000);
    EXPECT_EQ(str(vxerror().value()), "no such key");
}

}  // namespace
