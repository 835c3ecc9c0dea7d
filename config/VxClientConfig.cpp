/*
 * Merges the environment, the client configuration file and the built-in defaults into one
 * settings object, all within the constructor. The file's parsed form is shared by the whole
 * process: configFile() stats the path and, under keptLock(), hands out the kept parse when path
 * and stamp still match, or parses again. The constructor holds that parse while it fills its
 * members, so later reads of a setting touch neither the file nor the lock. The install directory
 * is the exception, being process-wide state that is asked for at each call.
 */
#include "config/VxClientConfig.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "config/VxConfig.h"
#include "config/VxDefaults.h"
#include "config/VxFlags.h"
#include "core/VxDebug.h"
#include "core/VxTypeCodes.h"

namespace {

// An integer key: its leading number, or the default when the key is empty or reads 0.
int integerKey(const VxConfig& file, const char* key, int number) {
    const int v = file.option(VxString(key)).integervalue();
    // A written 0 cannot be told from a missing key: "client_timeout = 0" yields the default
    // timeout.
    return v != 0 ? v : vx_default_int(number);
}

// A text key, or the default when it is empty.
VxString textKey(const VxConfig& file, const char* key, int number) {
    const VxString& v = file.option(VxString(key));
    // Returned by value, so the result does not depend on how long the parsed file lives.
    return v.length() > 0 ? VxString(v) : vx_default_string(number);
}

// A variable of the process environment; empty when unset.
VxString variable(const char* name) {
    // Unset and set-but-empty look the same to the constructor, which turns to the file's keys in
    // both cases.
    const char* v = std::getenv(name);
    return VxString(v != nullptr ? v : "");
}

// What identifies one version of the configuration file.
struct FileStamp {
    // When stat fails the other fields stay zero, so two stamps of a missing file compare equal
    // and its absence can be kept like any other version.
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime = {0, 0}, ctime = {0, 0};

