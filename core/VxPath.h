#ifndef VX_CORE_VXPATH_H
#define VX_CORE_VXPATH_H

#include "core/VxBase.h"
#include "core/VxString.h"

class VxStringList;
class VxPathMap;

// A path text together with the kind of path it is: Windows drive paths, UNC shares,
// Unix paths and network paths of the form host:path. Offers the manipulations the
// library needs on paths that may come from any platform: telling whether a path is
// absolute, making it absolute against a directory, dropping trailing components,
// splitting into components and translating through a path map.
//
// Paths are plain byte texts: components compare exactly; only translate() ignores case.
class VxPath : public VxBase {
public:
    enum Kind {
        Unknown = 0,  // empty, relative or otherwise unrecognised
        Unc = 1,      // \\host\share
        Dos = 2,      // a drive path, or any other path holding a backslash
        Unix = 3,     // starts with "/"
        Nfs = 4,      // host:path, the ":" before the first "/"
    };

    VxPath() : _kind(Unknown) {}
    explicit VxPath(const VxString& path) : _path(path), _kind(analyse(path)) {}

    int type() override;

    const VxString& value() const { return _path; }
    int pathtype() const { return _kind; }
    VxString pathtypestring() const;

    bool isFullPath() const;
    // Makes a relative path absolute against dir, then re-analyses its kind.
    void root(const VxString& dir);
    // The path without the leading components it shares with prefix, each remaining
    // component preceded by the separator of kind ("/" for unknown, unix and nfs, a
    // backslash for unc and dos, nothing for any other value).
    VxString strip(const VxString& prefix, int kind) const;
    // The path with every key of the map replaced by its value, keys taken in the map's
    // order and matched without regard to case. The object is not changed. A key without
    // a value is passed over; the path comes back unchanged when the text would grow past
    // 1 MiB or the passes together would scan more than 64 MiB.
    VxString translate(VxPathMap& map) const;

    static int analyse(const VxString& path);
    // The path without its last count components, always ending with "/". Only "/"
    // separates components here.
    static VxString chomp(const VxString& path, int count);
    static VxString chomp(const VxString& path) { return chomp(path, 1); }
    // Every backslash turned into "/".
    static VxString normalize(const VxString& path);
    // Appends the non-empty components between "/" and backslash separators.
    static void split(const VxString& path, VxStringList& out);
    // How many leading components of prefix equal those of path at the same positions;
    // 0 when path has fewer components than prefix.
    static int match(const VxString& prefix, const VxString& path);
    // Whether name can stand as one component of a path inside a directory tree: not
    // empty, "." or "..", and holding no "/" or NUL byte. Host and user names that come
    // from peers pass this before they name a file or directory in the shared log tree.
    static bool component(const VxString& name);

private:
    VxString _path;
    int _kind;
};

#endif
