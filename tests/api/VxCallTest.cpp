// The engine's judgement of replies (a pure function of row and reply), what it records,
// and the hand-over into the caller's outputs, without sockets.
#include "api/VxCall.h"

#include <gtest/gtest.h>

#include <string>

#include "api/VxApi.h"
#include "api/VxApiTesting.h"
#include "api/VxCallRows.h"
#include "config/VxConfig.h"
#include "core/VxError.h"
#include "core/VxHostname.h"
#include "core/VxOldError.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "job/VxJob.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"

namespace {

using Row = VxCall::Row;
using Verdict = VxCall::Verdict;
using Refusal = VxCall::Refusal;

// Row shapes the engine must serve besides the ones of this library's queries.
constexpr Row kTagsAlone = Row("tags alone", 1022);
// Without expects() a reply is not blamed for being blank: tag 3 with no content gives code 2054,
// the tag's reason, and not 2052.
constexpr Row kRefusing = Row("refusing", 1001).checksError().refuses(Refusal::Refused);
// Refusal::AsError makes tag 3 count like tag 4: the verdict is PeerError, not a code.
// reportsBad() takes printing first and recording second, so false, true means that a blank reply
// writes no line but records 2052.
constexpr Row kSubmitLike = Row("submit-like", 200)
                                .checksError()
                                .refuses(Refusal::AsError)
                                .expects(vxtype::VxJobList, "list")
                                .reportsBad(false, true);
// Even tag 4 with an error record passes as ok here, and nothing is recorded.
constexpr Row kUnexamined = Row("unexamined", 602).unexamined();
// A VxJobIdList passes at version 529, where before530() names the accepted class, and is Invalid
// at 530, where expects() does. With reportsBad(true, false) that prints a line but leaves the
// recorded error alone.
constexpr Row kCommandLike = Row("command-like", 201)
                                 .checksError()
                                 .expects(vxtype::VxResult, "report")
                                 .before530(vxtype::VxJobIdList)
                                 .reportsBad(true, false);

// The default version 530 is the first to which before530() no longer applies, so cases that name
// no version act as current peers. A null content leaves the message without any, which judge()
// sees as class 0.
VxMessage replyOf(int tag, VxPack* content, int version = 530) {
    VxMessage m(tag);
    if (content != nullptr) m.content(content);
    m.version(version);
    return m;
}

// judge() only returns a verdict and nothing is reported here, so the cases need no reset between
// them, unlike those of the report test below.
TEST(VxCallJudge, TagsContentAndClass) {
    // Where tag and content are both bad, the content's code wins if the row sets one: jobinfo
    // with tag 3 gives 2052 without content but 2054 with a job list. joborder sets none, so tag 3
    // without content gives 2054 there.
    const struct {
        const char* what;
        const Row* row;
        int tag;
        int content;  // class code of a fresh empty record; 0 none
        int version;
        bool ok;
        Verdict::Line line;
        Verdict::Record record;
        int code;
    } cases[] = {
        {"job list", &vxrow::jobinfo, 1, vxtype::VxJobList, 530, true, Verdict::NoLine, Verdict::Keep, -1},
        {"no content", &vxrow::jobinfo, 1, 0, 530, false, Verdict::Blank, Verdict::Code, 2052},
        {"wrong class", &vxrow::jobinfo, 1, vxtype::VxStringList, 530, false, Verdict::Invalid, Verdict::Code,
         2053},
        {"tag 4", &vxrow::jobinfo, 4, vxtype::VxOldError, 530, false, Verdict::NoLine, Verdict::PeerError,
         -1},
        // Tag 3 is never a success; the query's own code stands where it sets one.
        {"tag 3, job list", &vxrow::jobinfo, 3, vxtype::VxJobList, 530, false, Verdict::NoLine, Verdict::Code,
         2054},
        {"tag 3, nothing", &vxrow::jobinfo, 3, 0, 530, false, Verdict::Blank, Verdict::Code, 2052},
        {"tag 7", &vxrow::jobinfo, 7, vxtype::VxHostname, 530, false, Verdict::Invalid, Verdict::Code, 2053},
        // A row that prints but sets no code records the tag's reason.
        {"order, tag 7", &vxrow::joborder, 7, vxtype::VxHostname, 530, false, Verdict::Invalid, Verdict::Code,
         2051},
        {"order, tag 3", &vxrow::joborder, 3, 0, 530, false, Verdict::Blank, Verdict::Code, 2054},
        {"order, wrong", &vxrow::joborder, 1, vxtype::VxStringList, 530, false, Verdict::Invalid,
         Verdict::Keep, -1},
        // Success by tags alone: any tag but 3, 4 and 7.
        {"alone, tag 1", &kTagsAlone, 1, 0, 530, true, Verdict::NoLine, Verdict::Keep, -1},
        {"alone, tag 2", &kTagsAlone, 2, 0, 530, true, Verdict::NoLine, Verdict::Keep, -1},
        {"alone, tag 3", &kTagsAlone, 3, 0, 530, false, Verdict::NoLine, Verdict::Code, 2054},
        {"alone, tag 4", &kTagsAlone, 4, 0, 530, false, Verdict::NoLine, Verdict::PeerError, -1},
        {"alone, tag 7", &kTagsAlone, 7, vxtype::VxHostname, 530, false, Verdict::NoLine, Verdict::Code,
         2051},
        // A ping needs tag 1; another tag fails without a reason of its own.
        {"ping, tag 2", &vxrow::ping, 2, 0, 530, false, Verdict::NoLine, Verdict::Keep, -1},
        {"ping, other class", &vxrow::ping, 1, vxtype::VxStringList, 530, true, Verdict::NoLine,
         Verdict::Keep, -1},
        {"refusing, tag 3", &kRefusing, 3, 0, 530, false, Verdict::NoLine, Verdict::Code, 2054},
        {"refusing, tag 4", &kRefusing, 4, 0, 530, false, Verdict::NoLine, Verdict::PeerError, -1},
        {"submit, tag 3", &kSubmitLike, 3, vxtype::VxError, 530, false, Verdict::NoLine, Verdict::PeerError,
         -1},
        {"submit, blank", &kSubmitLike, 1, 0, 530, false, Verdict::NoLine, Verdict::Code, 2052},
        {"unexamined, tag 4", &kUnexamined, 4, vxtype::VxOldError, 530, true, Verdict::NoLine, Verdict::Keep,
         -1},
        // Result records from current peers, id lists from older ones.
        {"result", &kCommandLike, 1, vxtype::VxResult, 530, true, Verdict::NoLine, Verdict::Keep, -1},
        {"old id list", &kCommandLike, 1, vxtype::VxJobIdList, 529, true, Verdict::NoLine, Verdict::Keep, -1},
        {"new id list", &kCommandLike, 1, vxtype::VxJobIdList, 530, false, Verdict::Invalid, Verdict::Keep,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // mapobj() makes an empty record from a class code; 0 means no content and goes round it.
        const VxMessage reply =
            replyOf(c.tag, c.content != 0 ? VxMessage::mapobj(c.content) : nullptr, c.version);
        const Verdict v = VxCall::judge(*c.row, reply);
        EXPECT_EQ(v.ok, c.ok);
        EXPECT_EQ(v.line, c.line);
        EXPECT_EQ(v.record, c.record);
        // A verdict carries a code only together with Record Code; Keep and PeerError leave it at
        // -1.
        EXPECT_EQ(v.code, c.record == Verdict::Code ? c.code : -1);
        // The class that came back is noted on success as well as on failure, with 0 for no
        // content.
        EXPECT_EQ(v.contenttype, c.content);
    }
}

// What a verdict leaves in vxerror() and on standard error; a reason recorded before
// stays where the verdict records nothing.
TEST(VxCallReport, ErrorsAndLines) {
    // Each content object is made while the table is built and goes into one reply only. The
    // column lines is the complete text expected on standard error, and error the text of
    // vxerror() afterwards.
    const struct {
        const char* what;
        const Row* row;
        int tag;
        VxPack* content;
        const char* lines;
        const char* error;
    } cases[] = {
        {"old-style error", &vxrow::jobinfo, 4, new VxOldError(VxString("no such key")), "", "no such key"},
        {"error record", &vxrow::jobinfo, 4, new VxError(2054), "", "access denied"},
        {"error, nothing", &vxrow::jobinfo, 4, nullptr, "", "unspecifed error"},
        {"error, other class", &vxrow::jobinfo, 4, new VxStringList(), "", "unspecifed error"},
        {"blank", &vxrow::jobinfo, 1, nullptr, "ERROR: data returned blank\n", "ERROR: data returned blank"},
        {"invalid list", &vxrow::jobinfo, 1, new VxStringList(),
         "ERROR: list object returned invalid. - 55\n", "general error"},
        {"invalid config", &vxrow::supervisorconfig, 1, new VxStringList(),
         "ERROR: config object returned invalid. - 55\n", "before"},
        {"accepted", &vxrow::jobinfo, 1, new VxJobList(), "", "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        _vx_api_reset();
        // Plants a known error, which code 100000 makes readable as the text set under "ERROR".
        // Finding "before" again shows that report() recorded nothing: so for the accepted reply,
        // and for supervisorconfig, which prints its line without setting a code.
        vxerror().set(VxString("ERROR"), VxString("before"));
        vxerror().value(100000);
        const VxMessage reply = replyOf(c.tag, c.content);
        // Made anew for each case and after the setup, so it holds only what report() writes.
        StreamCapture err;
        VxCall::report(*c.row, VxCall::judge(*c.row, reply), reply);
        EXPECT_EQ(err.text(), c.lines);
        EXPECT_EQ(str(vxerror().value()), c.error);
    }
    // The last case leaves "before" behind; after the reset the code read below can only come from
    // the next report.
    _vx_api_reset();
    // 2053 names the class that came back.
    const VxMessage reply = replyOf(1, new VxHostname());
    StreamCapture err;
    VxCall::report(vxrow::jobinfo, VxCall::judge(vxrow::jobinfo, reply), reply);
    EXPECT_EQ(vxerror().integervalue(), 2053);
    VxError expected(2053);
    // 63 is the class code of VxHostname, as 55 in the lines above is that of VxStringList.
    expected.set(VxString("ID"), VxString("63"));
    EXPECT_EQ(str(vxerror().value()), str(expected.value()));
}

// The list owns its jobs, and their order is that of the names, which the hand-over checks rely
// on.
VxJobList* jobs(std::initializer_list<const char*> names) {
    VxJobList* list = new VxJobList();
    for (const char* n : names) {
        VxJob* job = new VxJob();
        job->name(VxString(n));
        list->pushOwned(job);
    }
    return list;
}

// Each name ends in a semicolon, so one comparison covers count and order: two jobs give "a;b;",
// and a job without a name would still show.
std::string names(const VxJobList& list) {
    std::string out;
    for (int i = 0; i < list.length(); ++i)
        out += str(list.get(i)->name()) + ";";
    return out;
}

// Moves append behind the caller's elements and leave the reply's list empty; steal
// replaces the caller's; assign copies a record; content of another class hands nothing.
TEST(VxCallHandOver, EachKind) {
    using H = VxCall::HandOver;
    for (H kind : {H::Move, H::Push, H::Steal}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Only the kind of hand-over differs between the rounds, so any difference in the outcome
        // comes from it.
        const Row row = Row("list", 1).expects(vxtype::VxJobList, "list").hands(kind);
        VxMessage reply = replyOf(1, jobs({"a", "b"}));
        VxJobList out;
        // The caller's list starts with one element of its own, which tells appending from
        // replacing: Move and Push keep "held" in front, Steal drops it.
        out.pushOwned(new VxJob());
        out.get(0)->name(VxString("held"));
        EXPECT_EQ(VxCall::handOver(row, reply, out), 1);
        EXPECT_EQ(names(out), kind == H::Steal ? "a;b;" : "held;a;b;");
        // The reply still has its list, but an empty one: a job left in both lists would have two
        // owners.
        EXPECT_EQ(static_cast<VxJobList*>(reply.content())->length(), 0);
    }
    VxConfig* sent = new VxConfig();
    sent->option(VxString("k"), VxString("v"));
    VxMessage reply = replyOf(1, sent);
    VxConfig out;
    EXPECT_EQ(VxCall::handOver(vxrow::supervisorconfig, reply, out), 1);
    EXPECT_EQ(str(out.option(VxString("k"))), "v");

    // The return value tells the cases apart: 1 when something was handed over, 0 when the class
    // did not fit, and then the caller's list stays as it was.
    VxMessage other = replyOf(1, new VxStringList());
    VxJobList untouched;
    EXPECT_EQ(VxCall::handOver(vxrow::jobinfo, other, untouched), 0);
    EXPECT_EQ(untouched.length(), 0);
}

}  // namespace
