// Shell commands through the real /bin/sh and /bin/bash: how a child's end is decoded,
// printed and exported, what the child inherits, and how a path is quoted for the shell.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/VxApi.h"
#include "api/VxShell.h"
#include "tests/support/StreamCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Built from pointer and length, so a zero byte inside the text would be compared too instead of
// ending it.
std::string str(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

// The decoding as the wait status's bits spell it, a continued child (all sixteen bits
// set) apart.
VxShellOutcome byTheBits(int w) {
    // Only an exit sets result below. A signal, a stop or a continue leaves the type's default,
    // which the last check of the next test pins at -1.
    VxShellOutcome out;
    const int low = w & 0x7f;
    // The low seven bits choose the case: 0 is an exit, 0x7f a stop or a continue, anything else
    // the number of the killing signal. 0x0200 gives low 0 and result 2; 0x0009 gives signal 9.
    if (low == 0) {
        out.result = (w >> 8) & 0xff;
        out.toStdout = out.result == 0;
        out.line = out.result == 0 ? "INFO: execution successful." : "ERROR: non-zero child exit status: ";
        if (out.result != 0) out.line += out.result;
    } else if (low != 0x7f) {
        out.line = "ERROR: child terminated by a signal(";
        out.line += low;
        out.line += ")";
        // 0x80 lies outside the low seven bits, so 0x8b still reads as signal 11 and only gains
        // the core suffix.
        if (w & 0x80) out.line += "... core dumped.";
    } else if (w != 0xffff) {
        out.line = "ERROR: process stopped by signal(";
        // No mask is needed, as the test stays below 0x10000: 0x137f gives 19.
        out.line += w >> 8;
        out.line += ")";
    }
    return out;
}

TEST(ShellOutcome, EveryWaitStatusDecodesAsItsBitsSay) {
    int mismatches = 0;
    for (int w = 0; w < 0x10000; ++w) {
        const VxShellOutcome got = vx_shell_outcome(w);
        const VxShellOutcome want = byTheBits(w);
        if (got.result != want.result || str(got.line) != str(want.line) || got.toStdout != want.toStdout) {
            // Every mismatch is counted but only the first four are printed, so a broken decoder
            // doesn't flood the log.
            if (++mismatches < 5) ADD_FAILURE() << "status " << w << ": " << str(got.line);
        }
    }
    EXPECT_EQ(mismatches, 0);
    // A continued child is not a stop.
    EXPECT_EQ(vx_shell_outcome(0xffff).line.length(), 0);
    EXPECT_EQ(vx_shell_outcome(0xffff).result, -1);
}

struct Ran {
    int result;
    std::string out;
    std::string err;
    std::string exported;
};

// Both streams are captured only around the call and read before the block ends. The exported code
// is read straight afterwards, since it lives in this process's environment and the next run may
// replace it.
Ran run(const VxString& shell, unsigned char login, const std::string& command) {
    Ran r;
    {
        StreamCapture out(stdout);
        StreamCapture err(stderr);
        r.result = vxsystem(shell, login, VxString(command.c_str()));
        r.out = out.text();
        r.err = err.text();
    }
    const char* code = getenv("VX_SYSTEM_EXIT_CODE");
    r.exported = code != nullptr ? code : "(unset)";
    return r;
}

TEST(VxSystem, EndsOfTheChildThroughTheRealShell) {
    // With a shell that can't be started, the child reports the error itself and ends with 1, so
    // two error lines are expected. A killed child exports -1, the same number the call returns.
    struct Case {
        const char* shell;
        const char* command;
        int result;
        const char* lastOut;  // the line after "COMMAND: ..." on standard output
        const char* err;
    } cases[] = {
        {"", "exit 0", 0, "INFO: execution successful.\n", ""},
        {"/bin/sh", "exit 2", 2, "", "ERROR: non-zero child exit status: 2\n"},
        {"/bin/sh", "kill -9 $$", -1, "", "ERROR: child terminated by a signal(9)\n"},
        {"/nonexistent/sh", "exit 0", 1, "",
         "ERROR: problem encountered - : No such file or directory\nERROR: non-zero child exit status: 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Ran r = run(VxString(c.shell), 0, c.command);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.exported, std::to_string(c.result));
        const std::string shell = *c.shell ? c.shell : "/bin/sh";
        EXPECT_EQ(r.out, "INFO: Using shell: " + shell + "\nCOMMAND: " + c.command + "\n" + c.lastOut);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(VxSystem, LoginFlagNamesTheShellAsALoginShell) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (unsigned char login : {0, 1}) {
        const std::string file = dir / ("arg0-" + std::to_string(login));
        // $0 is expanded by the child shell and shows the name it was started under. Writing it to
        // a file keeps it apart from the INFO lines on standard output.
        const Ran r = run(VxString("/bin/bash"), login, "printf %s \"$0\" > " + file);
        EXPECT_EQ(r.result, 0);
        FILE* f = fopen(file.c_str(), "r");
        ASSERT_NE(f, nullptr);
        char buf[32] = {0};
        EXPECT_GT(fread(buf, 1, sizeof buf - 1, f), 0u);
        fclose(f);
        EXPECT_EQ(std::string(buf), login ? "-bash" : "bash");
    }
}

// Runs body with standard output a pipe and answers what came through it.
template <typename F>
std::string throughPipe(F body) {
    int fds[2];
    if (pipe(fds) != 0) return "(no pipe)";
    // Text buffered earlier must leave through the old standard output, or it would land in the
    // pipe.
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    // Standard output is now the only write end here; restoring it after body closes that one too,
    // which lets the read loop meet end of file. Nothing is read until body returns, so its output
    // must fit in the pipe's buffer.
    close(fds[1]);
    body();
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    return text;
}

TEST(VxSystem, PendingOutputIsWrittenOnceAndFirst) {
    // Were X still buffered when the child starts, it could come out after the child's line, or
    // twice if a forked copy flushed it as well.
    const std::string text = throughPipe([] {
        std::fputs("X", stdout);  // buffered: a pipe is not a terminal
        vxsystem(VxString("echo child"));
    });
    EXPECT_EQ(text, "XINFO: Using shell: /bin/sh\nCOMMAND: echo child\nchild\nINFO: execution successful.\n");
}

TEST(VxSystem, ChildGetsTheDefaultBrokenPipeSignal) {
    // The network layer ignores broken pipes; the child's pipeline must still end its
    // writer with the signal (128 + 13).
    signal(SIGPIPE, SIG_IGN);
    StreamCapture out(stdout);
    StreamCapture err(stderr);
    // An ignored signal stays ignored across exec, so the call has to restore the default in the
    // child. PIPESTATUS is a bash array, hence the explicit shell.
    EXPECT_EQ(vxsystem(VxString("/bin/bash"), VxString("yes | head -n1 >/dev/null; exit ${PIPESTATUS[0]}")),
              141);
}

// The word the shell makes of a quoted path, through printf.
std::string readBack(const VxString& quoted) {
    // A path split into two words shows up, because printf repeats its format without a separator:
    // /d/a b unquoted would come back as /d/ab.
    const std::string command = "printf %s " + str(quoted);
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return "(popen failed)";
    std::string text;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    pclose(p);
    return text;
}

// A single quote can't stand inside single quotes, so it closes them, adds an escaped quote and
// opens them again. A path with = is quoted too, since a=b/x as a first word would be an
// assignment. The null entry is checked only by reading it back.
TEST(ShellQuote, PlainPathsStayAndOthersReadBackAsThemselves) {
    struct Case {
        const char* path;
        const char* quoted;
    } cases[] = {
        {"/etc/vx/flight/agenda/pre/check-1.sh", "/etc/vx/flight/agenda/pre/check-1.sh"},
        {"/a/b+c,d:e@f%g_h.i", "/a/b+c,d:e@f%g_h.i"},
        {"/d/a b", "'/d/a b'"},
        {"/d/x;touch pwned", "'/d/x;touch pwned'"},
        {"/d/$(touch p2)", "'/d/$(touch p2)'"},
        {"/d/it's", "'/d/it'\\''s'"},
        {"a=b/x", "'a=b/x'"},
        {"/d/`id`*?[x]~!#&|<>\"\\\t\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const VxString quoted = vx_shell_quote(VxString(c.path));
        if (c.quoted != nullptr) {
            EXPECT_EQ(str(quoted), c.quoted);
        }
        EXPECT_EQ(readBack(quoted), c.path);
    }
}

}  // namespace
