/*
 * Finds a job type's directory along a search path and loads its "job.conf" into the object's
 * fields. The constructors settle the type and path, then _loadConfig picks the directory and
 * _loadConfigFile reads the file, applies the version gates and fills the fields. Loading replaces
 * _type with the directory's path, so the name first asked for is no longer held afterwards.
 * available() gathers candidate names along a path and builds a VxJobConfig for each, so listing
 * and loading share the same rules.
 */
#include "config/VxJobConfig.h"

#include "config/VxClientConfig.h"
#include "config/VxDefaults.h"
#include "config/VxEnv.h"
#include "core/VxDir.h"
#include "core/VxFile.h"
#include "core/VxPath.h"
#include "core/VxStringHash.h"
#include "core/VxTypeCodes.h"

namespace {

// The farm version this library belongs to; types may ask for at least or exactly it.
// Compared as single-precision floats, as "job.conf" files have always been read.
const char kFarmVersion[] = "6.10";

// Calls visit(directory) for each non-empty element of a colon-separated path, in order,
// until it returns true.
template <class Visit>
void forEachDirectory(const VxString& path, Visit visit) {
    const char* p = path.value();
    const int n = path.length();
    int start = 0;
    // Runs one step past the last byte so that the end of the text closes the final element as a
    // colon would. "a::b" visits "a" and "b"; an empty path visits nothing.
    for (int i = 0; i <= n; ++i) {
        if (i < n && p[i] != ':') continue;
        if (i > start && visit(VxString(p + start, i - start))) return;
        start = i + 1;
    }
}

VxString entryPath(const VxString& directory, const VxString& name) {
    VxString path(directory);
    // Needs a non-empty directory, which forEachDirectory guarantees. The test keeps "/" from
    // becoming "//name".
    if (path.get(path.length() - 1) != '/') path += '/';
    path += name;
    return path;
}

// The rest of the search path after the process's VXPATH: the configured and the
// built-in type directories. The client configuration is built first, so an install
// directory it sets is already in the built-in entries.
VxString typeDirectories() {
    // Starting with a colon lets callers append this to any path, even an empty one, since empty
    // elements are skipped.
    VxString path(":");
    {
        VxClientConfig client;
        path += client.worker_template_path();
    }
    path += ":";
    path += vx_default_string(VX_DEFAULT_CLIENT_TYPES_PATH);
    path += ":";
    path += vx_default_string(VX_DEFAULT_WORKER_TEMPLATE_PATH);
    return path;
}

VxString processSearchPath() {
    VxEnv env;
    env.setToEnv();
    return env.value(VxString("VXPATH"));
}

}  // namespace

VxJobConfig::VxJobConfig(const VxString& type) : _valid(0) {
    // Path and type must both be set before _loadConfig runs, as it reads them from the members.
    _search_path = processSearchPath();
    _search_path += typeDirectories();
    _type = type;
    _loadConfig();
}

VxJobConfig::VxJobConfig(const VxString& type, const VxString& search_path)
    : _valid(0), _type(type), _search_path(search_path) {
    _loadConfig();
}

VxJobConfig::~VxJobConfig() {}

int VxJobConfig::type() { return vxtype::VxJobConfig; }

VxString VxJobConfig::vx_dir() const { return vx_default_get_vxdir(); }

VxString VxJobConfig::option(const VxString& key, unsigned char resolve) const {
    const VxString& value = _section.option(key);
    // The explicit copy gives both branches the same type and detaches the result from _section.
    return resolve ? vx_job_config_resolve_path(_type_directory, value) : VxString(value);
}

// Lists each directory and looks for an entry equal to the type, then hands the first one that is
// a directory to _loadConfigFile. When nothing matches, _valid stays 0 and _type keeps the name as
// given.
void VxJobConfig::_loadConfig() {
    // "." and ".." are listed in every directory but are no type: they would load the
    // search directory's own "job.conf", or its parent's.
    const VxString dot(".");
    const VxString dotdot("..");
    if (_type == dot || _type == dotdot) return;
    // _loadConfigFile assigns _type, so the search compares against its own copy.
    const VxString type(_type);
    forEachDirectory(_search_path, [this, &type](const VxString& directory) {
        VxDir listing(directory);
        for (int i = 0; i < listing.length(); ++i) {
            const VxString* name = listing.get(i);
            if (name == nullptr || !(*name == type)) continue;
            const VxString path = entryPath(directory, *name);
            // A plain file with the type's name does not end the search; the next directories are
            // still tried.
            if (!VxDir::isdir(path)) continue;
            _loadConfigFile(path);
            // Stops the search whatever _loadConfigFile made of the directory, so a broken type
            // hides a good one of the same name further along.
            return true;
        }
        return false;
    });
}

