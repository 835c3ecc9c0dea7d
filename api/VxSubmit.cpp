// Submission: jobs completed on the client side (parent and group, the companion of the
// items wanted first, the client's and the job type's defaults, the submitter's
// environment) and sent; graphs, posts and callbacks; the debug switch; job-type
// questions.
#include <cstdio>
#include <new>
#include <vector>

#include "api/VxAgendaSplit.h"
#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxApiState.h"
#include "api/VxCall.h"
#include "api/VxCallRows.h"
#include "api/VxCallSettings.h"
#include "config/VxClientConfig.h"
#include "config/VxEnv.h"
#include "config/VxFlags.h"
#include "config/VxJobConfig.h"
#include "config/VxPathMapText.h"

namespace {

constexpr int AutoMount = 0x8;
constexpr int ExportEnvironment = 0x10;
constexpr int PAgenda = 0x8000;

// Lends the caller's jobs to a send list: the list is emptied without deleting them on
// every path out of the call.
struct Borrowed {
    VxJobList& list;
    ~Borrowed() { list.release(); }
};

// The type search path of one submission: the submitter's VXPATH, then, when the user's
// own configuration file is valid, ":" and its template_path.
VxString searchPath(const VxEnv& env) {
    VxString path = env.value(VxString("VXPATH"));
    VxString file = env.value(VxString("HOME"));
    file += "/.vx.conf";
    const VxConfig user(file);
    if (user.valid()) {
        path += ":";
        path += user.option(VxString("template_path"));
    }
    return path;
}

// Parent and group of a job submitted from inside a running job instance.
void inheritIds(VxJob& job, const VxString& jobId, const VxString& groupId) {
    if (job.pid() < 0 && jobId.length() > 0) job.pid(jobId.integervalue());
    if (job.pgrp() < 0 && groupId.length() > 0) job.pgrp(groupId.integervalue());
}

void takeIfEmpty(VxJob& job, const VxString& (VxJob::*get)() const, void (VxJob::*set)(const VxString&),
                 const VxString& value) {
    if ((job.*get)().length() == 0) (job.*set)(value);
}

// One job (not its children) completed from the client configuration, its type's
// configuration and the submitter's environment, in that order of precedence below the
// job's own values.
void complete(VxJob& job, const VxClientConfig& client, const VxString& path) {
    VxPathMapText::parse(job.pathmap(), client.client_path_map());
    takeIfEmpty(job, &VxJob::path, &VxJob::path, path);
    takeIfEmpty(job, &VxJob::account, &VxJob::account, client.client_account());
    if (job.priority() < 0) {
        const VxString& p =
            (job.flags() & PAgenda) != 0 ? client.client_p_agenda_priority() : client.client_priority();
        if (p.length() > 0) job.priority(p.integervalue());
    }
    takeIfEmpty(job, &VxJob::cluster, &VxJob::cluster, client.client_cluster());
    takeIfEmpty(job, &VxJob::restrictions, &VxJob::restrictions, client.client_restrictions());
    takeIfEmpty(job, &VxJob::mailaddress, &VxJob::mailaddress, client.client_mail_address());
    job.flags(job.flags() | client.client_job_flags());

    const VxJobConfig type(job.prototype());
    takeIfEmpty(job, &VxJob::account, &VxJob::account, type.job_account());
    if (job.priority() < 0 && type.job_priority().length() > 0)
        job.priority(type.job_priority().integervalue());
    takeIfEmpty(job, &VxJob::cluster, &VxJob::cluster, type.job_cluster());
    takeIfEmpty(job, &VxJob::requirements, &VxJob::requirements, type.job_requirements());
    takeIfEmpty(job, &VxJob::restrictions, &VxJob::restrictions, type.job_restrictions());
    takeIfEmpty(job, &VxJob::reservations, &VxJob::reservations, type.job_reservations());
    takeIfEmpty(job, &VxJob::kind, &VxJob::kind, type.job_kind());
    takeIfEmpty(job, &VxJob::label, &VxJob::label, type.job_label());
    takeIfEmpty(job, &VxJob::hosts, &VxJob::hosts, type.job_hosts());
    takeIfEmpty(job, &VxJob::groups, &VxJob::groups, type.job_groups());
    job.flags(job.flags() | vx_job_flag_int(type.job_flags()));
    if (job.cpus() <= 0) job.cpus(type.job_cpus().integervalue());
    takeIfEmpty(job, &VxJob::name, &VxJob::name, type.job_name());
    if (job.subjobstatus().integervalue() == 0) job.subjobstatus(VxStatus(type.job_status()));
    if (type.callback_library().length() > 0) job.callbacks().load(type.callback_library());

    // The submitter's environment, narrowed by the flags; what the caller put into the
    // job's environment wins over it.
    VxEnv own(job.env());
    VxEnv& env = job.env();
    env.setToEnv();
    if ((job.flags() & AutoMount) == 0) env.mountclear();
    env.mountmap(client.client_drive_map());
    if ((job.flags() & ExportEnvironment) == 0) env.clear();
    // Each set finds its name through the environment's index: the merge is linear in
    // the variables. A name or value a caller left null is no variable, or an empty one.
    const VxString empty;
    for (int i = 0; i < own.keys().length() && i < own.values().length(); ++i) {
        const VxString* name = own.keys().get(i);
        const VxString* value = own.values().get(i);
        if (name != nullptr) env.set(*name, value != nullptr ? *value : empty);
    }
    if (own.cwd().length() > 0) env.set_cwd(own.cwd());
}

void printOverLimit(const VxJob& job, int count, int limit) {
    std::fputs("ERROR: job (name[\"", stderr);
    std::fwrite(job.name().value(), 1, static_cast<size_t>(job.name().length()), stderr);
    std::fprintf(stderr,
                 "\"]) has requested more p-agenda items[%d] than the supervisor allows "
                 "(supervisor_p_agenda_max[%d])... job NOT submitted\n",
                 count, limit);
}

// The companion: a full copy of the job but for the agenda items, which the division
// gives it anyway (copying them only to delete them is most of a copy's cost).
VxJob* copyWithoutAgenda(VxJob& job) {
    VxWorkList items;
    items.steal(job.agenda());
    VxJob* companion = new (std::nothrow) VxJob(job);
    job.agenda().steal(items);
    return companion;
}

// The supervisor's p-agenda limit: 0 (none) when its configuration cannot be fetched.
int fetchPAgendaMax() {
    VxConfig config;
    VxCall call(vxrow::supervisorconfig);
    if (call.run(config) == 0) return 0;
    return config.option(VxString("supervisor_p_agenda_max")).integervalue();
}

// The send of debug mode, under the caller's lock: nothing goes out, the ids restart.
int debugSubmit() {
    VxApiState::get().debugId = 1;
    return 1;
}

int submit(VxJobList& jobs, VxJobList& out, unsigned char flag) {
    VxEnv env;
    env.setToEnv();
    VxString path = searchPath(env);
    const VxString jobId = env.value(VxString("VXJOBID"));
    const VxString groupId = env.value(VxString("VXPGRPID"));

    // The companions belong to this call; the send list only borrows, and is let go
    // before the companions are deleted.
    VxJobList companions;
    VxJobList send;
    Borrowed borrowed{send};
    bool fetched = false;
    int limit = 0;
    for (int i = 0; i < jobs.length(); ++i) {
        VxJob* job = jobs.get(i);
        if (job == nullptr) continue;
        inheritIds(*job, jobId, groupId);
        const bool split =
            job->agenda().length() > 0 && ((job->flags() & PAgenda) != 0 || job->p_agenda().length() > 0);
        if (split) {
            if (!fetched) {
                limit = fetchPAgendaMax();
                fetched = true;
            }
            if (limit != 0 && job->p_agenda().length() > limit) {
                printOverLimit(*job, job->p_agenda().length(), limit);
                continue;
            }
            VxJob* companion = copyWithoutAgenda(*job);
            if (companion == nullptr || !companions.pushOwned(companion)) continue;
            companion->flags(companion->flags() | PAgenda);
            job->flags(job->flags() & ~PAgenda);
            vx_agenda_split(job->agenda(), job->p_agenda(), companion->agenda());
            companion->priority(job->p_agenda_priority() >= 1 ? job->p_agenda_priority() : -1);
            companion->cpus(companion->p_agenda_cpus() >= 1 ? companion->p_agenda_cpus()
                                                            : companion->agenda().length());
            _vx_jobinit(companion, path);
            send.push(companion);
        }
        _vx_jobinit(job, path);
        send.push(job);
    }

    if (VxCallSettings::here().debugSubmission()) return debugSubmit();
    VxCall call(flag != 0 ? vxrow::submitflagged : vxrow::submit, &send);
    return call.run(out);
}

}  // namespace

