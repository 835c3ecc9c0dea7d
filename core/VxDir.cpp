#include "core/VxDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/VxFile.h"
#include "core/VxPath.h"
#include "core/VxTypeCodes.h"

namespace {

bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Opens the directory named relative to at without following a final symbolic link.
DIR* openDirAt(int at, const char* name) {
    int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* d = ::fdopendir(fd);
    if (d == nullptr) ::close(fd);
    return d;
}

// Removes name below the open directory at: a directory with everything in it, anything
// else (links included) by unlinking the name itself. The walk keeps open handles on
// the directories it is in and works relative to them, so renaming a parent or swapping
// a directory for a link while it runs cannot lead it outside the tree. It loops over
// an explicit stack rather than recursing; a tree deeper than the process may hold open
// directories is left partly in place.
void removeAt(int at, const char* name) {
    struct stat st;
    if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlinkat(at, name, 0);
        return;
    }
    struct Frame {
        DIR* dir;
        std::string name;  // its name in the directory below it on the stack
    };
    std::vector<Frame> stack;
    DIR* top = openDirAt(at, name);
    if (top != nullptr) stack.push_back({top, name});
    while (!stack.empty()) {
        DIR* d = stack.back().dir;
        int fd = ::dirfd(d);
        struct dirent* e = ::readdir(d);
        if (e == nullptr) {
            std::string done = stack.back().name;
            ::closedir(d);
            stack.pop_back();
            ::unlinkat(stack.empty() ? at : ::dirfd(stack.back().dir), done.c_str(), AT_REMOVEDIR);
            continue;
        }
        if (isDotEntry(e->d_name)) continue;
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            DIR* child = openDirAt(fd, e->d_name);
            if (child != nullptr) stack.push_back({child, e->d_name});
        } else {
            ::unlinkat(fd, e->d_name, 0);
        }
    }
    if (top == nullptr) ::unlinkat(at, name, AT_REMOVEDIR);  // unreadable but maybe empty
}

// The path without a trailing "/" or "/.", so that O_NOFOLLOW judges the directory's own
// name: the system resolves a symbolic link named as "link/" or "link/." whatever the
// flag says.
std::string ownName(const char* path) {
    std::string p(path);
    for (;;) {
        size_t n = p.size();
        if (n > 1 && p[n - 1] == '/')
            p.pop_back();
        else if (n > 2 && p[n - 1] == '.' && p[n - 2] == '/')
            p.pop_back();
        else
            return p;
    }
}

// Opens the directory itself, refusing a symbolic link in its place.
int openOwnDirectory(const char* path) {
    return ::open(ownName(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Creates the directory and opens its permission bits to 0777 whatever the process's
// file-creation mask; the bits are changed only on a real directory, never through a
// link. True when the directory was created here.
bool makeDirectory(const char* path) {
    bool created = ::mkdir(path, 0777) == 0;
    int fd = openOwnDirectory(path);
    if (fd >= 0) {
        ::fchmod(fd, 0777);
        ::close(fd);
    }
    return created;
}

}  // namespace

VxDir::VxDir(const VxString& path) : _dir(path) { _load(); }

VxDir::~VxDir() {}

int VxDir::type() { return vxtype::VxDir; }

void VxDir::_load() {
    _entries.clear();
    DIR* d = ::opendir(_dir.value());
    if (d == nullptr) return;
    while (struct dirent* e = ::readdir(d))
        _entries.pushOwned(new VxString(e->d_name));
    ::closedir(d);
}

bool VxDir::make(int) { return makeDirectory(_dir.value()); }

int VxDir::remove() {
    int top = openOwnDirectory(_dir.value());
    if (top >= 0) {
        // The names listed when the object was built; entries made since are not seen.
        for (int i = 0; i < _entries.length(); ++i) {
            const VxString* name = _entries.get(i);
            if (name == nullptr || isDotEntry(name->value())) continue;
            removeAt(top, name->value());
        }
        ::close(top);
    }
    ::rmdir(_dir.value());  // refuses a symbolic link
    return 1;
}

bool VxDir::isdir(const VxString& path) {
    struct stat st;
    return ::stat(path.value(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool VxDir::isfile(const VxString& path) { return VxFile::exists(path); }

bool VxDir::islink(const VxString& path) {
    struct stat st;
    return ::lstat(path.value(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool VxDir::fullaccess(const VxString& path) {
    struct stat st;
    return ::stat(path.value(), &st) == 0 && (st.st_mode & 0777) == 0777;
}

uint64_t VxDir::size(const VxString& path) {
    uint64_t total = 0;
    // Directories still to list; a loop, not recursion, so a deep tree costs no stack.
    std::vector<std::string> pending{std::string(path.value(), size_t(path.length()))};
    while (!pending.empty()) {
        std::string dir = std::move(pending.back());
        pending.pop_back();
        DIR* d = ::opendir(dir.c_str());
        if (d == nullptr) continue;
        int fd = ::dirfd(d);
        while (struct dirent* e = ::readdir(d)) {
            if (isDotEntry(e->d_name)) continue;
            struct stat st;
            if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISLNK(st.st_mode)) continue;
            total += static_cast<uint64_t>(st.st_size);
            if (S_ISDIR(st.st_mode)) pending.push_back(dir + "/" + e->d_name);
        }
        ::closedir(d);
    }
    return total;
}

int VxDir::make(const VxString& path, int) {
    VxStringList parts;
    VxPath::split(path, parts);
    if (parts.length() == 0) return 0;
    VxString sofar;
    if (path.get(0) == '/') sofar += '/';
    for (int i = 0; i < parts.length(); ++i) {
        if (i > 0) sofar += '/';
        sofar += *parts.get(i);
        if (!isdir(sofar)) makeDirectory(sofar.value());
    }
    return 1;
}

int VxDir::openBelow(const VxString& root, const VxString& path, bool make) {
    const int n = root.length();
    if (path.length() < n || memcmp(path.value(), root.value(), size_t(n)) != 0) return -1;
    const char* at = path.value() + n;
    const char* end = path.value() + path.length();
    if (at < end && *at != '/') return -1;  // "root2/x" does not lie below "root"
    // An empty root names the file system's root, as "" + "/job" does.
    int fd = ::open(n > 0 ? root.value() : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0 && at < end) {
        if (*at == '/') {
            ++at;
            continue;
        }
        const char* slash = static_cast<const char*>(memchr(at, '/', size_t(end - at)));
        if (slash == nullptr) slash = end;
        const VxString name(at, int(slash - at));
        at = slash;
        int next = -1;
        if (VxPath::component(name)) {
            if (make) ::mkdirat(fd, name.value(), 0777);
            next = ::openat(fd, name.value(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next >= 0 && make) ::fchmod(next, 0777);
        }
        ::close(fd);
        fd = next;
    }
    return fd;
}
