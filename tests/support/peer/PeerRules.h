#ifndef VX_TESTS_SUPPORT_PEER_PEERRULES_H
#define VX_TESTS_SUPPORT_PEER_PEERRULES_H

#include <string>
#include <vector>

#include "tests/support/TestPeer.h"
#include "tests/support/peer/PeerService.h"

// The answers vx_test_peer gives by rule. A rule is one text of comma-separated items:
//
//   port=supervisor|sub|worker   the service whose port the request came in on (any)
//   tag=N                        the request's tag (any)
//   nth=N                        only the N-th request (from 1) that port and tag match
//   then one answer:
//   reply=TAG                    a message with this tag, and optionally
//     version=V                    its version (the library's own by default)
//     cut=K                        only the first K bytes of its frame, then close (a
//                                  peer that dies in the middle of its reply)
//     content=FILE                 a record from an XML fixture file, or
//     gen=NAME:ARG                 a record from a generator (last item: the rest of
//                                  the text is its argument, commas included)
//   stall=MS                     no answer for MS milliseconds, then close
//   close                        close after reading the request
//   raw=HEX | raw=@FILE          these bytes as they stand, then hold the connection
//   and optionally, or alone:
//   delay=MS                     a reply held back MS milliseconds
//   pace=BYTES:MS                a reply written in pieces of BYTES, MS milliseconds
//                                apart (a supervisor whose answer trickles in)
//   a rule of these alone shapes the answer a later rule or the farm gives
//
// e.g. "port=supervisor,tag=400,nth=2,reply=1,gen=intro:farm one", "tag=100,delay=500"
// for the farm's answer half a second late, or "tag=100,pace=32:1" for it 32 bytes a
// millisecond. The first rule with an answer that matches a
// request answers it; a rule's count of matches goes on whether or not an earlier rule
// answered.
class PeerRules {
public:
    // Adds a rule; false, with the reason in why, when the text is not one.
    bool add(const std::string& text, std::string& why);

    // How a rule without an answer shapes the answer given in the end.
    struct Shape {
        int delayMs = 0;     // 0: none
        int pieceBytes = 0;  // 0: not paced
        int pieceMs = 0;
        void apply(PeerAction& action) const;
    };

    // The answer of the first rule with an answer that matches; false when none does.
    // shape is that of the first rule without an answer that matches (none: nothing), for
    // the answer given in the end.
    bool answer(PeerService service, const VxMessage* request, PeerAction& out, Shape& shape);

private:
    struct Rule {
        int service = -1;  // a PeerService, or -1: any
        int tag = -1;      // -1: any
        int nth = 0;       // 0: every match
        int seen = 0;
        bool answers = true;  // false: a shape alone
        Shape shape;
        PeerAction action;
    };
    std::vector<Rule> _rules;
};

#endif
