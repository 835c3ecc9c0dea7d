// The cost of a submission on the client side: vxsubmit in debug mode (every job
// completed and divided, nothing sent) of 1k and 10k jobs of a 100-item agenda with the
// "p_agenda" flag, the supervisor's limit fetched once per call from a forked responder.
// Beside it, the pieces a job costs, measured alone: the client configuration read, the
// job type's configuration read, the capture of the environment, and the companion's
// copy with the agenda's division.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "api/VxAgendaSplit.h"
#include "api/VxApi.h"
#include "config/VxClientConfig.h"
#include "config/VxDefaultsTesting.h"
#include "config/VxEnv.h"
#include "config/VxJobConfig.h"
#include "core/VxDebug.h"
#include "job/VxJob.h"
#include "net/VxMessage.h"

namespace {

// Works per job; both the submitted jobs and the one BM_CompanionSplit copies are built to this
// size.
constexpr int kAgenda = 100;

// Builds one job on the heap, named after i, with works named "1" to "100". BM_Submit pushes the
// result into a list, while BM_CompanionSplit keeps it in a unique_ptr.
VxJob* agendaJob(int i) {
    VxJob* job = new VxJob();
    job->name(VxString(("sq010_sh" + std::to_string(i)).c_str()));
    job->prototype(VxString("cmdrange"));
    job->flags(0x8000);
    for (int f = 1; f <= kAgenda; ++f) {
        VxWork* w = new VxWork();
        w->name(VxString(std::to_string(f).c_str()));
        job->agenda().push(w);
    }
    return job;
}

// Set by prepare() and released at the end of main, so the forked responder stays up while the
// benchmarks run.
std::unique_ptr<Responder> responder;
std::string configDir;

// Has to run before any benchmark: it starts the responder, then points the client configuration,
// the log and the supervisor address at this run's own setup.
void prepare() {
    VxMessage reply(1);
    VxConfig* config = new VxConfig();
    config->option(VxString("supervisor_p_agenda_max"), VxString("0"));
    reply.content(config);
    reply.pack();
    // The reply is packed first because the responder's frame is cut from the packed bytes and
    // their size.
    responder.reset(
        new Responder(frameOf(std::string(reply.packContents(), static_cast<size_t>(reply.packSize())))));
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // string literal.
    char dir[] = "/tmp/vxbench.XXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    configDir = dir;
    const std::string path = configDir + "/vx.conf";
    // The port is known only once the responder exists. The unnamed stream closes at the end of
    // the statement, so the file is complete before its path is configured.
    std::ofstream(path) << "supervisor_port = " << responder->port << "\nclient_account = show\n";
    _vx_client_config_set_path(VxString(path.c_str()));
    vx_debug_filename(VxString("/dev/null"), 0);
    vxsetsupervisor(VxString("127.0.0.1"));
    vx_debug(VxString("bench"));
}

void BM_Submit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Building the jobs is kept off the clock; vxsubmit is timed, and so is the destruction of
        // out, which happens at the end of the loop body after timing has resumed.
        state.PauseTiming();
        std::unique_ptr<VxJobList> jobs(new VxJobList());
        for (int i = 0; i < n; ++i)
            jobs->push(agendaJob(i));
        VxJobList out;
        state.ResumeTiming();
        if (vxsubmit(*jobs, out, 0) != 1) {
            state.SkipWithError("vxsubmit failed");
            // SkipWithError only marks the run as failed; leaving the loop is up to this code.
            break;
        }
        state.PauseTiming();
        // The input list sits behind a pointer so that it can be freed here, while the clock is
        // stopped.
        jobs.reset();
        state.ResumeTiming();
    }
    // Counts jobs rather than calls, so the reported rate is jobs per second.
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ClientConfig(benchmark::State& state) {
    for (auto _ : state) {
        // Once the file has settled, a pass costs a stat and the key lookups; while it was changed
        // within the last seconds, each pass parses it again.
        VxClientConfig config;
        benchmark::DoNotOptimize(config.client_job_flags());
    }
}

void BM_JobTypeConfig(benchmark::State& state) {
    for (auto _ : state) {
        VxJobConfig type(VxString("cmdrange"));
        benchmark::DoNotOptimize(type.valid());
    }
}

void BM_EnvCapture(benchmark::State& state) {
    for (auto _ : state) {
        VxEnv env;
        env.setToEnv();
        benchmark::DoNotOptimize(env.keys().length());
    }
}

void BM_CompanionSplit(benchmark::State& state) {
    std::unique_ptr<VxJob> job(agendaJob(0));
    for (auto _ : state) {
        // A fresh copy for each pass, so every division starts from the same 100 items whatever
        // the previous one did to its agendas.
        VxJob original(*job);
        VxJob companion(original);
        vx_agenda_split(original.agenda(), original.p_agenda(), companion.agenda());
        benchmark::DoNotOptimize(companion.agenda().length());
    }
}

// The arguments become part of the names, "BM_Submit/1000" and "BM_Submit/10000", which main looks
// up; renaming here means changing them there.
BENCHMARK(BM_Submit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientConfig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JobTypeConfig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnvCapture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompanionSplit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!benchInit(argc, argv, args)) return 1;
    prepare();
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nvxsubmit in debug mode, 100-item agendas (CPU time, this run):\n");
    // Ten times the jobs at a constant cost per job would give a ratio of 10.
    reporter.ratio("10000 jobs / 1000 jobs", "BM_Submit/10000", "BM_Submit/1000", 11);
    // Absent when a filter left this benchmark out, and then no breakdown is printed. The time is
    // in milliseconds: 50 ms for 10000 jobs gives 50 * 1000 / 10000 = 5.0 us per job.
    auto big = reporter.times.find("BM_Submit/10000");
    if (big != reporter.times.end()) {
        // Two jobs are completed per submitted job: the companion and the job itself.
        const double perJob = big->second * 1000.0 / 10000;
        std::printf("%-44s %8.1f us\n", "per submitted job (companion and job)", perJob);
        // These are registered in microseconds, so they divide by perJob directly: a piece of 5 us
        // in a job of 50 us shows as 10.0%.
        for (const char* piece :
             {"BM_ClientConfig/", "BM_JobTypeConfig/", "BM_EnvCapture/", "BM_CompanionSplit/"}) {
            auto t = reporter.times.find(piece);
            if (t != reporter.times.end())
                std::printf("  %-42s %8.1f us  (%4.1f%% of a job, x2 where both jobs pay it)\n", piece,
                            t->second, 100.0 * t->second / perJob);
        }
    }
    responder.reset();
    if (!configDir.empty()) {
        // The file goes first, since rmdir removes only an empty directory.
        std::remove((configDir + "/vx.conf").c_str());
        rmdir(configDir.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
