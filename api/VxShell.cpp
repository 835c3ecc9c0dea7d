// Shell commands: a child runs a shell with "-c" and the command, the parent waits for it
// and turns its wait status into a result and a line.
#include "api/VxShell.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "api/VxApi.h"
#include "core/VxFile.h"
#include "core/VxWait.h"
#include "net/VxNetInit.h"

namespace {

const char* const kDefaultShell = "/bin/sh";
const char kExecFailed[] = "ERROR: problem encountered - : ";

// The reasons an exec can fail with, looked up before the fork: the child may only call
// async-signal-safe functions, and strerror is not one.
const int kExecErrors[] = {E2BIG,  EACCES,       EFAULT, EINVAL,  EIO,    EISDIR,  ELIBBAD, ELOOP,  EMFILE,
                           ENFILE, ENAMETOOLONG, ENOENT, ENOEXEC, ENOMEM, ENOTDIR, EPERM,   ETXTBSY};
const int kExecErrorCount = static_cast<int>(sizeof(kExecErrors) / sizeof(kExecErrors[0]));

bool plainPathByte(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return strchr("/._-+,:@%", c) != nullptr && c != 0;
}

void writeAll(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        bytes += w;
        n -= static_cast<size_t>(w);
    }
}

// The child's whole life: only async-signal-safe calls, since the parent may have other
// threads (and the client lock) frozen mid-way in the copy of its memory.
[[noreturn]] void runChild(const char* shell, const char* arg0, const char* command,
                           const std::string* reasons) {
    // The network layer ignores broken pipes, and an ignored signal survives exec: a
    // pipeline like "yes | head -1" would never end its writer.
    struct sigaction dfl;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    execl(shell, arg0, "-c", command, static_cast<char*>(nullptr));
    const int failure = errno;
    const char* reason = "Unknown error";
    size_t reasonLength = strlen(reason);
    for (int i = 0; i < kExecErrorCount; ++i) {
        if (kExecErrors[i] != failure) continue;
        reason = reasons[i].c_str();
        reasonLength = reasons[i].size();
    }
    writeAll(STDERR_FILENO, kExecFailed, sizeof kExecFailed - 1);
    writeAll(STDERR_FILENO, reason, reasonLength);
    writeAll(STDERR_FILENO, "\n", 1);
    _exit(1);
}

void print(const VxShellOutcome& outcome) {
    if (outcome.line.length() == 0) return;
    FILE* stream = outcome.toStdout ? stdout : stderr;
    std::fwrite(outcome.line.value(), 1, static_cast<size_t>(outcome.line.length()), stream);
    std::fputc('\n', stream);
}

}  // namespace

VxShellOutcome vx_shell_outcome(int status) {
    VxShellOutcome out;
    if (WIFEXITED(status)) {
        out.result = WEXITSTATUS(status);
        if (out.result == 0) {
            out.line = "INFO: execution successful.";
            out.toStdout = true;
        } else {
            out.line = "ERROR: non-zero child exit status: ";
            out.line += out.result;
        }
    } else if (WIFSIGNALED(status)) {
        out.line = "ERROR: child terminated by a signal(";
        out.line += static_cast<int>(WTERMSIG(status));
        out.line += ")";
        if (WCOREDUMP(status)) out.line += "... core dumped.";
    } else if (!WIFCONTINUED(status)) {
        // Neither an exit nor a signal leaves a stop (the low seven bits all set).
        out.line = "ERROR: process stopped by signal(";
        out.line += static_cast<int>(WSTOPSIG(status));
        out.line += ")";
    }
    return out;
}

VxString vx_shell_quote(const VxString& path) {
    bool plain = path.length() > 0;
    for (int i = 0; plain && i < path.length(); ++i)
        plain = plainPathByte(static_cast<unsigned char>(path.get(i)));
    if (plain) return path;
    VxString quoted("'");
    for (int i = 0; i < path.length(); ++i) {
        const char c = path.get(i);
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    return quoted;
}

int _vxsystem_unix(VxString shell, unsigned char login, VxString command) {
    if (shell.length() == 0) shell = kDefaultShell;
    // Everything the child needs is made here: after the fork it may not allocate.
    VxString arg0(login ? "-" : "");
    arg0 += VxFile::filename(shell);
    std::string reasons[kExecErrorCount];
    for (int i = 0; i < kExecErrorCount; ++i)
        reasons[i] = strerror(kExecErrors[i]);

    std::printf("INFO: Using shell: %s\n", shell.value());
    std::printf("COMMAND: %s\n", command.value());
    // What is buffered now would otherwise be written by both processes, or by the child
    // in the middle of the command's own output.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);

    const pid_t child = fork();
    if (child < 0) {
        std::fputs("ERROR: unable to create new process... exiting.\n", stderr);
        return -1;
    }
    if (child == 0) runChild(shell.value(), arg0.value(), command.value(), reasons);

    int status = 0;
    pid_t waited;
    {
        const VxWait wait;  // the command may run for hours
        do {
            waited = waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
    }
    if (waited < 0) {
        std::fprintf(stderr, "ERROR: problem with waitpid(%d).\n", static_cast<int>(child));
        return -1;
    }
    const VxShellOutcome outcome = vx_shell_outcome(status);
    print(outcome);
    return outcome.result;
}

int _vxsystem_win32(VxString, unsigned char, VxString) { return -1; }

int vxsystem(VxString shell, unsigned char login, VxString command) {
    VxNetInit::init();
    const int result = _vxsystem_unix(shell, login, command);
    setenv("VX_SYSTEM_EXIT_CODE", VxString(result).value(), 1);
    return result;
}

int vxsystem(VxString shell, VxString command) { return vxsystem(shell, 0, command); }

int vxsystem(VxString command) { return vxsystem(VxString(), 0, command); }
