#ifndef VX_API_VXSHELL_H
#define VX_API_VXSHELL_H

#include "api/VxFlightCheckType.h"
#include "core/VxString.h"
#include "core/VxStringList.h"

class VxJob;

// Internal pieces of the shell commands and flight checks, apart from the process work
// so tests and fuzz targets reach them directly.

// What a child's wait status means: the result vxsystem answers and the line it prints
// (on standard output when toStdout, else standard error; empty prints nothing). A
// continued child is neither an exit, a signal nor a stop: -1 and no line.
struct VxShellOutcome {
    int result = -1;
    VxString line;
    bool toStdout = false;
};
VxShellOutcome vx_shell_outcome(int status);

// path as one word of a shell command line: unchanged when it holds only letters, digits
// and "/._-+,:@%", else single-quoted (a quote inside as '\''), so a file name can never
// add commands, expansions or an assignment to the line.
VxString vx_shell_quote(const VxString& path);

// The unlocked forms, for callers already holding the client lock.
VxStringList vx_worker_flight_checks(VxFlightCheckType kind);
int vx_run_flight_checks(const VxJob& job, VxFlightCheckType kind);

#endif
