/*
 * Exercises VxEnv, which keeps variables as two parallel lists of names and values beside a umask,
 * a working directory and drive mounts. The tests follow these parts through the ways in and out:
 * a login run through su, the running process, the text form of convert() and revert(), and the
 * packed and XML records. Small helpers turn the lists into ordered pairs, so that order and
 * duplicates are compared as well. The closing tests time large sets, to hold the lookup of names
 * to linear cost.
 */
#include "config/VxEnv.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/VxEnvTesting.h"
#include "core/VxKeyedHashTesting.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "tests/support/CpuTime.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/SecretWatch.h"
#include "tests/support/TempDir.h"

// The umask can only be read by setting it: these tests run on one thread.

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

// The length goes along with the bytes, so that table rows holding a NUL reach the code whole; a C
// string would stop there.
VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

Vars vars(VxEnv& e) {
    Vars out;
    for (int i = 0; i < e.keys().length(); ++i) {
        const VxString* v = e.values().get(i);
        out.emplace_back(str(*e.keys().get(i)), v != nullptr ? str(*v) : "<none>");
    }
    return out;
}

std::vector<std::string> drives(const VxEnv& e) {
    VxStringList list;
    e.mounts(list);
    std::vector<std::string> out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(str(*list.get(i)));
    return out;
}

// The marker separates what login scripts print from the environment that env prints after it. The
// last echo writes no line feed, so the output of umask completes the line, for example as
// umask=0027. The leading backslashes make the shell run the command itself and not an alias of
// the same name.
const char kLogin[] = "\\echo __WIPE__ && \\echo __VXSTART__ && \\env && \\echo -n umask= && umask";

// ---- the su command line

