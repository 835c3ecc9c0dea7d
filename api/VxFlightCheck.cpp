// Flight checks: the job's own commands of one kind, then the worker's files of that kind,
// run one after the other until the first fails.
#include <cstdio>

#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxConfigQueries.h"
#include "api/VxShell.h"
#include "core/VxDir.h"
#include "expr/VxExpression.h"
#include "expr/VxRegEx.h"
#include "job/VxJob.h"

namespace {

// Where each kind's commands live: the job's field and the subdirectory of every worker
// flight-check directory.
struct KindInfo {
    const VxString& (VxJob::*commands)() const;
    const char* suffix;
};

const KindInfo kKinds[] = {
    {&VxJob::preflights, "/instance/pre"},
    {&VxJob::postflights, "/instance/post"},
    {&VxJob::agenda_preflights, "/agenda/pre"},
    {&VxJob::agenda_postflights, "/agenda/post"},
};

const KindInfo* kindInfo(VxFlightCheckType kind) {
    const int k = static_cast<int>(kind);
    return k >= 0 && k < static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0])) ? &kKinds[k] : nullptr;
}

}  // namespace

VxStringList vx_worker_flight_checks(VxFlightCheckType kind) {
    VxStringList paths;
    const KindInfo* info = kindInfo(kind);
    VxConfig config;
    if (info == nullptr || !vx_workerconfig_unlocked(VxString("localhost"), config)) return paths;
    VxStringList bases;
    VxExpression::split(config.option(VxString("worker_flight_check_path")), bases);
    VxRegEx skip(VxString("^(\\.|\\.\\.|\\.txt)$"));
    skip.caseless(1);
    for (int b = 0; b < bases.length(); ++b) {
        VxString dir(*bases.get(b));
        dir += info->suffix;
        VxDir listing(dir);
        for (int e = 0; e < listing.length(); ++e) {
            const VxString* name = listing.get(e);
            if (name == nullptr || skip.match(*name)) continue;
            VxString* path = new VxString(dir);
            *path += "/";
            *path += *name;
            paths.pushOwned(path);
        }
    }
    return paths;
}

int vx_run_flight_checks(const VxJob& job, VxFlightCheckType kind) {
    const KindInfo* info = kindInfo(kind);
    if (info == nullptr) return 0;
    VxStringList commands;
    VxExpression::split((job.*info->commands)(), commands);
    const int own = commands.length();
    VxStringList files = vx_worker_flight_checks(kind);
    int result = 0;
    const int total = own + files.length();
    for (int i = 0; i < total; ++i) {
        // The job's texts are command lines by design; a worker's file is a path, quoted
        // so that its name cannot add commands of its own.
        const VxString* entry = i < own ? commands.get(i) : files.get(i - own);
        if (entry == nullptr) continue;
        const VxString command = i < own ? *entry : vx_shell_quote(*entry);
        std::printf("INFO: running flightcheck [%d:%s]\n", i, command.value());
        result = vxsystem(command);
        if (result != 0) {
            std::fprintf(
                stderr,
                "ERROR: flight-check command[%s] returned non-zero exit code[%d]. Stopping processing of "
                "any additional flight-checks and returning.\n",
                command.value(), result);
            break;
        }
    }
    return result;
}

VxStringList _vx_get_worker_flight_checks(VxFlightCheckType kind) {
    VxApiLock lock;
    return vx_worker_flight_checks(kind);
}

int _vx_run_flight_checks(const VxJob& job, VxFlightCheckType kind) {
    VxApiLock lock;
    return vx_run_flight_checks(job, kind);
}
