#ifndef VX_CORE_VXWHOLEFILE_H
#define VX_CORE_VXWHOLEFILE_H

#include "core/VxString.h"

// Replaces a file's contents whole or not at all, as editors and version control tools
// do: the bytes go to a new file in the same directory, created exclusively under a name
// no one can guess, flushed to the disk and renamed over the path. A write that fails
// at any point (a full disk, a file size limit) leaves the old file byte for byte, a
// reader sees the old contents or the new ones and never a part, and writers at the same
// time leave one of their versions, whole. Every archive file is written this way.
//
// - A symbolic link named by the path is kept: the file it points to is replaced (a
//   chain of links is followed as the kernel follows it, a relative link from its own
//   directory; a dangling link gets its target made).
// - The new file takes the old one's permission bits; a new path gets 0666 less the
//   file-creation mask.
// - A path naming something other than a regular file (a device such as /dev/null, a
//   FIFO) cannot be replaced: it is written in place.
class VxWholeFile {
public:
    // True when all n bytes at p are in place under path.
    static bool write(const VxString& path, const char* p, long long n);
};

#endif
