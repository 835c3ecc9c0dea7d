#ifndef VX_TESTS_SUPPORT_PEER_FARM_H
#define VX_TESTS_SUPPORT_PEER_FARM_H

#include "job/VxJob.h"
#include "tests/support/TestPeer.h"
#include "tests/support/peer/PeerService.h"

// The small farm that vx_test_peer --farm plays: a table of handlers by service and
// request tag, and the state they share. Each file of handlers fills its rows from a
// static registrar of its own, so files add operations without touching one another:
//
//   namespace {
//   PeerAction submit(Farm& farm, const VxMessage& request) { ... }
//   const Farm::Registrar rows([] { Farm::on(PeerService::Supervisor, 200, submit); });
//   }
//
// State that only one file's handlers use stays in that file.
class Farm {
public:
    // Answers one request; request's content is the request's own (null when none came).
    using Handler = PeerAction (*)(Farm& farm, const VxMessage& request);

    struct Registrar {
        explicit Registrar(void (*addRows)());
    };

    // Adds the handler of requests with tag on the service's port. A pair registered
    // twice is a fault of the program's files: duplicate() names it.
    static void on(PeerService service, int tag, Handler handler);
    // "service/tag" of the first pair registered twice; empty when none was.
    static const char* duplicate();

    // The answer of the handler of the request's service and tag; false when none has
    // one.
    bool answer(PeerService service, const VxMessage& request, PeerAction& out);

    // The farm's jobs, as submission leaves them, and the id the next job gets.
    VxJobList jobs;
    int nextJobId = 1;
};

#endif