    explicit FileStamp(const VxString& path) {
        struct stat st;
        // stat follows symbolic links, so pointing a link at another file shows up as a different
        // inode.
        if (::stat(path.value(), &st) != 0) return;
        present = true;
        dev = st.st_dev;
        ino = st.st_ino;
        size = st.st_size;
        mtime = st.st_mtim;
        ctime = st.st_ctim;
    }
    // Each field catches a change the others may miss: the inode a file renamed over the old one,
    // ctime an edit whose mtime was set back afterwards.
    bool operator==(const FileStamp& o) const {
        return present == o.present && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
    // True when the file was last changed long enough ago for its stamp to tell every
    // later change apart. Timestamps are coarse (milliseconds, seconds on some file
    // systems), so a file rewritten at the same size within that span could keep the
    // stamp of the version read.
    bool settled() const {
        // A missing file needs no waiting time, because its creation flips present whatever the
        // timestamps say.
        if (!present) return true;
        timespec now;
        // Without a clock the age is unknown, so the file counts as recent and is read again next
        // time.
        if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
        // The later of the two times counts. For a change at second 100, second 102 is still too
        // early (2 > 2 fails) and 103 is settled. A time in the future gives a negative age and
        // stays unsettled.
        const time_t changed = mtime.tv_sec > ctime.tv_sec ? mtime.tv_sec : ctime.tv_sec;
        return now.tv_sec - changed > SettleSeconds;
    }
    static constexpr time_t SettleSeconds = 2;
};

// The parsed configuration file, kept by the process: read again only when another path
// is configured or the file's stamp changed, and every time while the file is too recent
// for its stamp to be trusted. Reading and parsing the file for every operation cost
// more than a short exchange with the supervisor.
//
// Made on first use and never destroyed, its lock too: a thread still building a
// configuration while the process exits finds them whole.
struct KeptFile {
    // All four fields belong together and are read or replaced only under
    // VxClientConfig::keptLock().
    VxString path;
    FileStamp stamp{VxString()};
    // Starts false, so the first call reads the file.
    bool trusted = false;
    // Shared and const: a caller goes on reading its version without the lock while another thread
    // puts a newer one in place.
    std::shared_ptr<const VxConfig> config;
};

KeptFile& keptFile() {
    static KeptFile* const kept = new KeptFile();
    return *kept;
}

std::shared_ptr<const VxConfig> configFile(const VxString& path) {
    // Taken before the file is read. If the file changes in between, the old stamp is stored with
    // the new content and the next call merely reads once more; the other order could keep old
    // content under the new stamp.
    const FileStamp stamp(path);
    // Held during parsing too, so threads arriving meanwhile wait and can then use the result if
    // it is trusted.
    std::lock_guard<std::mutex> hold(VxClientConfig::keptLock());
    KeptFile& kept = keptFile();
    if (kept.trusted && kept.config && kept.path == path && kept.stamp == stamp) return kept.config;
    kept.config = std::make_shared<const VxConfig>(path);
    kept.path = path;
    kept.stamp = stamp;
    // An unsettled file is still returned to this caller; the flag only makes the next call read
    // it again.
    kept.trusted = stamp.settled();
    return kept.config;
}

}  // namespace

VxClientConfig::VxClientConfig()
    : _worker_port(0),
      _supervisor_port(0),
      _supervisor_sub_port(0),
      _supervisor_http_port(0),
      _client_flags(0),
      _client_job_flags(0),
      _client_timeout(0) {
    // The environment's directory is offered before the file's, each with its level, which decides
    // whether it may replace what is set.
    vx_default_set_vxdir(variable("VX_DIR"), VX_DIR_LEVEL_ENV);

    // This pointer must live to the end of the constructor: file and the references returned by
    // key point into the parse, which another thread may drop from the process-wide slot at any
    // moment.
    const std::shared_ptr<const VxConfig> kept = configFile(vx_client_config_path());
    const VxConfig& file = *kept;
    auto key = [&file](const char* name) -> const VxString& { return file.option(VxString(name)); };
    vx_default_set_vxdir(key("vx_directory"), VX_DIR_LEVEL_CONFIG);

    const VxString supervisor = variable("VX_SUPERVISOR");
    // A set variable replaces both host keys of the file instead of adding to them.
    if (supervisor.length() > 0) {
        supervisor_hosts(supervisor);
    } else {
        supervisor_hosts(key("supervisor_host"));
        // Hosts add up: with supervisor_host "a" and vx_supervisor "b" the list holds a and b,
        // while vx_supervisor() gives "b". The length test keeps an absent key from blanking that
        // text.
        if (key("vx_supervisor").length() > 0) supervisor_hosts(key("vx_supervisor"));
    }

    const VxString domain = variable("VX_DOMAIN");
    if (domain.length() > 0) {
        _vx_domain = domain;
    } else {
        _vx_domain = key("supervisor_domain");
        // Unlike the hosts, the domain is a single value, so vx_domain replaces supervisor_domain
        // when both are written.
        if (key("vx_domain").length() > 0) _vx_domain = key("vx_domain");
    }
    if (key("vx_region").length() > 0) _vx_region = key("vx_region");

    _supervisor_logpath = textKey(file, "supervisor_logpath", VX_DEFAULT_SUPERVISOR_LOGPATH);
    _worker_address = key("worker_address");
    _worker_template_path = textKey(file, "worker_template_path", VX_DEFAULT_WORKER_TEMPLATE_PATH);
    _worker_path_map = key("worker_path_map");
    _worker_logpath = textKey(file, "worker_logpath", VX_DEFAULT_WORKER_LOGPATH);
    // Stored as written, even when empty, because client_logpath() chooses the fallback when it is
    // asked.
    _client_logpath = key("client_logpath");
    _worker_logmode = textKey(file, "worker_logmode", VX_DEFAULT_WORKER_LOGMODE);

    _client_timeout = integerKey(file, "client_timeout", VX_DEFAULT_CLIENT_TIMEOUT);
    _worker_port = integerKey(file, "worker_port", VX_DEFAULT_WORKER_PORT);
    _supervisor_port = integerKey(file, "supervisor_port", VX_DEFAULT_SUPERVISOR_PORT);
    _supervisor_sub_port = integerKey(file, "supervisor_sub_port", VX_DEFAULT_SUPERVISOR_SUB_PORT);
    _supervisor_http_port = integerKey(file, "supervisor_http_port", VX_DEFAULT_SUPERVISOR_HTTP_PORT);

    _client_mail_address = key("client_mail_address");
    _client_account = key("client_account");
    _client_host_domain = key("client_host_domain");
    _client_priority = key("client_priority");
    _client_p_agenda_priority = key("client_p_agenda_priority");
    _client_cluster = key("client_cluster");
    _client_restrictions = key("client_restrictions");
    _client_drive_map = key("client_drive_map");
    _client_path_map = key("client_path_map");

    // A key written empty means no job flags at all; only an absent key takes the default.
    _client_job_flags = file.exists(VxString("client_job_flags"))
                            ? vx_job_flag_int(key("client_job_flags"))
                            : vx_default_int(VX_DEFAULT_CLIENT_JOB_FLAGS);
    // No default applies here; an absent key is converted like an empty one.
    _client_flags = vx_client_flag_int(key("client_flags"));
}

// Each member is listed by hand, so a new one must be added here as well; a forgotten int would be
// left uninitialised in the copy.
VxClientConfig::VxClientConfig(const VxClientConfig& other)
    : VxBase(other),
      _vx_domain(other._vx_domain),
      _vx_region(other._vx_region),
      _vx_supervisor(other._vx_supervisor),
      _supervisor_logpath(other._supervisor_logpath),
      _worker_path_map(other._worker_path_map),
      _worker_logpath(other._worker_logpath),
      _client_logpath(other._client_logpath),
      _worker_address(other._worker_address),
      _worker_template_path(other._worker_template_path),
      _worker_logmode(other._worker_logmode),
      _client_path_map(other._client_path_map),
      _client_cluster(other._client_cluster),
      _client_host_domain(other._client_host_domain),
      _client_account(other._client_account),
      _client_restrictions(other._client_restrictions),
      _client_drive_map(other._client_drive_map),
      _client_priority(other._client_priority),
      _client_p_agenda_priority(other._client_p_agenda_priority),
      _client_mail_address(other._client_mail_address),
      _worker_port(other._worker_port),
      _supervisor_port(other._supervisor_port),
      _supervisor_sub_port(other._supervisor_sub_port),
      _supervisor_http_port(other._supervisor_http_port),
      _client_flags(other._client_flags),
      _client_job_flags(other._client_job_flags),
      _client_timeout(other._client_timeout) {
    _supervisor_hosts = other._supervisor_hosts;
}

VxClientConfig::~VxClientConfig() {}

// A class member rather than part of KeptFile, which is local to this file, so that the fork
// handlers can reach the lock.
std::mutex& VxClientConfig::keptLock() {
    static std::mutex* const lock = new std::mutex();
    return *lock;
}

int VxClientConfig::type() { return vxtype::VxClientConfig; }

void VxClientConfig::supervisor_hosts(const VxString& text) {
    // The text is replaced on each call, while the hosts below are appended to those already
    // listed.
    _vx_supervisor = text;
    const char* p = text.value();
    const int n = text.length();
    int start = 0;
    // Runs one step past the last character so that the end closes a name as a separator does. "a,
    // b:50" gives "a" at the comma, nothing at the blank, where i equals start, and "b:50" at i =
    // 7.
    for (int i = 0; i <= n; ++i) {
        if (i < n && p[i] != ' ' && p[i] != ',') continue;
        if (i > start) _supervisor_hosts.pushOwned(new VxHostname(VxString(p + start, i - start)));
        start = i + 1;
    }
}

void VxClientConfig::add_supervisor_host(VxHostname* host) {
    if (host == nullptr) return;
    const VxString shown = host->value();
    for (int i = 0; i < _supervisor_hosts.length(); ++i) {
        const VxHostname* listed = _supervisor_hosts.get(i);
        if (listed != nullptr && listed->value() == shown) {
            // The caller's pointer is dead after this, so it must not use host once the call
            // returns, whichever way it went.
            delete host;
            return;
        }
    }
    _supervisor_hosts.pushOwned(host);
}

// Not stored in the object: an older configuration, or a copy, shows the directory in force now.
VxString VxClientConfig::vx_directory() const { return vx_default_get_vxdir(); }

const VxString& VxClientConfig::client_logpath() const {
    // Either way the reference is to a member, so it is good only as long as this object lives.
    return _client_logpath.length() > 0 ? _client_logpath : _supervisor_logpath;
}

void VxClientConfig::display() {
    // Takes any value type, since both texts and numbers are logged through it.
    auto line = [](const char* name, const auto& value) { vx_debug_line(false, name, value); };
    // Counts every list entry, including a null one that the loop below would pass over.
    line("vx_supervisor(s) total: ", _supervisor_hosts.length());
    for (int i = 0; i < _supervisor_hosts.length(); ++i) {
        const VxHostname* host = _supervisor_hosts.get(i);
        if (host != nullptr) line("vx_supervisor: ", host->value());
    }
    line("vx_domain: ", _vx_domain);
    line("vx_region: ", _vx_region);
    line("supervisor_port: ", _supervisor_port);
    line("supervisor_sub_port: ", _supervisor_sub_port);
    line("supervisor_logpath: ", _supervisor_logpath);
    line("worker_address: ", _worker_address);
    line("worker_logmode: ", _worker_logmode);
    line("worker_logpath: ", _worker_logpath);
    line("worker_template_path: ", _worker_template_path);
    line("worker_path_map: ", _worker_path_map);
    line("worker_port: ", _worker_port);
    line("client_logpath: ", _client_logpath);
    line("client_path_map: ", _client_path_map);
    line("client_cluster: ", _client_cluster);
    line("client_host_domain: ", _client_host_domain);
    line("client_account: ", _client_account);
    line("client_restrictions: ", _client_restrictions);
    line("client_drive_map: ", _client_drive_map);
    line("client_mail_address: ", _client_mail_address);
    line("client_priority: ", _client_priority);
    line("client_p_agenda_priority: ", _client_p_agenda_priority);
    line("client_flags: ", _client_flags);
    line("client_job_flags: ", _client_job_flags);
    line("client_timeout: ", _client_timeout);
}
