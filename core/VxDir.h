#ifndef VX_CORE_VXDIR_H
#define VX_CORE_VXDIR_H

#include <cstdint>

#include "core/VxBase.h"
#include "core/VxString.h"
#include "core/VxStringList.h"

// A directory listing taken once, when the object is built ("." and ".." included, in
// the order the system returns them), with static tests on paths, a recursive size, a
// recursive remove and directory creation.
class VxDir : public VxBase {
public:
    explicit VxDir(const VxString& path);
    ~VxDir() override;

    int type() override;

    int length() const { return _entries.length(); }
    const VxString* get(int i) const { return _entries.get(i); }  // null outside the list
    const VxString& dir() const { return _dir; }

    // Creates the directory with every permission bit set whatever the file-creation
    // mask (the argument is not used). True when this call created it.
    bool make(int mode);
    // Removes the listed entries recursively, then the directory itself. Symbolic links
    // are deleted, never followed, and a directory swapped for a link during the walk is
    // not entered, so nothing outside the tree is touched. Single failures are passed
    // over. Returns 1.
    int remove();
    void chdir(const VxString&) {}

    static bool isdir(const VxString& path);       // follows a link
    static bool isfile(const VxString& path);      // regular file, follows a link
    static bool islink(const VxString& path);      // the path itself
    static bool fullaccess(const VxString& path);  // all of 0777 set
    // Bytes the file system reports for everything below path, symbolic links left out
    // and not followed; the directory's own entry is not counted.
    static uint64_t size(const VxString& path);
    // Creates every missing directory along path, like "mkdir -p", each with every
    // permission bit set. 0 for a path without components, else 1.
    static int make(const VxString& path, int mode);
    // The directory path names below root (root, "/", then its levels), opened for
    // reading with every level below root entered from the one above without following
    // a symbolic link: in a tree everyone may write to, a planted link would otherwise
    // lead a reader or writer anywhere. root itself may be a link (the administrator's
    // choice). With make, each missing level is created on the way and every level's
    // permission bits are opened to 0777, as make(int) does. A descriptor the caller
    // closes, or -1 when path does not lie below root, a level is no single component, a
    // link or no directory, or a step failed (levels made before it stay).
    static int openBelow(const VxString& root, const VxString& path, bool make);

private:
    void _load();

    VxString _dir;
    VxStringList _entries;
};

#endif