TEST(VxEnvSuCommand, SafeInputGivesTheCommandByteForByte) {
    struct Case {
        const char* user;
        const char* shell;
        std::string expected;
    } cases[] = {
        {"alice", "", std::string("su - alice -c \"") + kLogin + "\""},
        {"alice", "/bin/bash", std::string("su -s /bin/bash - alice -c \"") + kLogin + "\""},
        {"CORP\\bob", "", std::string("su - CORP\\\\bob -c \"") + kLogin + "\""},
        {"svc+render@corp.example", "/usr/local/bin/zsh-5.9",
         std::string("su -s /usr/local/bin/zsh-5.9 - svc+render@corp.example -c \"") + kLogin + "\""},
        {"a_b-c.d\\", "/bin/sh", std::string("su -s /bin/sh - a_b-c.d\\\\ -c \"") + kLogin + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        VxString command;
        ASSERT_TRUE(_vx_env_su_command(VxString(c.user), VxString(c.shell), command));
        EXPECT_EQ(str(command), c.expected);
    }
}

TEST(VxEnvSuCommand, RefusesWhatTheShellOrSuWouldReadAsSomethingElse) {
    // User and shell stand unquoted in the command, so each of these texts would change how the
    // line is split or what su takes for an option. The backslash is accepted in a user name,
    // where domain accounts need it, but refused in a shell path.
    struct Case {
        const char* why;
        std::string user;
        std::string shell;
    } cases[] = {
        {"empty user", "", ""},
        {"user read as an option", "-c", ""},
        {"user read as the login flag", "-", ""},
        {"shell read as an option", "alice", "-c"},
        {"command separator", "a;id", ""},
        {"pipe", "a|id", ""},
        {"expansion", "a$HOME", ""},
        {"machine account", "host$", ""},
        {"command substitution", "a`id`", ""},
        {"double quote", "a\"b", ""},
        {"single quote", "a'b", ""},
        {"blank", "a b", ""},
        {"tab", "a\tb", ""},
        {"line feed", "a\nid", ""},
        {"redirection", "a>f", ""},
        {"glob", "a*", ""},
        {"non-ASCII letter", "j\xc3\xb6rg", ""},
        {"NUL byte", std::string("a\0b", 3), ""},
        {"shell with separator", "alice", "/bin/sh;id"},
        {"shell with blank", "alice", "/bin/sh -x"},
        {"shell with trailing backslash", "alice", "/bin/sh\\"},
        {"shell with expansion", "alice", "$SHELL"},
        {"shell with line feed", "alice", "/bin/sh\nid"},
        {"shell with quote", "alice", "/bin/sh\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The preset text shows that a refusal writes nothing to the output, not even the start of
        // a command.
        VxString command("untouched");
        EXPECT_FALSE(_vx_env_su_command(vx(c.user), vx(c.shell), command));
        EXPECT_EQ(str(command), "untouched");
    }
}

// ---- login capture through a fake su found first on PATH

class FakeSu {
public:
    // The fake su records the arguments it got, one per line, and prints output; extra is
    // one more line of its script.
    explicit FakeSu(const std::string& output, const std::string& extra = "") {
        dir_.write("output", output);
        // The script finds its own directory from $0, so it reads the prepared output there and
        // leaves the argument record beside it for args() to pick up.
        std::string script = dir_.write("su",
                                        "#!/bin/sh\n"
                                        "d=$(dirname \"$0\")\n"
                                        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/args\"\n"
                                        "cat \"$d/output\"\n" +
                                            extra + "\n");
        // Without the execute bit the search along PATH would pass this file over and could reach
        // the real su.
        chmod(script.c_str(), 0755);
        const char* path = getenv("PATH");
        // The former PATH stays behind the new directory because the script itself needs dirname
        // and cat.
        env_.set("PATH", dir_.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    }
    // What su was started with, or "<missing>" when it never ran.
    std::string args() const { return TempDir::read(dir_ / "args"); }

private:
    // Members are destroyed in reverse order, so the guard over PATH ends before the directory
    // that PATH names. Swapping the two would reverse that.
    TempDir dir_;
    EnvGuard env_;
};

TEST(VxEnvLogin, TakesWhatFollowsTheMarkerAndAppends) {
    // The second and third lines look like the marker but carry a blank after or before it, so the
    // environment starts only after the fifth. The shell function keeps its line feeds up to the
    // closing brace, and PS1 is split at its first =, which leaves the value a=b.
    FakeSu su(
        "Last login: today\n"
        "__VXSTART__ \n"
        " __VXSTART__\n"
        "__WIPE__\n"
        "__VXSTART__\n"
        "HOME=/home/alice\n"
        "BASH_FUNC_f%%=() {  echo one;\n"
        " echo two\n"
        "}\n"
        "PS1=a=b\n"
        "umask=0027");
    // A login adds to what the environment holds, so KEPT stays in front of the new variables. The
    // mask is replaced, 5 becoming 027 from the captured umask line, while the directory and the
    // mount, which the output does not carry, stay as set.
    VxEnv e;
    e.set(VxString("KEPT"), VxString("1"));
    e.set_mask(5);
    e.set_cwd(VxString("/work"));
    e.mount(VxString("X"), VxString("//srv/x"));
    e.setToEnv(VxString("CORP\\alice"), VxString("/bin/sh"));

    EXPECT_EQ(su.args(), std::string("-s\n/bin/sh\n-\nCORP\\alice\n-c\n") + kLogin + "\n")
        << "su gets the user with one backslash, the login command as one word";
    const Vars expected = {{"KEPT", "1"},
                           {"HOME", "/home/alice"},
                           {"BASH_FUNC_f%%", "() {  echo one;\n echo two\n}"},
                           {"PS1", "a=b"}};
    EXPECT_EQ(vars(e), expected);
    EXPECT_EQ(e.mask(), 027);
    EXPECT_EQ(str(e.cwd()), "/work");
    EXPECT_EQ(str(e.mount(VxString("X"))), "//srv/x");
}

TEST(VxEnvLogin, FailedOrRefusedLoginChangesNothing) {
    // The first row does print HOME and umask=0077, but no marker comes before them, so neither
    // may be taken and the mask must still be 022 afterwards.
    struct Case {
        const char* why;
        const char* output;
        const char* user;
        bool suRuns;
    } cases[] = {
        {"no marker", "su: user alice does not exist\nHOME=/x\numask=0077", "alice", true},
        {"no output", "", "alice", true},
        {"marker with nothing after it", "__VXSTART__", "alice", true},
        {"refused user: su never runs", "__VXSTART__\nHOME=/x\numask=0077", "alice;touch /tmp/x", false},
        {"refused option user", "__VXSTART__\nHOME=/x\numask=0077", "-c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FakeSu su(c.output, "exit 1");
        VxEnv e;
        e.set(VxString("KEPT"), VxString("1"));
        e.set_mask(022);
        e.setToEnv(VxString(c.user), VxString());
        // The argument record tells the two kinds of failure apart: a refused user leaves none
        // because su is not started, while a failed login has left one.
        EXPECT_EQ(su.args() != "<missing>", c.suRuns);
        EXPECT_EQ(vars(e), (Vars{{"KEPT", "1"}}));
        EXPECT_EQ(e.mask(), 022);
    }
}

TEST(VxEnvLogin, EndlessOutputIsReadToItsEndAndCut) {
    // 20 MB after the environment, without a line feed: one more name, cut where the
    // capture stops keeping output.
    const std::string head = "__VXSTART__\nA=1\n";
    FakeSu su(head, "head -c 20000000 /dev/zero | tr '\\000' x");
    VxEnv e;
    e.setToEnv(VxString("alice"), VxString());
    ASSERT_EQ(e.keys().length(), 2);
    EXPECT_EQ(str(e.value(VxString("A"))), "1");
    // The cap covers the marker line and A=1 as well. Of 16,777,216 bytes kept, the head takes 16,
    // so the cut name is 16,777,200 bytes long.
    EXPECT_EQ(e.keys().get(1)->length(), static_cast<int>((16 << 20) - head.size()));
}

TEST(VxEnvLogin, ReaderStopsChunksAtNulAndKeepsAtMostTheCap) {
    // The input is three chunks of 1024 bytes. The first counts only up to its NUL, 10 bytes, the
    // second in full, and the third fills what is left of the cap: 1500 - 10 - 1024 = 466.
    std::string data(1024, 'a');
    data[10] = '\0';
    data += std::string(1024, 'b') + std::string(1024, 'c');
    FILE* in = fmemopen(&data[0], data.size(), "r");
    ASSERT_NE(in, nullptr);
    VxString out;
    _vx_env_read_all(in, 1500, out);
    EXPECT_EQ(str(out), std::string(10, 'a') + std::string(1024, 'b') + std::string(466, 'c'));
    // Reading on after the cap matters when the input is a pipe: a program still writing would
    // otherwise block on the full pipe or be ended by its closing.
    EXPECT_NE(std::feof(in), 0) << "read to the end";
    std::fclose(in);
}

// ---- capture of the running process

// Runs in a child started with a fixed environment, so the capture can be held against
// the environment the kernel handed over.
const char kChildMark[] = "VX_ENV_TEST_CHILD";

TEST(VxEnvProcess, CapturesTheEnvironmentAsStarted) {
    // The test starts its own binary again with only this test selected. The mark in the
    // environment sends the child into this branch, and the return at its end keeps the child from
    // starting another one.
    if (getenv(kChildMark) != nullptr) {
        std::string raw = TempDir::read("/proc/self/environ");
        Vars expected;
        for (size_t start = 0; start < raw.size();) {
            size_t end = raw.find('\0', start);
            // Entries are separated by NUL bytes; a last entry without one still ends where the
            // data ends.
            if (end == std::string::npos) end = raw.size();
            const std::string entry = raw.substr(start, end - start);
            const size_t eq = entry.find('=');
            if (eq == std::string::npos)
                expected.emplace_back(entry, "");
            else
                expected.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
            start = end + 1;
        }
        VxEnv e;
        // Unlike a login, a capture of the process replaces the variables already held: DROPPED is
        // not in the expected list.
        e.set(VxString("DROPPED"), VxString("1"));
        e.setToEnv();
        EXPECT_EQ(vars(e), expected);
        EXPECT_TRUE(e.exists(VxString("NOEQUALS")));
        EXPECT_EQ(str(e.value(VxString("EQ"))), "a=b=c");
        // Both DUP entries are kept in their order in the lists, and a lookup by name gives the
        // first of them.
        EXPECT_EQ(str(e.value(VxString("DUP"))), "1");
        EXPECT_EQ(str(VxEnv::valueEnv(VxString("EQ"))), "a=b=c");
        EXPECT_EQ(str(VxEnv::valueEnv(VxString("DUP"))), "1");
        EXPECT_EQ(str(VxEnv::valueEnv(VxString("NOEQUALS"))), "");
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_EQ(str(e.cwd()), cwd);
        return;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::string self = "/proc/self/exe";
    char* argv[] = {&self[0], &filter[0], nullptr};
    std::string e1 = std::string(kChildMark) + "=1", e2 = "NOEQUALS", e3 = "EMPTY=", e4 = "EQ=a=b=c",
                e5 = "DUP=1", e6 = "DUP=2";
    // The block is the child's whole environment, nothing is inherited. It is built by hand
    // because setenv could not produce an entry without = or the same name twice.
    char* envp[] = {&e1[0], &e2[0], &e3[0], &e4[0], &e5[0], &e6[0], nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A failed expectation in the child makes its test run exit with a status other than 0, which
    // is how the result gets back to this process.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed";
}

TEST(VxEnvProcess, ReadsTheMaskWithoutChangingIt) {
    // umask() returns the mask it replaces. The second call therefore reports what setToEnv() left
    // behind and at the same time gives the process its own mask back.
    const mode_t old = umask(027);
    VxEnv e;
    e.set_mask(5);
    e.mount(VxString("X"), VxString("//srv/x"));
    e.setToEnv();
    const mode_t after = umask(old);
    EXPECT_EQ(e.mask(), 027);
    EXPECT_EQ(after, static_cast<mode_t>(027));
    EXPECT_EQ(e.mountcount(), 1) << "mounts stay";
}

TEST(VxEnvProcess, SetEnvPutsAnEntryValueEnvFinds) {
    EnvGuard guard;
    guard.unset("VX_ENV_TEST_SET");
    EXPECT_EQ(str(VxEnv::valueEnv(VxString("VX_ENV_TEST_SET"))), "");
    // The value holds an = of its own, so the entry reads VX_ENV_TEST_SET=x=1 and must be split at
    // the first one.
    VxEnv::setEnv(VxString("VX_ENV_TEST_SET"), VxString("x=1"));
    EXPECT_EQ(str(VxEnv::valueEnv(VxString("VX_ENV_TEST_SET"))), "x=1");
    EXPECT_STREQ(getenv("VX_ENV_TEST_SET"), "x=1");
    EXPECT_EQ(str(VxEnv::valueEnv(VxString("VX_ENV_TEST"))), "") << "a prefix of a name is no name";
}

// ---- variables

TEST(VxEnvVariables, FirstNameWinsCopyAndModify) {
    VxEnv e;
    // revert() adds each line without looking for an earlier variable of that name, which is how
    // the second A gets in. set() then changes the first A, leaves A=2 alone, and appends B
    // because no such name exists.
    e.revert(VxString("A=1\nA=2"));
    e.set(VxString("A"), VxString("3"));
    e.set(VxString("B"), VxString("4"));
    EXPECT_EQ(vars(e), (Vars{{"A", "3"}, {"A", "2"}, {"B", "4"}}));
    EXPECT_EQ(str(e.value(VxString("C"))), "");
    EXPECT_FALSE(e.exists(VxString("C")));
    e.set_mask(18);
    e.set_cwd(VxString("/tmp"));
    e.mount(VxString("X"), VxString("s"));

    VxEnv other;
    other.set(VxString("Z"), VxString("9"));
    other.set_mask(7);
    VxEnv modified(e);
    // modify() takes over the other environment's variables as a whole: A and B go and Z comes.
    // The mask stays 18 although the other one holds 7, and the directory and the mount stay too.
    modified.modify(other);
    EXPECT_EQ(vars(modified), (Vars{{"Z", "9"}}));
    EXPECT_EQ(modified.mask(), 18);
    EXPECT_EQ(str(modified.cwd()), "/tmp");
    EXPECT_EQ(modified.mountcount(), 1);

    VxEnv copied;
    copied = e;
    // The source is changed after the assignment, so the copy can still show 3 only if it has
    // values of its own.
    e.set(VxString("A"), VxString("changed"));
    EXPECT_EQ(vars(copied), (Vars{{"A", "3"}, {"A", "2"}, {"B", "4"}}));
    EXPECT_EQ(copied.mask(), 18);
    EXPECT_EQ(str(copied.mount(VxString("X"))), "s");
    // clear() empties the variables and leaves mask and mounts standing.
    copied.clear();
    EXPECT_EQ(copied.keys().length(), 0);
    EXPECT_EQ(copied.mask(), 18);
    EXPECT_EQ(copied.mountcount(), 1);
}

// ---- mounts

TEST(VxEnvMounts, SplitSources) {
    // The first @ ends the login part, and the first : inside that part ends the user.
    // bob:se@cret@//srv/share therefore gives bob, se and cret@//srv/share: a password can hold a
    // colon, but not an @.
    struct Case {
        const char* source;
        const char* user;
        const char* password;
        const char* share;
    } cases[] = {
        {"bob:secret@//srv/share", "bob", "secret", "//srv/share"},
        {"bob@//srv/share", "bob", "", "//srv/share"},
        {"//srv/share", "", "", "//srv/share"},
        {"bob:se@cret@//srv/share", "bob", "se", "cret@//srv/share"},
        {"bob:a:b@s", "bob", "a:b", "s"},
        {"@s", "", "", "s"},
        {":p@s", "", "p", "s"},
        {"bob:p@", "bob", "p", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        VxEnv e;
        e.mount(VxString("X"), VxString(c.source));
        VxString user, password, share;
        ASSERT_TRUE(e.mount(VxString("X"), user, password, share));
        EXPECT_EQ(str(user), c.user);
        EXPECT_EQ(str(password), c.password);
        EXPECT_EQ(str(share), c.share);
    }
    VxString user, password, share;
    // An environment without the drive answers false, which a caller can tell from a mount whose
    // parts are all empty.
    EXPECT_FALSE(VxEnv().mount(VxString("X"), user, password, share));

    // The parts are appended to what the strings hold, except a bare share, which replaces.
    VxString u("u-"), p("p-"), s("s-");
    VxEnv::_mountsplit(VxString("a:b@c"), u, p, s);
    EXPECT_EQ(str(u) + "|" + str(p) + "|" + str(s), "u-a|p-b|s-c");
    VxEnv::_mountsplit(VxString("//bare"), u, p, s);
    EXPECT_EQ(str(u) + "|" + str(p) + "|" + str(s), "u-a|p-b|//bare");
}

TEST(VxEnvMounts, MountLines) {
    // The drive runs to the first | and the source to the next | or the end of the line, so X|a|b
    // mounts a. An empty line inside the text gives a mount with an empty name, while a line feed
    // that closes the text gives none. A repeated drive replaces the earlier source.
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> mounts;
    } cases[] = {
        {"", {}},
        {"X|//srv/x", {{"X", "//srv/x"}}},
        {"X|//srv/x\n", {{"X", "//srv/x"}}},
        {"X|a|b\nY\n\nZ|", {{"X", "a"}, {"Y", ""}, {"", ""}, {"Z", ""}}},
        {"X|a\nX|b", {{"X", "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VxEnv e;
        e.mountmap(vx(c.text));
        ASSERT_EQ(e.mountcount(), static_cast<int>(c.mounts.size()));
        for (const auto& m : c.mounts)
            EXPECT_EQ(str(e.mount(vx(m.first))), m.second) << m.first;
    }
    VxEnv e;
    e.mountmap(VxString("B|1\nA|2"));
    // Two drives are expected, but in no stated order, so code that needs an order should not take
    // one from here.
    EXPECT_EQ(drives(e).size(), 2u);
    e.mountclear();
    EXPECT_EQ(e.mountcount(), 0);
}

// A mount's password stays out of every buffer an environment gives back, however the
// source came in, was copied, split or written out, and the environment destroyed.
TEST(VxEnvMounts, PasswordsAreWipedFromEveryBufferGivenBack) {
    const std::string secret = "mount-pw-5e1d-never-left-behind";
    const std::string source = "bob:" + secret + "@//srv/share";
    VxEnv filled;
    filled.set(VxString("HOME"), VxString("/home/bob"));
    filled.mount(VxString("Z"), vx(source));
    // The packed and XML forms are made before a watch starts and live until the test ends, so
    // their own buffers are not released while a row is being measured.
    const std::string bytes = packedBytes(filled);
    const std::string xml = xmlText(filled);
    const std::string mapLine = "Y|dummy\nZ|" + source;
    const std::string textForm = "umask=22\ncwd=/tmp\ndrivemap=Z|" + source + "\nHOME=/home/bob";
    VxString given = vx(source);
    given.secure(1);  // the caller's own text is the caller's to keep secure
    struct Row {
        const char* what;
        std::function<void(VxEnv&)> fill;
    };
    const Row rows[] = {
        {"set", [&](VxEnv& e) { e.mount(VxString("Z"), given); }},
        {"set twice, the first replaced",
         [&](VxEnv& e) {
             e.mount(VxString("Z"), given);
             e.mount(VxString("Z"), given);
         }},
        {"read from mount lines",
         [&](VxEnv& e) { e.mountmap(mapLine.data(), static_cast<int>(mapLine.size())); }},
        {"read from the text form",
         [&](VxEnv& e) { e.revert(textForm.data(), static_cast<int>(textForm.size())); }},
        {"decoded", [&](VxEnv& e) { ASSERT_EQ(readPacked(e, bytes), 0); }},
        {"decoded from XML", [&](VxEnv& e) { ASSERT_EQ(readXML(e, xml), 0); }},
        {"copied", [&](VxEnv& e) { e = VxEnv(filled); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SecretWatch watch(secret);
        {
            VxEnv e;
            r.fill(e);
            VxString user, password, share;
            ASSERT_TRUE(e.mount(VxString("Z"), user, password, share));
            EXPECT_EQ(str(password), secret);
            EXPECT_EQ(str(share), "//srv/share");
            EXPECT_NE(str(e.convert()).find(secret), std::string::npos);
            e.pack();
            e.packXML();
        }
        // A count above zero shows that the watch saw buffers being released at all; without that,
        // finding none that hold the password would prove nothing.
        EXPECT_GT(watch.released(), 0);
        EXPECT_EQ(watch.holding(), 0);
    }
}

// ---- text form

TEST(VxEnvText, ConvertAndRevert) {
    VxEnv e;
    e.set_mask(18);
    e.set_cwd(VxString("/tmp"));
    e.mount(VxString("X"), VxString("bob:pw@//srv/share"));
    e.set(VxString("PATH"), VxString("/bin:/usr/bin"));
    // The mask comes first, in octal without a leading zero (18 is written as 22), then the
    // directory, the drives, and last the variables. The source of a drive is written in full,
    // password included.
    const std::string text = "umask=22\ncwd=/tmp\ndrivemap=X|bob:pw@//srv/share\nPATH=/bin:/usr/bin";
    EXPECT_EQ(str(e.convert()), text);

    VxEnv back;
    back.revert(vx(text));
    EXPECT_EQ(back.mask(), 18);
    EXPECT_EQ(str(back.cwd()), "/tmp");
    EXPECT_EQ(str(back.mount(VxString("X"))), "bob:pw@//srv/share");
    EXPECT_EQ(vars(back), (Vars{{"PATH", "/bin:/usr/bin"}}));
    EXPECT_EQ(str(back.convert()), text);
}

// Stands for an unchanged mask in the table below, so no row may use this number as a mask it
// really expects.
const int kKeep = 12345;

TEST(VxEnvText, RevertCases) {
    // A name runs to the next =, even across line feeds, so A\nB=1 is one variable named A\nB. Its
    // value then ends at the line feed, unless it begins like a shell function: such a value runs
    // to the first line feed followed by a closing brace, or to the end of the text. Bytes left
    // over without an = become a name with an empty value.
    struct Case {
        const char* why;
        // A std::string and not a C string, because one row holds a NUL and gives its length of 9
        // explicitly.
        std::string text;
        Vars vars;
        // The digits are read as octal: 0022junk stops at the j and gives 18, -10 gives -8, and 9
        // has no octal digit and gives 0. A number too large for an int becomes the largest int.
        int mask;         // kKeep: left as it was (5)
        const char* cwd;  // null: left as it was ("/old")
    } cases[] = {
        {"shell function spans lines",
         "F=() { a\n b\n}\nG=1",
         {{"F", "() { a\n b\n}"}, {"G", "1"}},
         kKeep,
         nullptr},
        {"shell function without its end runs to the text's end",
         "F=() { a\nG=1",
         {{"F", "() { a\nG=1"}},
         kKeep,
         nullptr},
        {"closing brace right after the head's line",
         "F=() {\n}\nG=1",
         {{"F", "() {\n}"}, {"G", "1"}},
         kKeep,
         nullptr},
        {"function head later in a value is plain",
         "F=x() { a\nG=1",
         {{"F", "x() { a"}, {"G", "1"}},
         kKeep,
         nullptr},
        {"first cwd sets, a later one is a variable", "cwd=/a\ncwd=/b", {{"cwd", "/b"}}, kKeep, "/a"},
        {"first umask sets, a later one is a variable",
         "umask=0077\numask=1",
         {{"umask", "1"}},
         077,
         nullptr},
        {"octal read as strtol does", "umask= 0022junk", {}, 022, nullptr},
        {"octal clamps", "umask=777777777777777777", {}, 2147483647, nullptr},
        {"negative octal", "umask=-10", {}, -8, nullptr},
        {"no octal digits", "umask=9", {}, 0, nullptr},
        {"trailing bytes without = are a name", "A=1\ntail", {{"A", "1"}, {"tail", ""}}, kKeep, nullptr},
        {"two line feeds at the end", "A=1\n\n", {{"A", "1"}, {"\n", ""}}, kKeep, nullptr},
        {"a name runs over line feeds", "A\nB=1", {{"A\nB", "1"}}, kKeep, nullptr},
        {"empty name ends the reading", "A=1\n=x\nB=2", {{"A", "1"}}, kKeep, nullptr},
        {"text starting with = reads nothing", "=A=1", {}, kKeep, nullptr},
        {"empty value", "A=\nB=", {{"A", ""}, {"B", ""}}, kKeep, nullptr},
        {"trailing bare cwd is the working directory", "A=1\ncwd", {{"A", "1"}}, kKeep, ""},
        {"drive lines are mounts", "drivemap=X|a|b\ndrivemap=Y", {}, kKeep, nullptr},
        {"NUL bytes stay",
         std::string("A=x\0y\nB=2", 9),
         {{"A", std::string("x\0y", 3)}, {"B", "2"}},
         kKeep,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VxEnv e;
        // A variable set beforehand has to stay in front of what is read, since revert() appends
        // and does not start afresh.
        e.set(VxString("OLD"), VxString("0"));
        e.set_mask(5);
        e.set_cwd(VxString("/old"));
        e.revert(vx(c.text));
        Vars expected = {{"OLD", "0"}};
        expected.insert(expected.end(), c.vars.begin(), c.vars.end());
        EXPECT_EQ(vars(e), expected);
        EXPECT_EQ(e.mask(), c.mask == kKeep ? 5 : c.mask);
        EXPECT_EQ(str(e.cwd()), c.cwd != nullptr ? c.cwd : "/old");
    }
    VxEnv e;
    // The table compares variables, mask and directory but not mounts, so the sources of its drive
    // lines are checked here. As with mountmap(), a second | ends the source.
    e.revert(VxString("drivemap=X|a|b\ndrivemap=Y"));
    EXPECT_EQ(str(e.mount(VxString("X"))), "a");
    EXPECT_EQ(str(e.mount(VxString("Y"))), "");
    EXPECT_EQ(e.mountcount(), 2);
}

// convert() leaves out every line that would read back as something else: each row puts
// one such item between two plain variables.
TEST(VxEnvText, ConvertLeavesOutWhatWouldNotReadBack) {
    // Variables named cwd and umask survive because convert() writes the real umask and cwd lines
    // ahead of the variables, and revert() treats only the first of each as a setting. A drivemap
    // line is read as a mount wherever it stands, so a variable of that name cannot be kept.
    struct Case {
        const char* why;
        std::string name;
        // A function value is whole when its first line feed and closing brace are also its end.
        // The value () { a\n}\nB=1\n} would end early and bring B=1 back as a variable, while () {
        // :; } has no such end and would swallow the Z=2 behind it.
        std::string value;
        bool kept;
    } cases[] = {
        {"empty name ends the reading", "", "x", false},
        {"name holding =", "A=B", "x", false},
        {"name holding a line feed", "A\nB", "x", false},
        {"name drivemap reads as a mount", "drivemap", "Z|s", false},
        {"value forging a variable", "V", "x\nLD_PRELOAD=/tmp/e.so", false},
        {"value ending in a line feed", "V", "x\n", false},
        {"function without its end", "F", "() { :; }", false},
        {"function ending later than its first \\n}", "F", "() { a\n}\nB=1\n}", false},
        {"function with bytes after its end", "F", "() { a\n} x", false},
        {"whole function", "F", "() { a\n b\n}", true},
        {"value holding = and CR", "V", "a=b\r", true},
        {"variables named cwd and umask", "cwd", "/x", true},
        {"umask", "umask", "7", true},
        {"empty value", "V", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VxEnv e;
        e.set(VxString("A"), VxString("1"));
        // The item is pushed straight into both lists, one entry each so that they stay in step,
        // and so reaches convert() without passing through set().
        e.keys().push(new VxString(vx(c.name)));
        e.values().push(new VxString(vx(c.value)));
        e.set(VxString("Z"), VxString("2"));
        LogCapture log;
        const VxString text = e.convert();
        // The log is read before revert() runs, so the warning looked for below can only come from
        // the steps up to convert().
        const std::string line = log.text();
        VxEnv back;
        back.revert(text);
        Vars expected = {{"A", "1"}};
        if (c.kept) expected.emplace_back(c.name, c.value);
        expected.emplace_back("Z", "2");
        EXPECT_EQ(vars(back), expected);
        EXPECT_EQ(line.find("WARNING: ") != std::string::npos, !c.kept) << line;
        EXPECT_EQ(line.find("x\nLD"), std::string::npos) << "values are not logged";
    }
}

TEST(VxEnvText, ConvertLeavesOutMountsAndWorkingDirectoriesThatWouldNotReadBack) {
    // Written out as they are, X|Y would come back as drive X, and the source a|b as just a. The
    // plain mount K and the variable A stand beside each item to show that one bad line does not
    // take others with it.
    struct Case {
        const char* why;
        std::string drive;
        std::string source;
    } cases[] = {
        {"drive holding |", "X|Y", "s"},
        {"drive holding a line feed", "X\nA", "s"},
        {"source holding |", "X", "a|b"},
        {"source forging a variable", "X", "s\nLD_PRELOAD=/tmp/e.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VxEnv e;
        e.mount(VxString("K"), VxString("kept"));
        e.mount(vx(c.drive), vx(c.source));
        e.set(VxString("A"), VxString("1"));
        LogCapture log;
        VxEnv back;
        back.revert(e.convert());
        EXPECT_NE(log.text().find("WARNING: "), std::string::npos);
        EXPECT_EQ(back.mountcount(), 1);
        EXPECT_EQ(str(back.mount(VxString("K"))), "kept");
        EXPECT_EQ(vars(back), (Vars{{"A", "1"}}));
    }
    VxEnv e;
    e.set_cwd(VxString("/tmp/x\nLD_PRELOAD=/tmp/e.so"));
    e.set(VxString("A"), VxString("1"));
    LogCapture log;
    // The directory is dropped but its line stays, with nothing after the =. Were the line
    // missing, a variable named cwd further down would be read as the working directory.
    EXPECT_EQ(str(e.convert()), "umask=0\ncwd=\nA=1");
    EXPECT_NE(log.text().find("WARNING: "), std::string::npos);
}

// ---- record forms

std::string packedBody(VxPack& r) {
    r.pack();
    // The first four bytes of the packed form are left off, because nested() in the expected
    // record takes only the body that follows them.
    return std::string(r.packContents() + 4, static_cast<size_t>(r.packSize() - 4));
}

TEST(VxEnvRecord, BinaryFormAndRoundTrip) {
    VxEnv e;
    e.set(VxString("A"), VxString("1"));
    e.set(VxString("B"), VxString(""));
    e.set_mask(18);
    e.set_cwd(VxString("/tmp"));
    e.mount(VxString("X"), VxString("//srv/x"));
    EXPECT_EQ(e.type(), 49);
    EXPECT_EQ(str(e.typeXML()), "env");

    // The parts are rebuilt apart from the environment under test. B has an empty value that still
    // takes its place in the second list, since names and values are matched by position alone.
    VxStringList keys, values;
    keys.push(new VxString("A"));
    keys.push(new VxString("B"));
    values.push(new VxString("1"));
    values.push(new VxString(""));
    VxStringHash mounts;
    mounts.set(new VxString("//srv/x"), VxString("X"));
    // Pins the stored layout: names, values, mask, directory and mounts, numbered 1 to 5 in that
    // order. Changing a number or the order would break the exchange with records already written
    // this way.
    const std::string expected = RecordBytes()
                                     .nested(1, 55, RecordBytes().raw(packedBody(keys)))
                                     .nested(2, 55, RecordBytes().raw(packedBody(values)))
                                     .integer(3, 18)
                                     .text(4, "/tmp")
                                     .nested(5, 56, RecordBytes().raw(packedBody(mounts)))
                                     .packed();
    e.pack();
    std::string bytes(e.packContents(), static_cast<size_t>(e.packSize()));
    EXPECT_EQ(hexBytes(bytes.data(), static_cast<int>(bytes.size())),
              hexBytes(expected.data(), static_cast<int>(expected.size())));

    VxEnv back;
    ASSERT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    // Comparing the text forms covers variables, mask, directory and mounts in one step.
    EXPECT_EQ(str(back.convert()), str(e.convert()));
}

TEST(VxEnvRecord, XmlFormAndRoundTrip) {
    VxEnv e;
    e.set(VxString("A"), VxString("1"));
    e.set_mask(18);
    e.set_cwd(VxString("/tmp"));
    e.mount(VxString("X"), VxString("//srv/x"));
    const std::string xml = xmlText(e);
    size_t at = 0;
    // Each search starts where the previous element was found, so elements in another order fail
    // even if all of them are present.
    for (const char* element : {"<keys>", "<values>", "<umask>18</umask>", "<cwd>/tmp</cwd>", "<mounts>"}) {
        const size_t next = xml.find(element, at);
        ASSERT_NE(next, std::string::npos) << element << " in order in\n" << xml;
        at = next;
    }
    std::string doc = "<p>" + xml + "</p>";
    VxEnv back;
    ASSERT_EQ(back.unpackXML(&doc[0], static_cast<int>(doc.size())), 0);
    EXPECT_EQ(str(back.convert()), str(e.convert()));
}

// Names and values arrive as two lists that a peer need not keep in step.
TEST(VxEnvRecord, UnevenListsFromAPeerStayUsable) {
    // Three names arrive with a single value, so B and C have none. They have to read as empty and
    // be written out that way.
    const std::string bytes =
        RecordBytes()
            .nested(1, 55, RecordBytes().integer(1, 3).text(10, "A").text(10, "B").text(10, "C"))
            .nested(2, 55, RecordBytes().integer(1, 1).text(10, "1"))
            .packed();
    VxEnv e;
    // The decode gets its own copy, so the record built above stays as it is whatever happens to
    // the buffer.
    std::string copy = bytes;
    ASSERT_EQ(e.unpack(&copy[0], static_cast<int>(copy.size())), 0);
    EXPECT_EQ(str(e.value(VxString("A"))), "1");
    EXPECT_EQ(str(e.value(VxString("C"))), "");
    EXPECT_EQ(str(e.convert()), "umask=0\ncwd=\nA=1\nB=\nC=");
    // The value of D has to land in the fourth place, beside its name. Added directly behind the
    // single value 1, the 4 would have become the value of B.
    e.set(VxString("D"), VxString("4"));
    e.set(VxString("B"), VxString("2"));
    EXPECT_EQ(vars(e), (Vars{{"A", "1"}, {"B", "2"}, {"C", ""}, {"D", "4"}}));

    const std::string more = RecordBytes()
                                 .nested(1, 55, RecordBytes().integer(1, 1).text(10, "A"))
                                 .nested(2, 55, RecordBytes().integer(1, 2).text(10, "1").text(10, "stray"))
                                 .packed();
    VxEnv f;
    copy = more;
    ASSERT_EQ(f.unpack(&copy[0], static_cast<int>(copy.size())), 0);
    // The opposite case, one name and two values. The surplus value must be gone before B is
    // added, or B would read as stray and not as 2.
    f.revert(VxString("B=2"));
    EXPECT_EQ(vars(f), (Vars{{"A", "1"}, {"B", "2"}}));
}

// The processor time of filling an environment with the first count names one set at a
// time, setting each again and reading each back. It is the time of one environment,
// measured over so many filled side by side, a step of each in turn, that they hold
// 100,000 variables in all: both sizes then keep as much memory in use at once, and the
// ratio shows the work the environment does rather than how much of it the processor's
// caches hold.
double fillSeconds(const std::vector<VxString>& names, int count) {
    // With 100,000 names, a count of 10,000 fills ten environments and a count of 100,000 fills
    // one. The count may not exceed the number of names: that would give no environment at all,
    // and both the division at the end and envs.back() need at least one.
    const int side = static_cast<int>(names.size()) / count;
    const VxString first("1");
    const VxString second("2");
    std::vector<VxEnv> envs(static_cast<size_t>(side));
    bool right = true;
    // The first pass appends new names, the second finds each name again and replaces its value,
    // the third only looks up. In all three the inner loop runs over the environments, which is
    // what keeps them side by side in memory use.
    const double t = cpuSecondsOf([&] {
        for (int i = 0; i < count; ++i)
            for (VxEnv& e : envs)
                e.set(names[static_cast<size_t>(i)], first);
        for (int i = 0; i < count; ++i)
            for (VxEnv& e : envs)
                e.set(names[static_cast<size_t>(i)], second);
        // The results are gathered in one flag and checked after the clock has stopped, which
        // keeps test macros out of the timed part. Once the flag is false the remaining lookups
        // are skipped, but then the check below fails anyway.
        for (int i = 0; i < count; ++i)
            for (VxEnv& e : envs)
                right = right && e.exists(names[static_cast<size_t>(i)]) &&
                        e.value(names[static_cast<size_t>(i)]) == second;
    });
    EXPECT_TRUE(right);
    // Holds the second pass to replacing values: had it appended, there would be twice as many
    // names.
    EXPECT_EQ(envs.back().keys().length(), count);
    return t / side;
}

// Every road that builds an environment (submission, the module's dicts, a decode)
// sets it variable by variable: 100,000 variables cost about ten times 10,000, where a
// walk of the names per set would cost a hundred times. The bound lies between the two,
// far from either; best of five rounds each.
TEST(VxEnvVariables, SettingAndReadingStayLinearInTheVariables) {
    std::vector<VxString> names;
    for (int i = 0; i < 100000; ++i)
        names.emplace_back(("VAR_" + std::to_string(i)).c_str());
    // The start values lie far above a real round, so the first round replaces them. Keeping the
    // smallest time drops rounds that other work on the machine slowed down.
    double small = 1e9, large = 1e9;
    for (int round = 0; round < 5; ++round) {
        small = std::min(small, fillSeconds(names, 10000));
        large = std::min(large, fillSeconds(names, 100000));
    }
    EXPECT_LT(large, 30 * small) << "10,000: " << small << " s, 100,000: " << large << " s";
}

// Lets a test choose the key every index takes, until it ends.
struct KnownKey {
    // The key is passed by address and set for the whole process, so it applies to every index
    // that takes its key while this object lives. Passing null in the destructor ends that.
    explicit KnownKey(const VxKeyedHash::Key& key) { _vx_keyed_hash_process_key(&key); }
    ~KnownKey() { _vx_keyed_hash_process_key(nullptr); }
};

// Lives as long as the program, so the address handed over by KnownKey stays valid whether or not
// the key is copied.
constexpr VxKeyedHash::Key kKnown{0x0123456789abcdefull, 0xfedcba9876543210ull};

// The index's hash of a name under the known key.
uint32_t underKnownKey(const std::string& name) {
    // Has to follow the index's own steps exactly, including the folding of the upper 32 bits into
    // the lower ones. If the index hashes differently, the chosen names no longer meet in one run,
    // and the test still passes but shows nothing.
    const uint64_t h = VxKeyedHash::hash(kKnown, name.data(), name.size());
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// The hash the index had while its key was fixed: the library's std::hash and the length.
uint32_t unkeyed(const std::string& name) {
    // This hash needs no key, so names that share a run can be worked out in advance. The length
    // is mixed in as well, which matters here because the number at the end of a name makes
    // lengths differ.
    const size_t h = std::hash<std::string_view>()(name);
    return static_cast<uint32_t>(h ^ (h >> 32) ^ (name.size() * 0x9e3779b9u));
}

// Names whose hashes have bits 12 to 17 clear: in any table of 2^13 to 2^18 slots they
// all start their walks among the first 4096 slots, so that 8,000 and 80,000 of them
// each make one run as long as they are many, and each lookup walks it: a cost of the
// square of their number, unless the index holds against them.
std::vector<VxString> crafted(uint32_t (*hash)(const std::string&), int count) {
    std::vector<VxString> out;
    for (uint64_t i = 0; static_cast<int>(out.size()) < count; ++i) {
        const std::string name = "VAR_" + std::to_string(i);
        // The mask covers six bits, so about one candidate in 64 is kept, and 80,000 names take
        // some five million tries. In a table of 2^13 slots the slot number is the low 13 bits;
        // with bit 12 clear it stays below 4096.
        if ((hash(name) & 0x3f000u) == 0) out.emplace_back(name.c_str());
    }
    return out;
}

// Names chosen against the hash the index of names used to have, and against the key it
// takes when a test makes that key known: 80,000 of them cost about ten times 8,000,
// where the walks they are made to share would cost a hundred times. The bound lies between
// the two, far from either; best of five rounds each.
TEST(VxEnvVariables, NamesChosenAgainstTheIndexStayLinear) {
    struct Case {
        const char* what;
        uint32_t (*hash)(const std::string&);
        bool knownKey;
    };
    const Case cases[] = {
        {"against the hash of a fixed key", unkeyed, false},
        {"against the index's key, known", underKnownKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The names are worked out before the key is set, which is fine because both hash
        // functions bring what they need and do not ask for the process key.
        const std::vector<VxString> names = crafted(c.hash, 80000);
        // The key has to be in force before the first environment is filled. The pointer is
        // released at the end of each loop round, so the known key does not carry over into
        // another case or test.
        std::unique_ptr<KnownKey> known(c.knownKey ? new KnownKey(kKnown) : nullptr);
        double small = 1e9, large = 1e9;
        for (int round = 0; round < 5; ++round) {
            // Both sizes draw on the same list: ten environments with its first 8,000 names, then
            // one with all 80,000.
            small = std::min(small, fillSeconds(names, 8000));
            large = std::min(large, fillSeconds(names, 80000));
        }
        EXPECT_LT(large, 30 * small) << "8,000: " << small << " s, 80,000: " << large << " s";
    }
}

}  // namespace
