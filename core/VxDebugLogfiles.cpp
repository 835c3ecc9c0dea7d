// The weekly-file listing of the process log. It lives apart from the log itself
// because it needs the file tests and the string list, which the log does not.

#include "core/VxDebug.h"
#include "core/VxFile.h"
#include "core/VxStringList.h"

void vx_debug_logfiles(const VxString& base, VxStringList& list) {
    // Weekly files end in the day of the year divided by 7: 0 to 52.
    for (int week = 0; week <= 52; ++week) {
        VxString path(base);
        path += ".";
        path += week;
        if (!VxFile::exists(path)) continue;
        VxString* copy = new VxString(path);
        if (!list.push(copy)) delete copy;
    }
}
