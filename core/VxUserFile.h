#ifndef VX_CORE_VXUSERFILE_H
#define VX_CORE_VXUSERFILE_H

#include "core/VxString.h"

// Small files of one user kept in a directory everyone may write to (the clock offset,
// the cached supervisor address). Their names are predictable, so anyone could plant a
// link, a pipe or a file of their own there first: what lies under such a name is
// believed only when it is a regular file of the real user or of root, reached without
// following a link, and the file is replaced by renaming a fresh file onto the name,
// never written through it.
class VxUserFile {
public:
    // Up to most bytes from the start of the file into text, and its modification time
    // (Unix seconds, from the open file itself) into modified when that is not null.
    // False, with text empty, when nothing trustworthy lies at path.
    static bool read(const VxString& path, int most, VxString& text, long long* modified = nullptr);
    // Replaces whatever lies at path by a file holding exactly text, made beside it and
    // renamed onto the name. False when any step failed; what lay there is then kept.
    static bool replace(const VxString& path, const VxString& text);
};

#endif
