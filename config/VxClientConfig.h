#ifndef VX_CONFIG_VXCLIENTCONFIG_H
#define VX_CONFIG_VXCLIENTCONFIG_H

#include <mutex>

#include "core/VxBase.h"
#include "core/VxHostname.h"
#include "core/VxString.h"

// What the client side needs before it talks to the farm: the supervisors to contact and
// their ports, the farm domain and region, the worker's port and address, log paths and
// modes, the job-type directories, and the defaults a newly submitted job takes.
//
// Filled once, when built, from the process environment (VX_SUPERVISOR, VX_DOMAIN,
// VX_DIR), the client configuration file (vx_client_config_path(), "/etc/vx.conf") and
// the built-in defaults, in that order of precedence. Every operation builds a fresh one,
// so a changed file or variable counts from the next operation on; the parsed file is
// kept by the process and read again when its path, inode, size or times changed (and
// every time while it was changed in the last few seconds, which coarse timestamps
// cannot tell apart).
// Building one may move the process-wide install directory (VX_DIR, then the file's
// vx_directory key, each only when no higher level has set it).
class VxClientConfig : public VxBase {
public:
    VxClientConfig();
    // What other read, kept as it is: nothing is read again, and the install directory
    // is left alone.
    VxClientConfig(const VxClientConfig& other);
    VxClientConfig& operator=(const VxClientConfig&) = delete;
    ~VxClientConfig() override;

    int type() override;

    // Held while the kept file is compared or read again: a short stretch with no wait
    // inside. The library's fork handlers take it and make it anew in the child.
    static std::mutex& keptLock();

    // Appends the hosts of a host-list text: names separated by blanks or commas (a tab
    // is part of a name; "host:port" stays one name, port 0), duplicates kept. The whole
    // text becomes vx_supervisor().
    void supervisor_hosts(const VxString& text);
    // Appends host unless a host with the same text form is listed, in which case host
    // is deleted; null is ignored. The list owns host either way.
    void add_supervisor_host(VxHostname* host);
    // Writes every setting to the process log, one "name: value" line each.
    void display();

    VxHostnameList& supervisor_hosts() { return _supervisor_hosts; }
    const VxHostnameList& supervisor_hosts() const { return _supervisor_hosts; }
    VxString vx_directory() const;
    const VxString& vx_supervisor() const { return _vx_supervisor; }
    const VxString& vx_domain() const { return _vx_domain; }
    const VxString& vx_region() const { return _vx_region; }
    const VxString& supervisor_logpath() const { return _supervisor_logpath; }
    // The client log path, or the supervisor log path when that is not set.
    const VxString& client_logpath() const;
    const VxString& worker_path_map() const { return _worker_path_map; }
    const VxString& worker_address() const { return _worker_address; }
    const VxString& worker_logmode() const { return _worker_logmode; }
    const VxString& worker_logpath() const { return _worker_logpath; }
    const VxString& worker_template_path() const { return _worker_template_path; }
    const VxString& client_priority() const { return _client_priority; }
    const VxString& client_p_agenda_priority() const { return _client_p_agenda_priority; }
    const VxString& client_cluster() const { return _client_cluster; }
    const VxString& client_drive_map() const { return _client_drive_map; }
    const VxString& client_path_map() const { return _client_path_map; }
    const VxString& client_restrictions() const { return _client_restrictions; }
    const VxString& client_mail_address() const { return _client_mail_address; }
    const VxString& client_host_domain() const { return _client_host_domain; }
    const VxString& client_account() const { return _client_account; }
    int client_flags() const { return _client_flags; }
    int client_job_flags() const { return _client_job_flags; }
    int client_timeout() const { return _client_timeout; }  // milliseconds
    int worker_port() const { return _worker_port; }
    int supervisor_port() const { return _supervisor_port; }
    int supervisor_sub_port() const { return _supervisor_sub_port; }
    int supervisor_http_port() const { return _supervisor_http_port; }

private:
    VxHostnameList _supervisor_hosts;
    VxString _vx_domain;
    VxString _vx_region;
    VxString _vx_supervisor;
    VxString _supervisor_logpath;
    VxString _worker_path_map;
    VxString _worker_logpath;
    VxString _client_logpath;
    VxString _worker_address;
    VxString _worker_template_path;
    VxString _worker_logmode;
    VxString _client_path_map;
    VxString _client_cluster;
    VxString _client_host_domain;
    VxString _client_account;
    VxString _client_restrictions;
    VxString _client_drive_map;
    VxString _client_priority;
    VxString _client_p_agenda_priority;
    VxString _client_mail_address;
    int _worker_port;
    int _supervisor_port;
    int _supervisor_sub_port;
    int _supervisor_http_port;
    int _client_flags;
    int _client_job_flags;
    int _client_timeout;
};

#endif
