// The job instance's runtime: the assignment from the local worker, the agenda's work
// items from the sub-supervisor (their frames exported to the environment, the agenda
// flight checks run around them), the reports of each item and of the instance itself.
#include "api/VxJobInstance.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxApiState.h"
#include "api/VxCall.h"
#include "api/VxCallRows.h"
#include "api/VxShell.h"
#include "api/VxWorkItem.h"
#include "config/VxEnv.h"
#include "config/VxFlags.h"
#include "core/VxDebug.h"
#include "core/VxInterrupt.h"
#include "core/VxTime.h"
#include "core/VxTypeCodes.h"
#include "job/VxAssignment.h"
#include "job/VxJobId.h"
#include "job/VxStatus.h"
#include "job/VxSubjob.h"
#include "job/VxWork.h"
#include "net/VxTags.h"

namespace {

// Tries of the assignment request and of a work report; of the instance's own report.
constexpr long long kTries = 1440;
constexpr int kJobReportTries = 64;
// The pause of the instance's report doubles while it is at most this many seconds.
constexpr int kJobReportPauseGrowth = 599;
// What a failed item of a job that migrates on frame retries waits before going on, so
// that the supervisor can move the job elsewhere first.
constexpr int kMigratePauseSeconds = 20;

// Job ids, set and never read: a job instance's scripts may set them.
int gSetJobId = -1;
int gSetSubjobId = -1;

VxAssignment* assignment() { return VxApiState::get().assignment; }

// The assignment, or null with the line that says there is none.
VxAssignment* assignmentOrLine() {
    VxAssignment* a = assignment();
    if (a == nullptr) std::fputs("ERROR: couldn't obtain assignment\n", stderr);
    return a;
}

// The job whose flight checks run: the assignment's, or a job without commands of its own
// when the instance has no assignment (the worker's checks still run).
const VxJob& flightJob() {
    static const VxJob* const none = new VxJob();
    VxAssignment* a = assignment();
    return a != nullptr ? a->job() : *none;
}

bool migratesOnFrameRetry() {
    static const int flag = vx_job_flag_int(VxString("migrate_on_frame_retry"));
    VxAssignment* a = assignment();
    return a != nullptr && (a->job().flags() & flag) != 0;
}

// A line on the process log and on standard error.
template <class... Parts>
void logAndPrint(const Parts&... parts) {
    vx_debug_line(true, parts...);
    (std::cerr << ... << parts) << std::endl;
}

void sleepingLine(int pause) { vx_debug_line(true, "WARNING: sleeping [", pause, "] seconds before retry."); }

// The runtime's retried conversation: up to kTries, while the peer cannot be reached or
// answers with an error. A failed try logs "WARNING: <what> attempt[n] failed<why>;
// resending." (n from 0; why only after an error reply) and, unless the peer rejected
// it (the client has paused already), the sleeping line and a pause of 5 to 10 s.
bool talkRetried(VxCall& call, const char* what, const char* why) {
    return call.talk(kTries, [&](long long attempt, bool answered, int pause) {
        vx_debug_line(true, "WARNING: ", what, " attempt[", attempt - 1, "] failed", answered ? why : "",
                      "; resending.");
        if (!answered && call.client().rejected()) return 0;
        sleepingLine(pause);
        return pause;
    });
}

// The frame variables of an item, exported in their order.
void exportFrames(const VxWork& work) {
    const int padding = VxEnv::valueEnv(VxString("VX_FRAME_PADDING")).integervalue();
    for (const VxFrameVariable& v : vx_frame_variables(work.name(), padding))
        VxEnv::setEnv(VxString(v.name), v.value);
}

// The instance's end, ordered by its worker or forced by a dead worker: whatever is
// buffered goes out first.
[[noreturn]] void endProcess() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::exit(1);
}

int requestWorkInDevelopment(VxWork& work) {
    VxApiState& state = VxApiState::get();
    logAndPrint("dev - requesting work.");
    VxAssignment* a = state.assignment;
    VxWorkList* agenda = a != nullptr ? &a->job().agenda() : nullptr;
    const VxWork* item = agenda != nullptr && state.developIndex >= 0 && state.developIndex < agenda->length()
                             ? agenda->get(state.developIndex)
                             : nullptr;
    if (item == nullptr) {
        vx_debug_line(true, "dev - complete notification - job done.");
        work.status(VxStatus(VxStatus::Complete));
        return 1;
    }
    logAndPrint("got work: ", item->name());
    work.copy(*item);
    work.status(VxStatus(VxStatus::Running));
    ++state.developIndex;
    return 1;
}

}  // namespace

int vx_job_id_unlocked() {
    VxAssignment* a = assignmentOrLine();
    return a != nullptr ? a->job().id() : 0;
}

int vx_subjob_id_unlocked() {
    VxAssignment* a = assignmentOrLine();
    return a != nullptr ? a->subjob().id() : 0;
}

