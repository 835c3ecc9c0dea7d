#ifndef VX_CONFIG_VXJOBCONFIG_H
#define VX_CONFIG_VXJOBCONFIG_H

#include "config/VxConfig.h"
#include "core/VxBase.h"
#include "core/VxString.h"
#include "core/VxStringList.h"

// A job type: a directory named after the type, holding a "job.conf" that names the
// libraries and bindings that execute, submit and display jobs of the type, its
// callbacks, its icon, the farm versions it needs and the defaults a new job of the type
// takes.
//
// The type is looked for along a colon-separated search path: the first directory that
// holds a sub-directory of the type's name decides, even when that one has no usable
// "job.conf". Library and icon paths that are not full paths are taken relative to the
// type's directory. Bindings and libraries may be given with an "_osx" suffix, which
// wins when its binding is set (existing "job.conf" files rely on it on every platform).
class VxJobConfig : public VxBase {
public:
    // Searches VXPATH, the client configuration's worker_template_path and the built-in
    // type directories.
    explicit VxJobConfig(const VxString& type);
    // Searches the given path as it is.
    VxJobConfig(const VxString& type, const VxString& search_path);
    VxJobConfig(const VxJobConfig&) = delete;
    VxJobConfig& operator=(const VxJobConfig&) = delete;
    ~VxJobConfig() override;

    // The class's type code. Non-const, so the const overload below can name the job
    // type without hiding it.
    int type() override;
    // The type's name as given; once a "job.conf" was found, the type directory.
    const VxString& type() const { return _type; }
    const VxString& path() const { return _search_path; }
    VxString vx_dir() const;
    // 1 when the type was found, its "job.conf" read and the version gates passed.
    unsigned char valid() const { return _valid; }

    // Any key of the "job.conf" (empty when absent), made a full path against the type
    // directory when resolve is not 0.
    VxString option(const VxString& key, unsigned char resolve) const;

    const VxString& version() const { return _version; }
    const VxString& minimum_vexo_version() const { return _minimum_vexo_version; }
    const VxString& required_vexo_version() const { return _required_vexo_version; }
    const VxString& detail() const { return _detail; }
    const VxString& short_detail() const { return _short_detail; }
    const VxString& gui_icon() const { return _gui_icon; }
    const VxString& callback_library() const { return _callback_library; }
    const VxString& gui_submit_binding() const { return _gui_submit_binding; }
    const VxString& gui_submit_library() const { return _gui_submit_library; }
    const VxString& gui_job_display_binding() const { return _gui_job_display_binding; }
    const VxString& gui_job_display_library() const { return _gui_job_display_library; }
    const VxString& gui_subjob_display_binding() const { return _gui_subjob_display_binding; }
    const VxString& gui_subjob_display_library() const { return _gui_subjob_display_library; }
    const VxString& execute_binding() const { return _execute_binding; }
    const VxString& execute_library() const { return _execute_library; }
    const VxString& job_priority() const { return _job_priority; }
    const VxString& job_cluster() const { return _job_cluster; }
    const VxString& job_requirements() const { return _job_requirements; }
    const VxString& job_restrictions() const { return _job_restrictions; }
    const VxString& job_reservations() const { return _job_reservations; }
    const VxString& job_kind() const { return _job_kind; }
    const VxString& job_label() const { return _job_label; }
    const VxString& job_account() const { return _job_account; }
    const VxString& job_hosts() const { return _job_hosts; }
    const VxString& job_groups() const { return _job_groups; }
    const VxString& job_flags() const { return _job_flags; }
    const VxString& job_cpus() const { return _job_cpus; }
    const VxString& job_name() const { return _job_name; }
    const VxString& job_status() const { return _job_status; }

    // Appends the name of every valid type along VXPATH, the extra path (when not
    // empty) and the configured and built-in type directories; each name once.
    static void available(VxString& extra, VxStringList& types);

    // The search and the loader the constructors run.
    void _loadConfig();
    void _loadConfigFile(const VxString& directory);

private:
    unsigned char _valid;
    VxString _type;
    VxConfig _section;
    VxString _gui_icon;
    VxString _gui_submit_binding;
    VxString _gui_submit_library;
    VxString _callback_library;
    VxString _gui_job_display_binding;
    VxString _gui_job_display_library;
    VxString _gui_subjob_display_binding;
    VxString _gui_subjob_display_library;
    VxString _execute_binding;
    VxString _execute_library;
    VxString _detail;
    VxString _version;
    VxString _minimum_vexo_version;
    VxString _required_vexo_version;
    VxString _short_detail;
    VxString _search_path;
    VxString _type_directory;
    VxString _job_priority;
    VxString _job_cluster;
    VxString _job_requirements;
    VxString _job_restrictions;
    VxString _job_reservations;
    VxString _job_kind;
    VxString _job_label;
    VxString _job_account;
    VxString _job_hosts;
    VxString _job_groups;
    VxString _job_flags;
    VxString _job_cpus;
    VxString _job_name;
    VxString _job_status;
};

// value when it is a full path of its kind (/unix, C:\dos or C:/dos, \\unc, host:path),
// else directory, "/" unless directory ends with one, and value.
VxString vx_job_config_resolve_path(const VxString& directory, const VxString& value);

#endif
