// Development mode (a job archive loaded as the assignment, so a job script runs without
// a farm) and the path map a job instance converts paths with.
#include <cstdio>

#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxApiState.h"
#include "api/VxConfigQueries.h"
#include "config/VxPathMapText.h"
#include "job/VxAssignment.h"
#include "job/VxStatus.h"

void _vx_set_job(const VxString& path) {
    VxApiLock lock;
    std::printf("loading development environment. using file: %s\n", path.value());
    VxApiState& state = VxApiState::get();
    state.developIndex = 0;
    VxAssignment* assignment = new VxAssignment();
    state.installAssignment(assignment, true);
    VxJob& job = assignment->job();
    // An unreadable archive leaves a default job: no agenda, so work is complete at once.
    vxrecoverjob(path, job, 0);
    job.id(0);
    job.subjobstatus(VxStatus(VxStatus::Pending));
    assignment->subjob().pid(0);
    assignment->subjob().id(0);
    assignment->subjob().status(VxStatus(VxStatus::Pending));
    VxWorkList& agenda = job.agenda();
    for (int i = 0; i < agenda.length(); ++i) {
        VxWork* work = agenda.get(i);
        if (work != nullptr) work->status(VxStatus(VxStatus::Pending));
    }
    job.todo(agenda.length());
    state.develop = 1;
}

VxPathMap vxworkerpathmap() {
    VxApiLock lock;
    VxAssignment* assignment = VxApiState::get().assignment;
    if (assignment != nullptr) return assignment->pathmap();
    VxPathMap map;
    VxConfig config;
    if (vx_workerconfig_unlocked(VxString("localhost"), config))
        VxPathMapText::parse(map, config.option(VxString("worker_path_map")));
    return map;
}
