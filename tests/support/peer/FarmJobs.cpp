// The farm's jobs and hosts: submission stores the jobs it is sent, pending, with ids
// from 1, and answers with them; the job queries answer with the stored jobs, or, before any was
// submitted, with the generated queue; the host queries with one fixture host.
//
// The generated queue holds VX_TEST_PEER_JOBS jobs (none when unset) as a busy farm's
// queue holds them (tests/support/FarmJobs.h); its reply is packed once, before the peer
// reads any request, so that a large queue costs the peer nothing per query.
#include <cstdlib>

#include "core/VxMacAddress.h"
#include "farm/VxHost.h"
#include "job/VxState.h"
#include "job/VxStatus.h"
#include "net/VxMessage.h"
#include "net/VxTags.h"
#include "tests/support/FarmJobs.h"
#include "tests/support/peer/Farm.h"

namespace {

// Most jobs the queue may be asked to hold: a few hundred MB packed.
constexpr long MostGeneratedJobs = 100000;

const PeerAction& generatedQueue() {
    static const PeerAction reply = [] {
        const char* asked = std::getenv("VX_TEST_PEER_JOBS");
        long n = asked != nullptr ? std::strtol(asked, nullptr, 10) : 0;
        n = n < 0 ? 0 : n > MostGeneratedJobs ? MostGeneratedJobs : n;
        VxJobList* jobs = new VxJobList();
        for (long i = 0; i < n; ++i)
            jobs->pushOwned(farmJob(static_cast<int>(i)));
        return PeerAction::reply(1, jobs);
    }();
    return reply;
}

VxJobList* copyOf(const VxJobList& jobs) {
    VxJobList* out = new VxJobList();
    for (int i = 0; i < jobs.length(); ++i)
        if (jobs.get(i) != nullptr) out->pushOwned(new VxJob(*jobs.get(i)));
    return out;
}

PeerAction submit(Farm& farm, const VxMessage& request) {
    const VxJobList* sent = dynamic_cast<const VxJobList*>(request.content());
    VxJobList* accepted = new VxJobList();
    for (int i = 0; sent != nullptr && i < sent->length(); ++i) {
        if (sent->get(i) == nullptr) continue;
        VxJob* job = new VxJob(*sent->get(i));
        job->id(farm.nextJobId++);
        // Queued and waiting for workers, as a farm shows a job it has just taken.
        job->status(VxStatus(VxStatus::Pending));
        farm.jobs.pushOwned(new VxJob(*job));
        accepted->pushOwned(job);
    }
    return PeerAction::reply(1, accepted);
}

PeerAction jobs(Farm& farm, const VxMessage&) {
    if (farm.jobs.length() == 0) return generatedQueue();
    return PeerAction::reply(1, copyOf(farm.jobs));
}

// A worker with every field of the host dict set, and one subjob running.
PeerAction hosts(Farm&, const VxMessage&) {
    VxHost* host = new VxHost();
    host->name(VxString("render1"));
    host->description(VxString("render node"));
    host->cluster(VxString("/farm/render"));
    host->state(VxState(1));
    host->resources(VxString("host.processors=2+8"));
    host->restrictions(VxString("/farm/render/*"));
    host->properties(VxString("host.os=linux"));
    host->stats(VxString("host.loadavg=1.5"));
    host->jobtypes(VxString("cmdline,cmdrange"));
    host->reason(VxString(""));
    host->locks(VxString(""));
    host->groups(VxString("lighting"));
    host->lastupdate(VxTime(1700000000LL, 1));
    host->address(VxAddress(VxString("200.1.2.3")));
    host->macaddress(VxMacAddress(VxString("0a:1b:2c:3d:4e:5f")));
    host->flags(1);
    VxSubjob* subjob = new VxSubjob();
    subjob->id(0);
    subjob->pid(1000);
    subjob->host(VxString("render1"));
    subjob->status(VxStatus(336));
    subjob->allocations(VxString("host.processors=2"));
    host->subjobs().pushOwned(subjob);
    VxHostList* list = new VxHostList();
    list->pushOwned(host);
    return PeerAction::reply(1, list);
}

const Farm::Registrar rows([] {
    generatedQueue();
    Farm::on(PeerService::Supervisor, vxtag::Submit, submit);
    Farm::on(PeerService::Supervisor, vxtag::SubmitFlagged, submit);
    Farm::on(PeerService::Supervisor, vxtag::JobInfo, jobs);
    Farm::on(PeerService::Supervisor, vxtag::JobOrder, jobs);
    Farm::on(PeerService::Supervisor, vxtag::HostInfo, hosts);
    Farm::on(PeerService::Supervisor, vxtag::HostOrder, hosts);
});

}  // namespace