void VxJobConfig::_loadConfigFile(const VxString& directory) {
    _type_directory = directory;
    VxString file(directory);
    file += "/job.conf";
    // Without the file, _type_directory is already set but _type and the other fields are left as
    // they were.
    if (!VxFile::exists(file)) {
        _valid = 0;
        return;
    }
    const VxConfig loaded(file);
    _section = loaded;
    _valid = loaded.valid();
    // The spelled-out return type passes on a reference; a deduced one would copy the value on
    // each lookup.
    auto key = [this](const char* name) -> const VxString& { return _section.option(VxString(name)); };
    auto resolved = [this, &key](const char* name) {
        return vx_job_config_resolve_path(_type_directory, key(name));
    };

    // A type for a later farm version is refused; text that is no number is not checked.
    const float farm = VxString(kFarmVersion).floatvalue();
    _minimum_vexo_version = key("minimum_vexo_version");
    // As floats "6.10" is 6.1, so a minimum of "6.9" is above it and is refused, while "6.1"
    // passes. The gates only clear _valid: the fields below are filled for a refused type too.
    if (_minimum_vexo_version.isfloat() && _minimum_vexo_version.floatvalue() > farm) _valid = 0;
    _required_vexo_version = key("required_vexo_version");
    if (_required_vexo_version.isfloat() && !(_required_vexo_version.floatvalue() == farm)) _valid = 0;
    _type = directory;

    _callback_library = resolved("callback_library");
    _gui_icon = resolved("gui_icon");

    // A set "_osx" binding takes the "_osx" library with it, set or not.
    struct Pair {
        const char* osxBinding;
        const char* osxLibrary;
        const char* binding;
        const char* library;
        VxString VxJobConfig::*bindingMember;
        VxString VxJobConfig::*libraryMember;
    };
    // Member pointers name fields without tying them to an object, so one static table serves
    // every instance.
    static const Pair pairs[] = {
        {"gui_job_display_binding_osx", "gui_job_display_library_osx", "gui_job_display_binding",
         "gui_job_display_library", &VxJobConfig::_gui_job_display_binding,
         &VxJobConfig::_gui_job_display_library},
        {"gui_subjob_display_binding_osx", "gui_subjob_display_library_osx", "gui_subjob_display_binding",
         "gui_subjob_display_library", &VxJobConfig::_gui_subjob_display_binding,
         &VxJobConfig::_gui_subjob_display_library},
        {"gui_submit_binding_osx", "gui_submit_library_osx", "gui_submit_binding", "gui_submit_library",
         &VxJobConfig::_gui_submit_binding, &VxJobConfig::_gui_submit_library},
        {"execute_binding_osx", "execute_library_osx", "execute_binding", "execute_library",
         &VxJobConfig::_execute_binding, &VxJobConfig::_execute_library},
    };
    for (const Pair& pair : pairs) {
        this->*pair.bindingMember = key(pair.osxBinding);
        this->*pair.libraryMember = resolved(pair.osxLibrary);
        // The binding alone decides. An "_osx" library given without its binding is overwritten
        // here by the plain pair.
        if ((this->*pair.bindingMember).length() == 0) {
            this->*pair.bindingMember = key(pair.binding);
            this->*pair.libraryMember = resolved(pair.library);
        }
    }

    _detail = key("detail");
    _version = key("version");
    _short_detail = key("short_detail");
    // These defaults are kept as raw text, neither resolved as paths nor parsed; "job_flags", for
    // one, stays a list of names.
    struct Plain {
        const char* name;
        VxString VxJobConfig::*member;
    };
    static const Plain plain[] = {
        {"job_priority", &VxJobConfig::_job_priority},
        {"job_cluster", &VxJobConfig::_job_cluster},
        {"job_requirements", &VxJobConfig::_job_requirements},
        {"job_restrictions", &VxJobConfig::_job_restrictions},
        {"job_reservations", &VxJobConfig::_job_reservations},
        {"job_kind", &VxJobConfig::_job_kind},
        {"job_label", &VxJobConfig::_job_label},
        {"job_account", &VxJobConfig::_job_account},
        {"job_hosts", &VxJobConfig::_job_hosts},
        {"job_groups", &VxJobConfig::_job_groups},
        {"job_flags", &VxJobConfig::_job_flags},
        {"job_cpus", &VxJobConfig::_job_cpus},
        {"job_name", &VxJobConfig::_job_name},
        {"job_status", &VxJobConfig::_job_status},
    };
    for (const Plain& p : plain)
        this->*p.member = key(p.name);
}

void VxJobConfig::available(VxString& extra, VxStringList& types) {
    VxString path = processSearchPath();
    if (extra.length() > 0) {
        path += ":";
        path += extra;
    }
    path += typeDirectories();
    path += ":";

    // The names of every sub-directory along the path, each once.
    VxStringHash names;
    forEachDirectory(path, [&names](const VxString& directory) {
        VxDir listing(directory);
        for (int i = 0; i < listing.length(); ++i) {
            const VxString* name = listing.get(i);
            // The leading-dot test drops "." and ".." along with hidden directories. A name
            // already recorded is skipped before the isdir check.
            if (name == nullptr || name->get(0) == '.' || names.get(*name) != nullptr) continue;
            if (!VxDir::isdir(entryPath(directory, *name))) continue;
            VxString* mark = new VxString();
            // The mark is only a placeholder that makes the name present. When set() refuses it,
            // it is still owned here and must be deleted.
            if (!names.set(mark, *name)) delete mark;
        }
        // Never stops early, because names have to be gathered from all the directories.
        return false;
    });
    names.forEach([&types, &path](const VxString* name, const VxString*) {
        // Loads by name over the whole path, not from the directory where the name was seen. If
        // the first "x" directory is invalid, "x" is left out even when a later one is good.
        const VxJobConfig config(*name, path);
        // The name belongs to the hash, so the list is given a copy of its own.
        if (config.valid()) types.pushOwned(new VxString(*name));
    });
}

VxString vx_job_config_resolve_path(const VxString& directory, const VxString& value) {
    VxPath path(value);
    // root() applies the directory to the path in place, so value() has to be read after it.
    path.root(directory);
    return path.value();
}
