// The small functions of the client library: settings, identity, clock, job archive
// files, path conversion and the local configuration file.
#include <unistd.h>

#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxApiState.h"
#include "api/VxCallSettings.h"
#include "api/VxThreadState.h"
#include "config/VxDefaults.h"
#include "core/VxFile.h"
#include "core/VxMachineName.h"
#include "core/VxPath.h"
#include "core/VxTime.h"
#include "job/VxAssignment.h"
#include "net/VxClient.h"
#include "net/VxNetInit.h"

namespace {

const char* const kVersion = "6.10-1";
// The name vxthishostname answers when the system cannot tell the machine's own.
const char* const kUnnamedHost = "127.0.0.1";

// vxrecoverjob's formats (any other reads the binary form).
const int kEither = 0;
const int kXML = 2;

}  // namespace

unsigned int vxsleep(int seconds) { return sleep(seconds > 0 ? static_cast<unsigned>(seconds) : 0u); }

VxString vxversion() { return VxString(kVersion); }

VxError& vxerror() {
    VxApiLock lock;
    return VxThreadState::errorHere();
}

int vxsettimeout(int ms) {
    VxApiLock lock;
    return VxApiState::get().timeout = ms;
}

int vxgettimeout() {
    VxApiLock lock;
    return VxCallSettings::here().conversationTimeout();
}

void vxsetsupervisor(const VxString& host) {
    VxApiLock lock;
    VxApiState::get().setSupervisor(host);
    // The thread's own setting shows through its reference at once.
    VxThreadState::refreshSupervisorHere();
}

VxString& vxgetsupervisor() {
    VxApiLock lock;
    return VxThreadState::supervisorHere();
}

void vxsetclientlogpath(const VxString& path) {
    VxApiLock lock;
    VxApiState::get().clientlogpath = path;
}

VxString vxgetclientlogpath() {
    VxApiLock lock;
    const VxCallSettings settings = VxCallSettings::here();
    if (settings.clientlogpath().length() > 0) return settings.clientlogpath();
    return settings.config().client_logpath();
}

VxString vxcurrentuser() {
    VxNetInit::init();
    return VxClient::currentuser();
}

VxString vxcurrentdomain() {
    VxNetInit::init();
    return VxClient::currentdomain();
}

VxString vxthishostname() {
    VxNetInit::init();
    VxString name;
    if (!vx_machine_name(name)) name = kUnnamedHost;
    return name;
}

int vxcurrenttime() {
    VxApiLock lock;
    VxNetInit::init();
    // The call's copy: the wait for the supervisor lets the lock go (VxApiLock), and a call
    // made meanwhile may set another supervisor.
    const VxString supervisor = VxCallSettings::here().supervisor();
    VxTime::syncToServer(supervisor);
    VxTime now;
    now.setToNow();
    return now.value();
}

int vxarchivejob(const VxString& path, VxJob& job, int format) {
    return format == kXML ? job.archiveXML(path) : job.archive(path);
}

int vxrecoverjob(const VxString& path, VxJob& job, int format) {
    if (format == kXML) return job.recoverXML(path);
    if (format != kEither) return job.recover(path);
    // Either form: the binary one first; an XML file may hold a list of jobs, whose first
    // job is taken, or a single job.
    const int binary = job.recover(path);
    if (binary > 0) return binary;
    VxJobList list;
    const int listed = list.recoverXML(path);
    if (listed > 0 && list.length() > 0) {
        job.copy(*list.get(0));
        return listed;
    }
    return job.recoverXML(path);
}

VxString vxconvertpath(const VxString& path, VxPathMap& map) {
    if (map.is_empty()) return path;
    return VxPath(path).translate(map);
}

VxString vxconvertpath(const VxString& path) {
    VxApiLock lock;
    VxAssignment* assignment = VxApiState::get().assignment;
    if (assignment == nullptr) return path;
    return vxconvertpath(path, assignment->pathmap());
}

int vxlocalconfig(VxConfig& section) {
    VxApiLock lock;
    section.load(vx_client_config_path());
    return 1;
}

int vxlocalupdateconfig(VxConfig& section) {
    VxApiLock lock;
    const VxString path = vx_client_config_path();
    return VxFile::save(path, section.loadtemplate(path));
}

void _vx_init_api(const VxString& path, int count) {
    VxApiLock lock;
    vx_default_set_vxdir(VxPath::chomp(path, count), VX_DIR_LEVEL_API);
}

int vxsupervisorlock() { return 1; }

int vxsupervisorunlock() { return 1; }