void _vx_init_assign() {
    VxApiLock lock;
    VxEnv env;
    env.setToEnv();
    const int job = env.value(VxString("VXJOBID")).integervalue();
    const int subjob = env.value(VxString("VXSUBID")).integervalue();
    std::printf("getting job details for: %d.%d\n", job, subjob);
    std::fflush(stdout);

    VxJobId id(job, subjob);
    VxCall call(vxrow::initassign, &id);
    const bool answered = talkRetried(call, "init assign api request", " (worker down?)");
    // Only an assignment becomes one: an error record, or anything else a worker sends,
    // leaves the instance without.
    VxAssignment* installed = nullptr;
    if (answered && call.accepted()) {
        installed = VxCall::contentAs<VxAssignment>(call.reply(), vxtype::VxAssignment);
        if (installed != nullptr) call.reply().release();
    }
    VxApiState::get().installAssignment(installed, installed != nullptr);
}

void _vx_set_assign(VxAssignment* a) {
    VxApiLock lock;
    VxApiState& state = VxApiState::get();
    state.installAssignment(a, false);
    if (a != nullptr) state.develop = a->develop();
}

void _vx_set_jobid(int job, int subjob) {
    VxApiLock lock;
    gSetJobId = job;
    gSetSubjobId = subjob;
}

int vxjobid() {
    VxApiLock lock;
    return vx_job_id_unlocked();
}

int vxsubid() {
    VxApiLock lock;
    return vx_subjob_id_unlocked();
}

VxJob* vxjobobj() {
    VxApiLock lock;
    VxAssignment* a = assignmentOrLine();
    return a != nullptr ? &a->job() : nullptr;
}

VxSubjob* vxsubjobobj() {
    VxApiLock lock;
    VxAssignment* a = assignmentOrLine();
    return a != nullptr ? &a->subjob() : nullptr;
}

int vxrequestwork(VxWork& work) {
    VxApiLock lock;
    VxApiState& state = VxApiState::get();
    if (state.develop) return requestWorkInDevelopment(work);

    VxJobId id(vx_job_id_unlocked(), vx_subjob_id_unlocked());
    logAndPrint("requesting work for: ", id.id(), ".", id.subid());
    VxCall call(vxrow::requestwork, &id);
    if (!call.talk()) {
        vx_debug_line(
            true,
            "ERROR: vxrequestwork(): unable to contact supe... recommending immediate shutdown to the "
            "caller.");
        work.status(VxStatus(VxStatus::Complete));
        return 0;
    }
    call.accepted();  // a refusal's or an error's reason is recorded
    const char* fault = nullptr;
    VxWork* item = vx_work_of_reply(call.reply(), fault);
    if (item == nullptr) {
        vx_debug_line(true, fault);
        work.status(VxStatus(VxStatus::Complete));
        return 0;
    }

    if (item->complete()) {
        vx_debug_line(true, "complete notification - job done: ", item->pid());
    } else if (item->pending()) {
        vx_debug_line(true, "preempt order received - job should exit: ", item->pid());
    } else {
        exportFrames(*item);
        const int code = vx_run_flight_checks(flightJob(), VX_FLIGHT_CHECK_AGENDA_PRE);
        if (code != 0) {
            vx_debug_line(true, "ERROR: agenda preflights returned error(", code,
                          "). Skipping the processing of agenda item[", item->pid(), ":", item->name(), "]");
            work.name(item->name());
            work.status(VxStatus(VxStatus::Failed));
            return 1;
        }
        item->seq(vx_work_seq_next(item->seq()));
        state.workSeq.set(item->seq(), item->workid());
        {
            VxCall confirm(vxrow::confirmwork, item);
            confirm.talk();
        }
        logAndPrint("got work: ", item->pid(), ":", item->name(), " - ", item->status().value());
        if (item->count() > 0) {
            vx_debug_line(true, "work[", item->pid(), ":", item->name(), "] auto-retry[", item->count(), "]");
            const int delay = vx_retry_delay(item->retrydelay());
            if (delay > 0) {
                vx_debug_line(true, "sleeping for retrydelay[", delay, "] seconds");
                VxTime::sleep_seconds(delay);
            }
        }
        VxCall notice(vxrow::noticework, item);
        VxString worker = notice.client().config().worker_address();
        vx_debug_line(true, "INFO: informing worker[", worker.length() > 0 ? worker : VxString("127.0.0.1"),
                      "]");
        notice.talk();
    }
    work.copy(*item);
    return 1;
}

