// Flight checks (the job's commands, then the local worker's files), development mode
// from a job archive, and the path map a job instance uses; the local worker is a
// loopback peer.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxApiState.h"
#include "config/VxPathMapText.h"
#include "core/VxTypeCodes.h"
#include "job/VxAssignment.h"
#include "job/VxStatus.h"
#include "net/VxTags.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/StreamCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Uses the stored length instead of searching for a terminating zero, so the whole value is
// compared.
std::string str(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

// Each test gets a new fixture object and with it a new directory, so the run log does not exist
// until a command or script writes to it.
class FlightCheckTest : public ApiFixture {
public:
    // The local worker answers its configuration with one option.
    void worker(const char* key, const std::string& value) {
        // Only one reply is queued, so worker() has to be called again before each run that should
        // find its configuration.
        VxConfig* config = new VxConfig();
        config->option(VxString(key), VxString(value.c_str()));
        serve({PeerAction::reply(vxtag::Ok, config)});
    }
    // A flight-check file that appends its name to the run log.
    void script(const std::string& dir, const std::string& name) {
        const std::string path = dir + "/" + name;
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fprintf(f, "#!/bin/sh\necho file >> %s\n", (tmp / "ran").c_str());
        // Closing writes the buffered text out; the script must be complete before anything tries
        // to run it.
        fclose(f);
        // fopen creates the file without execute permission, so it has to be added.
        chmod(path.c_str(), 0755);
    }
    std::string ran() const {
        FILE* f = fopen((tmp / "ran").c_str(), "r");
        // A missing log means that nothing has run yet and reads as empty text.
        if (f == nullptr) return "";
        std::string text;
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        fclose(f);
        return text;
    }
    std::string agendaPre() {
        const std::string dir = tmp / "agenda";
        // mkdir does not create parents, so agenda has to be made before agenda/pre. The checks
        // are configured with the directory above these two.
        mkdir(dir.c_str(), 0755);
        mkdir((dir + "/pre").c_str(), 0755);
        return dir + "/pre";
    }
    TempDir tmp;
};

TEST_F(FlightCheckTest, JobCommandsThenWorkerFilesUntilTheFirstFailure) {
    const std::string pre = agendaPre();
    script(pre, "x");
    worker("worker_flight_check_path", tmp.path());
    VxJob job;
    const std::string log = tmp / "ran";
    // Commands are separated by commas. They append to the same log as the script, so its lines
    // show the order: a, b, then the worker's file.
    job.agenda_preflights(VxString(("echo a >> " + log + ", echo b >> " + log).c_str()));
    {
        StreamCapture out(stdout);
        EXPECT_EQ(_vx_run_flight_checks(job, VX_FLIGHT_CHECK_AGENDA_PRE), 0);
    }
    EXPECT_EQ(ran(), "a\nb\nfile\n");

    worker("worker_flight_check_path", tmp.path());
    job.agenda_preflights(VxString(("exit 3, echo b >> " + log).c_str()));
    StreamCapture out(stdout);
    StreamCapture err(stderr);
    // The first command's exit code becomes the return value. The log stays as it was, so neither
    // the second command nor the worker's file ran.
    EXPECT_EQ(_vx_run_flight_checks(job, VX_FLIGHT_CHECK_AGENDA_PRE), 3);
    EXPECT_EQ(ran(), "a\nb\nfile\n");
    EXPECT_EQ(
        err.text(),
        "ERROR: non-zero child exit status: 3\n"
        "ERROR: flight-check command[exit 3] returned non-zero exit code[3]. Stopping processing of any "
        "additional flight-checks and returning.\n");
    // The 33 characters end inside the bracket, after the command's index, 0, and the word exit.
    EXPECT_EQ(out.text().substr(0, 33), "INFO: running flightcheck [0:exit");
}

TEST_F(FlightCheckTest, WorkerFilesSkipTheDotsAndTxtOnly) {
    // Names that consist of nothing but .txt, in either case, are left out; notes.txt merely ends
    // that way and is kept.
    const std::string pre = agendaPre();
    for (const char* name : {".txt", ".TXT", "notes.txt", "run"})
        script(pre, name);
    // The first of the two paths does not exist and must not keep the second from being searched.
    worker("worker_flight_check_path", "/nonexistent, " + tmp.path());
    VxStringList files = _vx_get_worker_flight_checks(VX_FLIGHT_CHECK_AGENDA_PRE);
    std::string names;
    for (int i = 0; i < files.length(); ++i)
        names += str(*files.get(i)).substr(pre.size()) + " ";
    // Either order is accepted, because a directory listing has no fixed one.
    EXPECT_TRUE(names == "/notes.txt /run " || names == "/run /notes.txt ") << names;
    // No worker: nothing.
    configure(1);
    StreamCapture err(stderr);
    EXPECT_EQ(_vx_get_worker_flight_checks(VX_FLIGHT_CHECK_AGENDA_PRE).length(), 0);
}

TEST_F(FlightCheckTest, HostileWorkerFileNamesRunAsThemselves) {
    const std::string pre = agendaPre();
    // A shell would split or expand each of these names; each must reach the system as one plain
    // file name.
    const char* names[] = {"a b", "x;touch pwned", "$(touch p2)", "it's"};
    for (const char* name : names)
        script(pre, name);
    worker("worker_flight_check_path", tmp.path());
    // A stray touch would write to the current directory, so that is made the one where the loop
    // below looks.
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    {
        StreamCapture out(stdout);
        EXPECT_EQ(_vx_run_flight_checks(VxJob(), VX_FLIGHT_CHECK_AGENDA_PRE), 0);
    }
    EXPECT_EQ(ran(), "file\nfile\nfile\nfile\n");
    for (const char* made : {"pwned", "p2", "touch"})
        EXPECT_NE(access((tmp / made).c_str(), F_OK), 0) << made;
    // Leaves the temporary directory, since the working directory belongs to the whole process and
    // would affect later tests.
    ASSERT_EQ(chdir("/"), 0);
}

TEST_F(FlightCheckTest, DevelopmentModeFromAnArchiveAndFromNothing) {
    VxJob job;
    // The id 42 and the Complete states are there to be reset by the load; a job with default
    // values would prove nothing.
    job.id(42);
    job.name(VxString("dev"));
    for (const char* name : {"1", "2", "3"}) {
        VxWork* work = new VxWork();
        work->name(VxString(name));
        work->status(VxStatus(VxStatus::Complete));
        job.agenda().pushOwned(work);
    }
    const std::string archive = tmp / "job.bin";
    ASSERT_GT(vxarchivejob(VxString(archive.c_str()), job, 1), 0);
    StreamCapture out(stdout);
    _vx_set_job(VxString(archive.c_str()));
    _vx_set_job(VxString(archive.c_str()));  // the first assignment is the client's to free
    {
        VxApiLock lock;
        VxApiState& state = VxApiState::get();
        ASSERT_NE(state.assignment, nullptr);
        VxJob& loaded = state.assignment->job();
        EXPECT_EQ(state.develop, 1);
        EXPECT_EQ(loaded.id(), 0);
        EXPECT_EQ(str(loaded.name()), "dev");
        // All three work items were archived as complete, but count as still to do once loaded.
        EXPECT_EQ(loaded.todo(), 3);
        EXPECT_TRUE(loaded.subjobstatus().pending());
        const VxSubjob& subjob = state.assignment->subjob();
        EXPECT_EQ(subjob.pid(), 0);  // the subjob's job id
        EXPECT_EQ(subjob.id(), 0);
        EXPECT_TRUE(subjob.status().pending());
        for (int i = 0; i < loaded.agenda().length(); ++i)
            EXPECT_TRUE(loaded.agenda().get(i)->status().pending());
    }
    // A file that cannot be loaded still gives an assignment, but with an empty job, so the
    // pointer can be used below.
    _vx_set_job(VxString((tmp / "missing").c_str()));
    VxApiLock lock;
    EXPECT_EQ(VxApiState::get().assignment->job().agenda().length(), 0);
    EXPECT_EQ(VxApiState::get().assignment->job().todo(), 0);
    EXPECT_EQ(out.text().find("loading development environment. using file: " + archive + "\n"), 0u);
}

TEST_F(FlightCheckTest, WorkerPathMapFromTheAssignmentOrTheLocalWorker) {
    // No assignment and no worker: empty.
    configure(1);
    {
        StreamCapture err(stderr);
        EXPECT_TRUE(vxworkerpathmap().is_empty());
    }
    // Under the [direct] heading /from stands for /to, so /from/x becomes /to/x.
    worker("worker_path_map", "[direct]\n/from=/to\n");
    VxPathMap fromWorker = vxworkerpathmap();
    EXPECT_EQ(str(vxconvertpath(VxString("/from/x"), fromWorker)), "/to/x");

    VxAssignment* mine = new VxAssignment();
    VxPathMapText::parse(mine->pathmap(), VxString("/a=/b"));
    {
        VxApiLock lock;
        // With false the state only refers to the assignment and does not take it over. The lock
        // is released before the path map is asked for.
        VxApiState::get().installAssignment(mine, false);
    }
    VxPathMap fromAssignment = vxworkerpathmap();
    EXPECT_EQ(str(vxconvertpath(VxString("/a/x"), fromAssignment)), "/b/x");
    {
        VxApiLock lock;
        // Takes the pointer out of the shared state before the delete below, so that no later call
        // finds a freed assignment.
        VxApiState::get().installAssignment(nullptr, false);
    }
    delete mine;  // a caller's assignment stays the caller's
}

}  // namespace
