/*
 * Plays a scripted peer against one client call after another and checks what the call returns,
 * prints, records as its error, writes to its outputs and sends. For each case playContract()
 * picks, playOne() has scriptOf() build the peer's replies, serves them, makes the subject's call
 * and compares it with the outcome the subject expects. outcomeByTags() and unreachedError() work
 * out such outcomes from a call's row. The calls share one error record, so it is seeded again
 * before each case. describeRows() turns a table of rows into text, one line a row.
 */
#include "tests/support/ApiContract.h"

#include <gtest/gtest.h>

#include <sstream>

#include "api/VxApi.h"
#include "api/VxApiTesting.h"
#include "core/VxError.h"
#include "core/VxHostname.h"
#include "core/VxOldError.h"
#include "core/VxTypeCodes.h"
#include "net/VxMessage.h"
#include "net/VxTags.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"

// Seeded into the error record before each call; reading it back afterwards means the call
// recorded no error of its own.
const char* const Unchanged = "untouched before the call";
// What the record of peerError() is expected to read as; that function supplies only the words
// after the dash.
const char* const PeerErrorText = "job submission denied - the peer's own reason";

namespace {

// The class a wrong-class reply carries: a string list, or a host list where a string
// list is expected.
int wrongClassFor(int expected) {
    // An expected class of 0 also gets a string list, so the result differs from expected in each
    // case.
    return expected == vxtype::VxStringList ? vxtype::VxHostList : vxtype::VxStringList;
}

// A reply of tag 1 whose content is an empty list of class actual while the message's
// content-type field names forged.
std::string forgedReply(int forged, int actual) {
    // Put together field by field because field 4 and the class of the nested record in field 3
    // have to disagree.
    RecordBytes m;
    m.integer(1, vxtag::Ok).integer(4, forged).nested(3, actual, RecordBytes().integer(1, 0)).integer(7, 530);
    return frameOf(m.packed());
}

// The Error case's record: code 3060, which no client function records, with its text.
VxError* peerError() {
    VxError* error = new VxError(3060);
    error->set(VxString("ERROR"), VxString("the peer's own reason"));
    return error;
}

// What one case needs. The defaults suit a single exchange; requests is the exact count the peer
// must report, and readsRequest is false where there is no payload to decode.
struct Played {
    std::vector<PeerAction> script;
    ApiFixture::Reach reach = ApiFixture::Reach::Override;
    int requests = 1;
    bool readsRequest = true;
};

Played scriptOf(ApiCase c, const ApiSubject& s) {
    const VxCall::Row& row = *s.row;
    Played p;
    // A subject with no normal builder gives null, so its reply is made without content.
    auto normal = [&s] { return s.normal ? s.normal() : nullptr; };
    switch (c) {
    case ApiCase::Normal: p.script = {PeerAction::reply(vxtag::Ok, normal())}; break;
    case ApiCase::WrongClass:
        p.script = {PeerAction::reply(vxtag::Ok, VxMessage::mapobj(wrongClassFor(row.expected)))};
        break;
    case ApiCase::ForgedClass:
        // A row that expects no class (0) still needs a class to forge, so the field then says
        // VxIntro over a string list. A row expecting VxStringList gets that name over a host
        // list.
        p.script = {PeerAction::raw(
            forgedReply(row.expected != 0 ? row.expected : vxtype::VxIntro, wrongClassFor(row.expected)))};
        break;
    case ApiCase::OldError:
        p.script = {PeerAction::reply(vxtag::Error, new VxOldError(VxString("peer says no")))};
        break;
    case ApiCase::Error: p.script = {PeerAction::reply(vxtag::Error, peerError())}; break;
    case ApiCase::ErrorNothing: p.script = {PeerAction::reply(vxtag::Error)}; break;
    // Carries the normal content on purpose: the call has to fail on the tag although the content
    // is what it wants.
    case ApiCase::Refused: p.script = {PeerAction::reply(vxtag::Refused, normal())}; break;
    case ApiCase::Redirected:
        p.script = {PeerAction::reply(vxtag::Redirect, new VxHostname(VxString(ApiFixture::Loopback), 0))};
        break;
    case ApiCase::NoContent: p.script = {PeerAction::reply(vxtag::Ok)}; break;
    case ApiCase::Closed:
        p.script = {PeerAction::closeNow()};
        // The peer hangs up without reading, so playOne() skips decoding; requests stays 1, so the
        // connection is still counted.
        p.readsRequest = false;
        break;
    case ApiCase::Cut: {
        // The cut falls at half the frame, rounded down: 50 for a frame of 101 bytes.
        const std::string frame = frameOf(PeerAction::reply(vxtag::Ok, normal()).bytes);
        p.script = {PeerAction::closeAfter(frame, static_cast<int>(frame.size() / 2))};
        break;
    }
    case ApiCase::Followed:
        // Unlike Redirected, this case changes the reach and scripts a second reply, so two
        // requests must arrive.
        p.script = {PeerAction::reply(vxtag::Redirect, new VxHostname(VxString(ApiFixture::Loopback), 0)),
                    PeerAction::reply(vxtag::Ok, normal())};
        p.reach = ApiFixture::Reach::Configured;
        p.requests = 2;
        break;
    // For rows whose wait is Set, the stall must stay longer than the 1000 playOne() passes to
    // vxsettimeout(), or the call would not time out first.
    case ApiCase::Stalled: p.script = {PeerAction::stall(row.wait == VxCall::Wait::Set ? 2500 : 7000)}; break;
    }
    return p;
}

// The reset comes first, so the peer, timeout and error text set up after it are what the call
// meets. A failed ASSERT leaves only this function; playContract() goes on to the next case.
void playOne(ApiFixture& fixture, const ApiSubject& s, ApiCase c) {
    SCOPED_TRACE(std::string(s.row->name) + ": " + apiCaseName(c));
    const Played p = scriptOf(c, s);
    _vx_api_reset();
    TestPeer& peer = fixture.serve(p.script, p.reach);
    if (c == ApiCase::Stalled && s.row->wait == VxCall::Wait::Set) vxsettimeout(1000);
    VxError& error = vxerror();
    error.set(VxString("ERROR"), VxString(Unchanged));
    error.value(100000);
    s.prepare();

    int result;
    std::string lines;
    {
        // Only the call runs inside this block, so anything prepare() or the checks write stays
        // out of the compared lines.
        StreamCapture err;
        result = s.call();
        lines = err.text();
    }
    const ApiOutcome want = s.expect(c);
    EXPECT_EQ(result, want.result);
    EXPECT_EQ(lines, want.lines);
    EXPECT_EQ(str(vxerror().value()), want.error);
    // Goes by the actual result, not the expected one, so an unexpected failure is checked for
    // changed outputs too. keepsOutput covers calls that return nonzero yet must leave the outputs
    // alone.
    if (result == 0 || want.keepsOutput) {
        EXPECT_TRUE(s.untouched()) << "the outputs changed on a failure";
    }
    if (c == ApiCase::Normal || c == ApiCase::Followed) s.checkNormal();

    const auto seen = peer.requests(static_cast<size_t>(p.requests));
    ASSERT_EQ(seen.size(), static_cast<size_t>(p.requests));
    if (!p.readsRequest) return;
    // For a followed redirect this covers both requests: the second must carry the same tag, class
    // and version as the first.
    for (const auto& r : seen) {
        VxMessage m;
        ASSERT_TRUE(TestPeer::decode(r.payload, m));
        EXPECT_EQ(m.tag(), s.row->tag);
        // A requestClass of 0 stands for a request without content.
        EXPECT_EQ(m.content() != nullptr ? m.contenttype() : 0, s.requestClass);
        EXPECT_EQ(m.version(), 530);
    }
}

const char* targetName(VxCall::Target t) {
    switch (t) {
    case VxCall::Target::Supervisor: return "supervisor";
    case VxCall::Target::SubSupervisor: return "sub-supervisor";
    case VxCall::Target::Worker: return "worker";
    case VxCall::Target::LocalWorker: return "local worker";
    case VxCall::Target::HostPort: return "host and port";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers that check
    // switches can point out an enumerator added later.
    return "?";
}

const char* handOverName(VxCall::HandOver h) {
    switch (h) {
    case VxCall::HandOver::None: return "none";
    case VxCall::HandOver::Move: return "move";
    case VxCall::HandOver::Push: return "push";
    case VxCall::HandOver::Assign: return "assign";
    case VxCall::HandOver::Steal: return "steal";
    }
    return "?";
}

}  // namespace

const char* apiCaseName(ApiCase c) {
    switch (c) {
    case ApiCase::Normal: return "normal";
    case ApiCase::WrongClass: return "wrong class";
    case ApiCase::ForgedClass: return "forged class";
    case ApiCase::OldError: return "tag 4, old-style error";
    case ApiCase::Error: return "tag 4, error record";
    case ApiCase::ErrorNothing: return "tag 4, nothing";
    case ApiCase::Refused: return "tag 3";
    case ApiCase::Redirected: return "tag 7";
    case ApiCase::NoContent: return "no content";
    case ApiCase::Closed: return "closed";
    case ApiCase::Cut: return "cut frame";
    case ApiCase::Followed: return "redirect followed";
    case ApiCase::Stalled: return "stalled";
    }
    return "?";
}

// The error text expected when no whole reply arrived. A row without copyError leaves the seeded
// text in place, whatever went wrong.
std::string unreachedError(const VxCall::Row& row, ApiCase c) {
    if (!row.copyError) return Unchanged;
    switch (c) {
    case ApiCase::Closed: return "blank message";
    case ApiCase::Cut: return "general error";  // a short body has no text
    case ApiCase::Stalled: return "tcp receive socket timed out";
    default: return Unchanged;
    }
}

// The outcome for a call that judges a reply by its tag alone: wrong, forged or absent content
// still counts as success. The row's failLine is expected only where no whole reply came, and a
// null one means nothing is printed.
ApiOutcome outcomeByTags(const VxCall::Row& row, ApiCase c) {
    const std::string contact = row.failLine != nullptr ? std::string(row.failLine) + "\n" : "";
    switch (c) {
    case ApiCase::Normal:
    case ApiCase::Followed:
    case ApiCase::WrongClass:
    case ApiCase::ForgedClass:
    case ApiCase::NoContent: return {1, "", Unchanged};
    case ApiCase::OldError: return {0, "", "peer says no"};
    case ApiCase::Error: return {0, "", PeerErrorText};
    case ApiCase::Refused: return {0, "", "access denied"};
    case ApiCase::ErrorNothing:
    // A redirect that is not followed reads the same as an error reply with no record in it.
    case ApiCase::Redirected: return {0, "", "unspecifed error"};
    case ApiCase::Closed:
    case ApiCase::Cut:
    case ApiCase::Stalled: return {0, contact, unreachedError(row, c)};
    }
    return {};
}

void playContract(ApiFixture& fixture, const ApiSubject& s) {
    ASSERT_NE(s.row, nullptr);
    for (ApiCase c :
         {ApiCase::Normal, ApiCase::WrongClass, ApiCase::ForgedClass, ApiCase::OldError, ApiCase::Error,
          ApiCase::ErrorNothing, ApiCase::Refused, ApiCase::Redirected, ApiCase::NoContent, ApiCase::Closed,
          ApiCase::Cut, ApiCase::Followed, ApiCase::Stalled}) {
        // Only calls to the supervisor are expected to follow a redirect.
        if (c == ApiCase::Followed && s.row->target != VxCall::Target::Supervisor) continue;
        // A subject has to ask for this case, which holds the peer for the whole stall.
        if (c == ApiCase::Stalled && !s.stall) continue;
        playOne(fixture, s, c);
    }
}

// Sections are split by " | " and most optional marks appear only when set. A row "name" with tag
// 5, wait Set, no failLine, expected 12 and a Move might read "name 5 supervisor set | - | 4:error
// 3:refused | 12 | move".
std::string describeRows(const std::vector<const VxCall::Row*>& rows) {
    std::ostringstream out;
    for (const VxCall::Row* r : rows) {
        out << r->name << " " << r->tag << " " << targetName(r->target);
        if (r->retries > 0) out << " x" << r->retries;
        out << (r->wait == VxCall::Wait::Set ? " set" : " 30000");
        out << " | " << (r->failLine != nullptr ? r->failLine : "-") << (r->failOnStdout ? " (stdout)" : "")
            << (r->copyError ? " +error" : "");
        out << " | 4:" << (r->checkError ? "error" : "-");
        out << " 3:"
            << (r->refusal == VxCall::Refusal::Refused   ? "refused"
                : r->refusal == VxCall::Refusal::AsError ? "error"
                                                         : "-");
        if (r->accept != 0) out << " accepts " << r->accept;
        if (!r->examined) out << " unexamined";
        out << " | " << r->expected;
        // Values for before 530 follow a slash, as in "12/9"; 0 or a null word leaves the slash
        // out.
        if (r->expectedBefore530 != 0) out << "/" << r->expectedBefore530;
        if (r->word != nullptr) out << " " << r->word;
        if (r->wordBefore530 != nullptr) out << "/" << r->wordBefore530;
        // printBlank shows only together with printBad: both give "print", printBad alone
        // "print-invalid".
        out << (r->printBad ? (r->printBlank ? " print" : " print-invalid") : "")
            << (r->codeBad ? " code" : "") << (r->blankOk ? " blank-ok" : "");
        out << " | " << handOverName(r->handOver) << "\n";
    }
    return out.str();
}