int vxreportwork(VxWork& work) {
    VxApiLock lock;
    VxApiState& state = VxApiState::get();
    setenv("VX_FRAME_STATUS", work.status().value().value(), 1);
    if (work.done()) {
        const int code = vx_run_flight_checks(flightJob(), VX_FLIGHT_CHECK_AGENDA_POST);
        if (code != 0) {
            vx_debug_line(true, "ERROR: agenda postflights returned error(", code, ") for agenda item[",
                          work.pid(), ":", work.name(), "]-- setting its status to \"failed\"");
            work.status(VxStatus(VxStatus::Failed));
        }
    }
    if (state.develop) {
        vx_debug_line(true, "dev - reporting status on work: ", work.name(), " - ", work.status().value());
        if (!work.complete()) vx_debug_line(true, "WARNING: work not set to complete.  Is this ok?");
        return 1;
    }

    if (work.pid() < 0) work.pid(vx_job_id_unlocked());
    if (work.subid() < 0) work.subid(vx_subjob_id_unlocked());
    const VxString key = work.workid();
    work.seq(vx_work_seq_next(state.workSeq.get(key)));
    state.workSeq.set(work.seq(), key);
    vx_debug_line(true, "reporting status on work for: ", work.pid(), ".", work.subid(), " ", work.name(),
                  " - ", work.status().value());
    work.host(vxthishostname());

    VxCall call(vxrow::reportwork, &work);
    const bool answered = talkRetried(call, "work report", " (supervisor down?)");
    if (answered && call.reply().tag() != vxtag::Error) {
        // Refused or redirected: the tag rule records why; the report did not get through.
        if (!call.accepted()) return 0;
        if (work.failed() && migratesOnFrameRetry()) {
            vx_debug_line(true, "INFO: work failed, and 'migrate_on_frame_retry' is set-- ",
                          "pausing for up to ", kMigratePauseSeconds,
                          " seconds without doing any processing for this job instance...");
            VxTime::sleep_seconds(kMigratePauseSeconds);
        }
        return 1;
    }
    if (answered) call.accepted();  // the last error reply is recorded
    vx_debug_line(true, "ERROR unable to report on work: ", work.pid(), ".", work.subid(), " - ",
                  work.status().value());
    return 0;
}

int vxreportjob(VxSubjob& subjob) {
    VxApiLock lock;
    VxApiState& state = VxApiState::get();
    VxAssignment* a = state.assignment;
    if (a == nullptr) {
        vx_debug_line(true, "unable to report job...  assignment not available.");
        return 0;
    }
    if (state.develop) {
        vx_debug_line(true, "dev - reporting status on job: ", subjob.status().value());
        return 1;
    }
    VxSubjob report(subjob);
    report.pid(a->job().id());
    report.id(a->subjob().id());
    report.host(a->host());
    VxCall call(vxrow::reportjob, &report);
    int pause = 1 + rand() % 5;
    for (int i = 0; i < kJobReportTries; ++i) {
        if (call.converse()) {
            const int tag = call.reply().tag();
            if (tag == vxtag::Shutdown) {
                vx_debug_line(true, "received order to shutdown.");
                endProcess();
            }
            if (tag == vxtag::Ok) {
                vx_debug_line(true, "received confirmation from worker.");
                return 1;
            }
            if (tag == vxtag::Error)
                vx_debug_line(true, "WARNING: worker reports a general problem... will retry again.");
            sleepingLine(pause);
        }
        // A wait that gave up to a signal ends the report as failed, not the process.
        if (VxInterrupt::stopped()) return 0;
        VxTime::sleep_seconds(pause);
        if (pause <= kJobReportPauseGrowth) pause *= 2;
    }
    vx_debug_line(true, "the worker seems dead...  I'm exiting now. ");
    endProcess();
}

int vxreportjob(const VxStatus& status) {
    VxSubjob subjob;
    subjob.status(status);
    return vxreportjob(subjob);
}

namespace {

// The row of a variable's class: job and global variables are the supervisor's, host and
// scoped ones the local worker's; null for any other class.
const VxCall::Row* variableRow(int cls, const VxCall::Row& supervisor, const VxCall::Row& worker) {
    switch (cls) {
    case VX_VARIABLE_JOB:
    case VX_VARIABLE_GLOBAL: return &supervisor;
    case VX_VARIABLE_HOST:
    case VX_VARIABLE_SCOPED: return &worker;
    default: return nullptr;
    }
}

}  // namespace

int vxsetvariable(VxVariable& variable) {
    VxApiLock lock;
    const VxCall::Row* row = variableRow(variable.cls(), vxrow::setvariable, vxrow::setworkervariable);
    if (row == nullptr) {
        std::puts("unidentified type!!!");
        std::fflush(stdout);
        return 0;
    }
    if (variable.pid() < 0) variable.pid(vx_job_id_unlocked());
    VxCall call(*row, &variable);
    return call.run();
}

int vxgetvariable(VxVariableId& id, VxVariable& out) {
    VxApiLock lock;
    const VxCall::Row* row = variableRow(id.cls(), vxrow::getvariable, vxrow::getworkervariable);
    if (row == nullptr) return 0;
    if (id.pid() < 0) id.pid(vx_job_id_unlocked());
    VxCall call(*row, &id);
    return call.run(out);
}

int vxdeletevariable(VxVariableId& id) {
    VxApiLock lock;
    if (variableRow(id.cls(), vxrow::deletevariable, vxrow::deletevariable) == nullptr) return 0;
    if (id.pid() < 0) id.pid(vx_job_id_unlocked());
    VxCall call(vxrow::deletevariable, &id);
    return call.run();
}
