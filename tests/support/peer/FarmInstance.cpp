// The farm's side of a job instance and of events: the local worker hands out one
// fixture assignment and its configuration and confirms the instance's reports; the
// sub-supervisor hands out the assignment's agenda item by item, then an item that says
// the agenda is done, and confirms each item; the supervisor executes every event,
// pushes a wait's post back at once with its triggers fired, and takes it back.
#include "config/VxConfig.h"
#include "job/VxAssignment.h"
#include "job/VxJobId.h"
#include "job/VxPost.h"
#include "job/VxWork.h"
#include "net/VxMessage.h"
#include "net/VxTags.h"
#include "tests/support/peer/Farm.h"

namespace {

constexpr int FixtureJob = 42;
const char* const FixtureFrames[] = {"1", "2-3", "4-10x2"};

// The agenda the sub-supervisor hands out, and how much of it it has.
int handedOut = 0;

VxWork agendaItem(int i) {
    VxWork w;
    w.pid(FixtureJob);
    w.id(i);
    w.subid(0);
    w.name(VxString(FixtureFrames[i]));
    w.status(VxStatus(320));
    w.seq(10 * (i + 1));
    return w;
}

PeerAction assignment(Farm&, const VxMessage& request) {
    const VxJobId* asked = dynamic_cast<const VxJobId*>(request.content());
    VxAssignment* a = new VxAssignment();
    a->job().id(FixtureJob);
    a->job().name(VxString("instance fixture"));
    a->job().user(VxString("artist"));
    for (int i = 0; i < static_cast<int>(sizeof FixtureFrames / sizeof FixtureFrames[0]); ++i)
        a->job().agenda().pushOwned(new VxWork(agendaItem(i)));
    a->subjob().id(asked != nullptr && asked->subid() >= 0 ? asked->subid() : 0);
    a->subjob().host(VxString("render1"));
    a->subjob().status(VxStatus(336));
    a->host(VxString("render1"));
    a->pathmap().addToDirectMap(VxString("/mnt/proj"), VxString("/local/proj"));
    return PeerAction::reply(1, a);
}

PeerAction workerConfig(Farm&, const VxMessage&) {
    VxConfig* c = new VxConfig();
    c->name(VxString("worker"));
    c->option(VxString("worker_path_map"), VxString("/mnt/show=/local/show\n"));
    return PeerAction::reply(1, c);
}

PeerAction confirm(Farm&, const VxMessage&) { return PeerAction::reply(1); }

PeerAction requestWork(Farm&, const VxMessage&) {
    const int n = static_cast<int>(sizeof FixtureFrames / sizeof FixtureFrames[0]);
    VxWork* w = new VxWork(agendaItem(handedOut < n ? handedOut : 0));
    if (handedOut < n) {
        w->status(VxStatus(336));
        ++handedOut;
    } else {
        w->name(VxString(""));
        w->status(VxStatus(16));
    }
    return PeerAction::reply(1, w);
}

PeerAction registerPost(Farm&, const VxMessage& request) {
    const VxPostList* posts = dynamic_cast<const VxPostList*>(request.content());
    VxPost fired;
    if (posts != nullptr && posts->length() > 0 && posts->get(0) != nullptr) fired = *posts->get(0);
    if (fired.triggers().length() == 0) fired.triggers(VxString("fired"));
    PeerAction a = PeerAction::reply(1);
    a.pushPost(fired);
    return a;
}

const Farm::Registrar rows([] {
    Farm::on(PeerService::Worker, vxtag::InstanceAssignment, assignment);
    Farm::on(PeerService::Worker, vxtag::WorkerConfig, workerConfig);
    Farm::on(PeerService::Worker, vxtag::ReportJob, confirm);
    Farm::on(PeerService::SubSupervisor, vxtag::RequestWork, requestWork);
    Farm::on(PeerService::SubSupervisor, vxtag::ReportWork, confirm);
    Farm::on(PeerService::Supervisor, vxtag::Trigger, confirm);
    Farm::on(PeerService::Supervisor, vxtag::SubmitPost, registerPost);
    Farm::on(PeerService::Supervisor, vxtag::WaitFor, confirm);
});

}  // namespace
