#ifndef VX_TESTS_SUPPORT_APICONTRACT_H
#define VX_TESTS_SUPPORT_APICONTRACT_H

#include <functional>
#include <string>
#include <vector>

#include "api/VxCall.h"
#include "core/VxPack.h"
#include "tests/support/ApiFixture.h"

// The replies every client function that talks to the farm must survive, played against
// one function's row through a loopback peer:
enum class ApiCase {
    Normal,        // tag 1 with the normal content
    WrongClass,    // tag 1 with content of another class
    ForgedClass,   // the same, the message's content-type field naming the expected class
    OldError,      // tag 4 with an old-style error record ("peer says no")
    Error,         // tag 4 with the peer's error record (PeerErrorText)
    ErrorNothing,  // tag 4 without content
    Refused,       // tag 3 with the normal content
    Redirected,    // tag 7 naming 127.0.0.1, reaching the function (override, worker, host)
    NoContent,     // tag 1 without content
    Closed,        // the peer closes without reading
    Cut,           // the peer sends half of the normal frame, then closes
    Followed,      // supervisor rows: a redirect to the same peer, then the normal reply
    Stalled,       // no answer past one wait of the receive: 2.5 s under vxsettimeout(1000),
                   // or 7 s for rows that keep the client's 30000 ms (each wait 6 s; a test
                   // playing that is named ...Slow)
};
const char* apiCaseName(ApiCase c);

// What one case must give: the result, standard error byte for byte, and the text of
// vxerror() afterwards (Unchanged: the text it had before the call). The outputs must be
// as prepare() left them after every failure, and after a success when keepsOutput is set.
struct ApiOutcome {
    int result;
    std::string lines;
    std::string error;
    bool keepsOutput = false;
};

// One function under the contract.
struct ApiSubject {
    const VxCall::Row* row = nullptr;
    int requestClass = 0;               // the class of the request's content; 0: none
    std::function<VxPack*()> normal;    // a new normal reply content (null: none)
    std::function<void()> prepare;      // sets the outputs to a known state
    std::function<int()> call;          // calls the function into them
    std::function<bool()> untouched;    // the outputs are as prepare() left them
    std::function<void()> checkNormal;  // expectations on the outputs after Normal
    std::function<ApiOutcome(ApiCase)> expect;
    bool stall = false;  // play Stalled (one row per target and time-out kind only)
};

// The text vxerror() holds before every case, so that "unchanged" shows.
extern const char* const Unchanged;

// The text of the error record that the Error case's peer sends: a code and words of the
// peer's own that the client never records by itself, so only a copy of the peer's error
// reads as this.
extern const char* const PeerErrorText;

// What vxerror() reads after the failed conversation of case c (Closed, Cut or Stalled):
// the client's error where the row keeps it, else Unchanged.
std::string unreachedError(const VxCall::Row& row, ApiCase c);

// The outcome of a row judged by its tags alone: any reply but a refusal, an error or a
// redirect is a success; those give 0 and leave their reason in vxerror(); a failed
// conversation prints the row's line and leaves unreachedError().
ApiOutcome outcomeByTags(const VxCall::Row& row, ApiCase c);

// Plays every case of subject (Followed only for supervisor rows, Stalled only when asked)
// and checks result, lines, error, untouched outputs on failure, and the requests the peer
// read: tag, content class and version 530.
void playContract(ApiFixture& fixture, const ApiSubject& subject);

// One line per row: name, tag, target, wait, failure line (and its stream) and error
// copy, tag 4 and 3 handling, accepted tag, examined, expected class (and before 530),
// word, bad-content reporting (and whether no content is a success), hand-over. Tests
// compare a function family's rows with their table in one assertion.
std::string describeRows(const std::vector<const VxCall::Row*>& rows);

#endif
