#ifndef VX_CORE_VXWHOLEFILE_H
#define VX_CORE_VXWHOLEFILE_H

#include "core/VxString.h"

// Replaces a file's contents whole or not at all, as editors and version control tools
// do: the bytes go to a new file in the same directory, created exclusively under a name
// no one can guess, flushed to the disk and renamed over the file's name. A write that
// fails at any point (a full disk, a file size limit) leaves the old file byte for byte,
// a reader sees the old contents or the new ones and never a part, and writers at the
// same time leave one of their versions, whole. Every archive file is written this way.
//
// The kernel decides what the path names and whether the caller may write it: the path
// is opened for writing first, as any writer opens it, and what cannot be opened (a
// write-protected file, another user's, a running program, a link the kernel's
// protections refuse to follow) is left as it is and the write fails.
//
// - A named regular file is replaced in its own directory, and only while its name there
//   still names the file the kernel opened; through a symbolic link, the file the link
//   leads to is replaced and the link stays. The new file takes the old one's owner and
//   group, and its permission bits less the set-id and sticky bits: it is the old file in
//   all but its bytes.
// - Where that cannot be (the directory takes no new file, or the process may not give
//   the new file the old one's owner or group: a user who may write another's file but
//   not its directory, or a group's shared file), the file is written in place through
//   what the kernel opened, truncated first, as any writer with the right to open it
//   would; so is what the open reaches that is no named regular file (a pipe, a
//   terminal, a device, a FIFO, a file reached through an open-file link such as
//   /dev/stdout or /proc/self/fd/N, or one whose name is gone). A path that reaches its
//   file through a symbolic link is written in place too where the kernel cannot say
//   whether an open-file link lies on it (no openat2). Any other failure (no room, no
//   descriptor, no memory) fails the write with the old file as it was.
// - A path that names nothing gets a new file with 0666 less the file-creation mask; a
//   dangling link gets its target made, where the kernel follows it. The directory is
//   only used to name files, so one the caller may add to but not list takes new files.
class VxWholeFile {
public:
    // True when all n bytes at p are in place under path.
    static bool write(const VxString& path, const char* p, long long n);
};

#endif
