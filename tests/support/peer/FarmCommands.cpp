// The farm's answers to job and work commands, modifications and bumps, which act on the
// stored jobs and name what they touched, and to history, statistics and log requests.
#include <memory>
#include <string>

#include "farm/VxBumpCommand.h"
#include "farm/VxModifyCommand.h"
#include "farm/VxResult.h"
#include "job/VxHistory.h"
#include "job/VxLogList.h"
#include "net/VxMessage.h"
#include "tests/support/peer/Farm.h"

namespace {

// The position of the stored job with this id, or -1.
int storedAt(const Farm& farm, int id) {
    for (int i = 0; i < farm.jobs.length(); ++i)
        if (farm.jobs.get(i) != nullptr && farm.jobs.get(i)->id() == id) return i;
    return -1;
}

// What a job command does to a job it touches: the status it leaves (None: as it was).
const struct {
    int code;
    VxStatus::Code status;
} Effects[] = {
    {207, VxStatus::Killed},  {208, VxStatus::Pending},   {209, VxStatus::Pending}, {210, VxStatus::Blocked},
    {215, VxStatus::Pending}, {216, VxStatus::Suspended}, {217, VxStatus::Running}, {219, VxStatus::Pending},
    {220, VxStatus::Pending}, {227, VxStatus::Complete},  {231, VxStatus::Pending},
};

const VxCommand* commandOf(const VxMessage& request) {
    return dynamic_cast<const VxCommand*>(request.content());
}

// Applies a job command to the stored jobs it names: remove drops them, the others set
// their status; the ids of the jobs touched.
PeerAction jobCommand(Farm& farm, const VxMessage& request) {
    std::unique_ptr<VxResult> result(new VxResult());
    const VxCommand* command = commandOf(request);
    for (int i = 0; command && i < command->jobids().length(); ++i) {
        const VxJobId& id = *command->jobids().get(i);
        const int at = storedAt(farm, id.id());
        if (at < 0) continue;
        result->jobids().pushOwned(new VxJobId(id));
        if (request.tag() == 201) {
            delete farm.jobs.remove(at);
            continue;
        }
        for (const auto& e : Effects)
            if (e.code == request.tag()) farm.jobs.get(at)->status(VxStatus(e.status));
    }
    return PeerAction::reply(1, result.release());
}

// Work commands name the work items of stored jobs.
PeerAction workCommand(Farm& farm, const VxMessage& request) {
    std::unique_ptr<VxResult> result(new VxResult());
    const VxCommand* command = commandOf(request);
    for (int i = 0; command && i < command->workids().length(); ++i)
        if (storedAt(farm, command->workids().get(i)->id()) >= 0)
            result->workids().pushOwned(new VxWorkId(*command->workids().get(i)));
    return PeerAction::reply(1, result.release());
}

// A modification sets the priority of the stored jobs it names when it changes it; a bump
// moves them to the front (direction 1) or the back of the queue.
PeerAction modifyOrBump(Farm& farm, const VxMessage& request) {
    std::unique_ptr<VxResult> result(new VxResult());
    const VxCommand* command = commandOf(request);
    const VxModifyCommand* modify = dynamic_cast<const VxModifyCommand*>(command);
    const VxBumpCommand* bump = dynamic_cast<const VxBumpCommand*>(command);
    for (int i = 0; command && i < command->jobids().length(); ++i) {
        const int at = storedAt(farm, command->jobids().get(i)->id());
        if (at < 0) continue;
        result->jobids().pushOwned(new VxJobId(*command->jobids().get(i)));
        VxJob* job = farm.jobs.get(at);
        if (modify != nullptr) {
            for (int f = 0; f < modify->fields().length(); ++f)
                if (std::string(modify->fields().get(f)->value().value()) == "priority")
                    job->priority(modify->job().priority());
        } else if (bump != nullptr) {
            farm.jobs.remove(at);
            if (bump->direction() == 1) {
                VxJobList front;
                front.push(job);
                while (farm.jobs.length() > 0)
                    front.push(farm.jobs.shift());
                while (front.length() > 0)
                    farm.jobs.push(front.shift());
            } else {
                farm.jobs.push(job);
            }
        }
    }
    return PeerAction::reply(1, result.release());
}

// The text of a stored job's log: "<kind> of <job>.<subjob>\n" repeated.
std::string logText(const char* kind, int job, int sub) {
    std::string line = std::string(kind) + " of " + std::to_string(job) + "." + std::to_string(sub) + "\n",
                text;
    for (int i = 0; i < 4; ++i)
        text += line;
    return text;
}

// The value of the k'th filter named name, or fallback.
int filterValue(const VxCommand& command, const char* name, int k, int fallback) {
    int seen = 0;
    for (int i = 0; i < command.filters().length(); ++i) {
        const VxFilter* f = command.filters().get(i);
        if (std::string(f->name().value()) != name || f->fields().length() == 0) continue;
        if (seen++ == k) return f->fields().get(0)->value().integervalue();
    }
    return fallback;
}

// Standard output (104) and error (105): each named stored job's text, cut by its "pos"
// and "len" filters.
PeerAction logs(Farm& farm, const VxMessage& request) {
    std::unique_ptr<VxLogList> out(new VxLogList());
    const VxCommand* command = commandOf(request);
    for (int i = 0; command && i < command->jobids().length(); ++i) {
        const VxJobId& id = *command->jobids().get(i);
        if (storedAt(farm, id.id()) < 0) continue;
        const std::string text = logText(request.tag() == 104 ? "stdout" : "stderr", id.id(), id.subid());
        const int pos = filterValue(*command, "pos", i, 0), len = filterValue(*command, "len", i, -1);
        const size_t from =
            pos < 0 || static_cast<size_t>(pos) > text.size() ? text.size() : static_cast<size_t>(pos);
        const std::string cut = text.substr(from, len < 0 ? std::string::npos : static_cast<size_t>(len));
        VxLog* log = new VxLog();
        log->jobid(id.id());
        log->subid(id.subid());
        log->data(cut.data(), static_cast<int>(cut.size()));
        out->pushOwned(log);
    }
    return PeerAction::reply(1, out.release());
}

// History (103): one entry per named stored job; statistics (110): one log per job.
PeerAction history(Farm& farm, const VxMessage& request) {
    std::unique_ptr<VxHistoryList> out(new VxHistoryList());
    const VxCommand* command = commandOf(request);
    for (int i = 0; command && i < command->jobids().length(); ++i) {
        const int id = command->jobids().get(i)->id();
        if (storedAt(farm, id) < 0) continue;
        VxHistory* entry = new VxHistory();
        entry->jobid(id);
        entry->comment(VxString("submitted"));
        entry->stamp(VxTime(int64_t(1700000000), VxTime_epoch(1)));
        out->pushOwned(entry);
    }
    return PeerAction::reply(1, out.release());
}

PeerAction statistics(Farm& farm, const VxMessage& request) {
    std::unique_ptr<VxLogList> out(new VxLogList());
    const VxCommand* command = commandOf(request);
    for (int i = 0; command && i < command->jobids().length(); ++i) {
        const int id = command->jobids().get(i)->id();
        if (storedAt(farm, id) < 0) continue;
        VxLog* log = new VxLog();
        log->jobid(id);
        log->data(VxString("cpu=1.0"));
        out->pushOwned(log);
    }
    return PeerAction::reply(1, out.release());
}

const Farm::Registrar rows([] {
    for (int code : {201, 207, 208, 209, 210, 215, 216, 217, 219, 220, 221, 224, 225, 226, 227, 231})
        Farm::on(PeerService::Supervisor, code, jobCommand);
    for (int code = 604; code <= 615; ++code)
        Farm::on(PeerService::Supervisor, code, workCommand);
    Farm::on(PeerService::Supervisor, 211, modifyOrBump);
    Farm::on(PeerService::Supervisor, 223, modifyOrBump);
    Farm::on(PeerService::Supervisor, 103, history);
    Farm::on(PeerService::Supervisor, 110, statistics);
    Farm::on(PeerService::Supervisor, 104, logs);
    Farm::on(PeerService::Supervisor, 105, logs);
});

}  // namespace
