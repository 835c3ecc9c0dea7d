// The cost of a job query end to end: vxjobinfo against a forked responder that answers
// every connection with a job list prepared once (the frame bytes as a supervisor would
// send them), beside the bare decode of the same reply in the same program (uncompress the
// frame's body in one call, unpack it into a message with its job list). Both free what
// they built within the timing. The difference is the query's own work: the client's
// configuration read, the request's stamp and frame, the loopback exchange, and moving
// the jobs into the caller's list. A one-job query shows the fixed cost of a call.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchJobs.h"
#include "BenchSupport.h"
#include "api/VxApi.h"
#include "config/VxDefaultsTesting.h"
#include "core/VxDebug.h"
#include "job/VxJob.h"
#include "net/VxMessage.h"

namespace {

const int kSizes[] = {1, 1000, 10000};

struct Reply {
    std::string frame;  // what the responder sends
    std::unique_ptr<Responder> responder;
};

std::map<int, Reply>& replies() {
    static std::map<int, Reply> all;
    return all;
}

std::string configDir;

void prepare() {
    for (int n : kSizes) {
        VxMessage reply(1);
        VxJobList* jobs = new VxJobList();
        for (int i = 0; i < n; ++i)
            jobs->push(listedJob(i));
        reply.content(jobs);
        reply.pack();
        Reply& r = replies()[n];
        r.frame = frameOf(std::string(reply.packContents(), static_cast<size_t>(reply.packSize())));
        r.responder.reset(new Responder(r.frame));
    }
    char dir[] = "/tmp/vxbench.XXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    configDir = dir;
    const std::string path = configDir + "/vx.conf";
    std::ofstream(path) << "client_timeout = 60000\n";
    _vx_client_config_set_path(VxString(path.c_str()));
    vx_debug_filename(VxString("/dev/null"), 0);
    vxsetsupervisor(VxString("127.0.0.1"));
}

void BM_JobInfo(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Reply& r = replies()[n];
    // The supervisor port is the responder's: one configuration line per size.
    std::ofstream(configDir + "/vx.conf") << "supervisor_port = " << r.responder->port << "\n";
    VxQuery query;
    for (auto _ : state) {
        VxJobList list;
        if (vxjobinfo(query, list) != 1 || list.length() != n) {
            state.SkipWithError("vxjobinfo failed");
            break;
        }
    }
}

void BM_Decode(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& frame = replies()[n].frame;
    for (auto _ : state) {
        std::unique_ptr<VxMessage> reply = decodeFrame(frame);
        const VxJobList* jobs = reply ? dynamic_cast<const VxJobList*>(reply->content()) : nullptr;
        if (jobs == nullptr || jobs->length() != n) {
            state.SkipWithError("decode failed");
            break;
        }
    }
}

BENCHMARK(BM_JobInfo)->Arg(1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode)->Arg(1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!benchInit(argc, argv, args)) return 1;
    prepare();
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nvxjobinfo against the bare decode of its reply (CPU time, this run):\n");
    reporter.ratio("jobinfo / decode, 1000 jobs", "BM_JobInfo/1000", "BM_Decode/1000", 0);
    reporter.ratio("jobinfo / decode, 10000 jobs", "BM_JobInfo/10000", "BM_Decode/10000", 1.25);
    auto one = reporter.times.find("BM_JobInfo/1");
    if (one != reporter.times.end())
        std::printf("%-44s %6.1f us\n", "fixed cost: a one-job call", one->second);
    replies().clear();
    if (!configDir.empty()) {
        std::remove((configDir + "/vx.conf").c_str());
        rmdir(configDir.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
