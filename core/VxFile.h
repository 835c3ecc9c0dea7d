#ifndef VX_CORE_VXFILE_H
#define VX_CORE_VXFILE_H

#include <atomic>
#include <cstddef>
#include <functional>

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTypeCodes.h"

// A file carried inside messages and archives (its base name, the path it was read from
// and its contents), and the static file operations the rest of the library uses.
//
// Paths are handed to the operating system as they are. Failures are reported only by
// results. Sizes and positions are 64-bit; a file's contents can only be taken into a
// string while they fit its 32-bit length.
//
// Record: binary fields name 0, source 2, data 1 (written in that order); XML elements
// "name", "source", "data".
class VxFile : public VxPack {
public:
    VxFile() {}
    explicit VxFile(const VxString& path) { read(path); }
    ~VxFile() override {}

    int type() override;
    VxString typeXML() override;
    // Takes the fields of other (what a list of files copies with).
    void copy(const VxFile& other);

    const VxString& name() const { return _name; }
    const VxString& source() const { return _source; }
    const VxString& data() const { return _data; }

    // Takes the whole file as data, its base name and the path; the object stays as it
    // was when the path is no regular file, cannot be read or does not fit a string.
    void read(const VxString& path);
    // save(path, data).
    int write(const VxString& path);

    // Regular file (a symbolic link counts as what it points to).
    static bool exists(const VxString& path);
    static long long size(const VxString& path);      // 0 when it cannot be examined
    static long long modified(const VxString& path);  // Unix seconds; 0 likewise
    static bool remove(const VxString& path);
    // Creates the file empty when it is no regular file yet, then sets its access and
    // modification times to now. 1, or 0 when any step failed.
    static int touch(const VxString& path);
    // 1 when the file opens for appending (a missing file is created), else 0.
    static int writable(const VxString& path);
    // Writes text at the end of the file, creating it when missing. 1 when every byte
    // was written and the file closed cleanly, else 0.
    static int append(const VxString& path, const VxString& text);
    // Replaces the file's contents with text, in place (a link, a device, the owner and
    // the mode stay as they are). 1 when every byte was written and the file closed
    // cleanly, else 0.
    static int save(const VxString& path, const VxString& text);
    // The whole contents; empty when the path is no regular file, cannot be read or its
    // contents do not fit a string.
    static VxString load(const VxString& path);
    // Appends the whole contents to out; false, with out in an unspecified state, when the
    // path is no regular file, cannot be read or its contents do not fit a string (also
    // when the file grows past that while it is read).
    static bool readWhole(const VxString& path, VxString& out);
    // Appends to out the bytes from pos (from the end when negative) up to the end, or
    // count bytes when count is 0 or more. Returns the position after the last byte
    // read so that a follower of a growing file continues from it, or -1 when the end
    // was reached, the positioning failed or the path is no readable regular file.
    // When out cannot take more bytes the read stops and the position reached is
    // returned.
    static long long loadpos(const VxString& path, long long pos, long long count, VxString& out);
    static long long loadpos(const VxString& path, long long pos, VxString& out) {
        return loadpos(path, pos, -1, out);
    }
    // A descriptor open for reading on path (O_RDONLY|O_NONBLOCK|O_NOCTTY|O_CLOEXEC), or -1 when the
    // path cannot be opened or what was opened is no regular file (judged by fstat on the
    // descriptor, so a pipe or device put in place of a file in a shared tree is never
    // read or waited on). The caller closes it.
    // Without follow, a symbolic link in the last component is refused as well (for files
    // in trees that everyone may write to).
    static int openForReading(const VxString& path, bool follow = true);
    // ---- files of a tree everyone may write to (the job log tree) ----
    // The file path names below root (root, "/", its directories, its name): the
    // directories are entered as VxDir::openBelow enters them and the file is opened
    // without following a symbolic link, so a link planted anywhere below root leads
    // nowhere. For reading, opened as openForReading opens it; for appending, created
    // (mode 0666 less the file-creation mask) when missing, and never waited on as a
    // pipe would be. A descriptor the caller closes, or -1 when any level is missing, a
    // link or of the wrong kind, or what was opened is no regular file (judged by fstat
    // on the descriptor). For appending, a file with more than one name (a hard link,
    // perhaps to another user's file) is refused as a link is, judged on the descriptor
    // before a byte is written, whether it existed already or not.
    static int openBelow(const VxString& root, const VxString& path, bool append);
    // Writes text at the end of that file, creating it when missing. 1 when every byte
    // was written and the file closed cleanly, else 0 with nothing written.
    static int appendBelow(const VxString& root, const VxString& path, const VxString& text);
    // Hands its bytes to feed piece by piece, no further than the size the file had when
    // opened (a file that keeps growing ends there), until feed returns false. That size,
    // or -1 with nothing fed when it cannot be opened so or, when most is 0 or more, that
    // size is larger than most.
    static long long streamBelow(const VxString& root, const VxString& path,
                                 const std::function<bool(const char*, size_t)>& feed, long long most = -1);
    // loadpos() on a descriptor open for reading, which stays open.
    static long long loadposFrom(int fd, long long pos, long long count, VxString& out);
    // Hands the bytes of a descriptor open for reading (which stays open) to feed piece
    // by piece from its position, no further than the size fstat reported when called,
    // until feed returns false. That size.
    static long long streamFrom(int fd, const std::function<bool(const char*, size_t)>& feed);

    // Writes n bytes to the descriptor, going on after interruptions; false when a write
    // failed or wrote nothing.
    static bool writeAll(int fd, const char* p, long long n);
    static VxString filename(const VxString& path);  // after the last "/"
    static VxString dirbase(const VxString& path);   // before the last "/"
    // "vexo<pid>u<n>.tmp" with a per-process counter n; not checked against the disk.
    static VxString uniquefile();
    static bool chown(const VxString& path, unsigned int uid, unsigned int gid);
    static bool chmod(const VxString& path, unsigned short mode);
    static int hidden(const VxString&) { return 0; }
    static int clearhidden(const VxString&) { return 0; }

    // The counter of uniquefile(): each call takes one number whole, whatever the thread.
    static std::atomic<int> _file_unique;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _name;
    VxString _source;
    VxString _data;
};

// Files carried in messages.
VX_CONTAINER(VxFileList, VxList, VxFile){};

#endif