int vxsubmit(VxJobList& jobs, VxJobList& out, unsigned char flag) {
    VxApiLock lock;
    return submit(jobs, out, flag);
}

void _vx_jobinit(VxJob* job, VxString& path) {
    if (job == nullptr) return;
    // The call's one reading of the configuration, also after its wait for the p-agenda
    // bound.
    const VxCallSettings settings = VxCallSettings::here();
    const VxClientConfig& client = settings.config();
    // Children before their parent, in order; the tree is walked with a stack of its own
    // so that no job's depth becomes the call's.
    std::vector<std::pair<VxJob*, int>> stack;
    stack.emplace_back(job, 0);
    while (!stack.empty()) {
        VxJob* current = stack.back().first;
        const int next = stack.back().second;
        if (next < current->children().length()) {
            ++stack.back().second;
            VxJob* child = current->children().get(next);
            if (child != nullptr) stack.emplace_back(child, 0);
        } else {
            stack.pop_back();
            complete(*current, client, path);
        }
    }
}

int vxsubmitgraph(VxJobGraph& graph, VxJobGraph& out) {
    VxApiLock lock;
    VxEnv env;
    env.setToEnv();
    VxString path = searchPath(env);
    const VxString jobId = env.value(VxString("VXJOBID"));
    const VxString groupId = env.value(VxString("VXPGRPID"));
    for (int i = 0; i < graph.jobs().length(); ++i) {
        VxJobNode* node = graph.jobs().get(i);
        if (node == nullptr) continue;
        inheritIds(node->job(), jobId, groupId);
        _vx_jobinit(&node->job(), path);
    }
    VxCall call(vxrow::submitgraph, &graph);
    return call.run(out);
}

int vxsubmitpost(VxPostList& posts) {
    VxApiLock lock;
    VxCall call(vxrow::submitpost, &posts);
    return call.run();
}

int vxsubmitcallback(VxCallbackList& callbacks, VxCallbackList& out) {
    VxApiLock lock;
    VxCall call(vxrow::submitcallback, &callbacks);
    return call.run(out);
}

void vx_debug(const VxString& text) {
    VxApiLock lock;
    VxApiState::get().debugString = text;
}

int _vx_debug_init_job(VxJob* job) {
    VxApiLock lock;
    VxApiState& state = VxApiState::get();
    if (job != nullptr) job->id(state.debugId);
    ++state.debugId;
    return 1;
}

int _vx_debug_submit(VxJobList&, VxJobList&) {
    VxApiLock lock;
    return debugSubmit();
}

VxString vxjobconfig(const VxString& type, const VxString& key, unsigned char resolve) {
    return VxJobConfig(type).option(key, resolve);
}

unsigned char vxjobtypeavailable(VxString& extra, VxStringList& list) {
    VxJobConfig::available(extra, list);
    return static_cast<unsigned char>(list.length() & 0xff);
}
