// The farm's answers to pings on every port and to the supervisor's clock.
#include "core/VxTime.h"
#include "net/VxIntro.h"
#include "net/VxMessage.h"
#include "net/VxTags.h"
#include "tests/support/peer/Farm.h"

namespace {

// The handler's parameters don't say which port was asked, so the service is a template parameter
// and each port registers its own instantiation, which names that service after the fixed prefix.
template <PeerService S>
PeerAction ping(Farm&, const VxMessage&) {
    return PeerAction::reply(1, new VxIntro(VxString("vx_test_peer ") + peerServiceName(S)));
}

PeerAction currentTime(Farm&, const VxMessage&) {
    VxTime* now = new VxTime();
    // Read anew for each request, so successive answers follow the local clock.
    now->setToLocalClock();
    return PeerAction::reply(1, now);
}

const Farm::Registrar rows([] {
    Farm::on(PeerService::Supervisor, vxtag::Ping, ping<PeerService::Supervisor>);
    Farm::on(PeerService::SubSupervisor, vxtag::Ping, ping<PeerService::SubSupervisor>);
    Farm::on(PeerService::Worker, vxtag::Ping, ping<PeerService::Worker>);
    Farm::on(PeerService::Supervisor, vxtag::CurrentTime, currentTime);
});

}  // namespace
