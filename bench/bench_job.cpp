// Cost of a whole job record in both record forms: a job with 20 instances, 100 agenda
// items, a few variables and callbacks and an environment of 40 variables, packed and
// unpacked in the binary form and in the XML form, beside zlib on the same binary bytes
// and a bare expat parse (no handlers) of the same XML text; and a job list of 10k and
// 100k jobs as a queue listing returns them, unpacked beside the inflate of its bytes.
// After the runs the program prints the ratios of this one run.
//
// Targets: the binary unpack of the job and of the lists is no slower than inflating
// (uncompress) the same bytes; the XML unpack takes at most 3x of the bare parse. The
// ratio of the XML unpack to the binary one is reported beside them. Each unpack frees
// what it built within its timing. The allocator is glibc's as it comes unless the
// program is started with --tuned-malloc.

#include <benchmark/benchmark.h>
#include <expat.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchJobs.h"
#include "BenchSupport.h"
#include "job/VxCallback.h"
#include "job/VxJob.h"
#include "job/VxSubjob.h"
#include "job/VxVariable.h"
#include "job/VxWork.h"

namespace {

// Hands the byte count over together with the bytes, so the length comes from the std::string.
VxString text(const std::string& s) { return VxString(s.c_str(), static_cast<int>(s.size())); }

// Fills a job with fixed values, so the job packed in BM_Pack and BM_PackXML has the same content
// as the one behind data(). It expects a fresh job: the instances, items, variables and callbacks
// are appended, so a second call on the same job would leave 40 instances instead of 20.
void fillJob(VxJob& job) {
    job.id(48213);
    job.pid(48100);
    job.priority(60);
    job.user(text("lighting"));
    job.domain(text("studio.example.com"));
    job.name(text("seq040_sh0120 lighting beauty v017"));
    job.cluster(text("/fx/lighting"));
    job.prototype(text("cmdrange"));
    job.path(text("/farm/types:/home/lighting/types"));
    job.requirements(text("host.os=='linux' and host.memory>=32000"));
    job.reservations(text("host.processors=8,host.memory=24000"));
    job.hosts(text("render01,render02,render03"));
    job.groups(text("linux_render,gpu"));
    job.dependency(text("done-job-sim and done-job-cache"));
    job.data(
        text("(cmdrange=(cmdline=render -s QB_FRAME_START -e QB_FRAME_END /shows/seq040/sh0120.scn)"
             "(padding=4)(range=1001-1100))"));
    job.prod_show(text("feature"));
    job.prod_shot(text("sh0120"));
    job.prod_seq(text("seq040"));
    job.prod_dept(text("lighting"));
    // These two agree with the lists filled below: 20 instances and 100 agenda items.
    job.cpus(20);
    job.todo(100);
    job.timesubmit(VxTime(850000000));
    job.timestart(VxTime(850000120));
    job.pathmap().addToDirectMap(text("/shows"), text("S:/shows"));
    job.pathmap().addToDirectMap(text("/farm"), text("F:/farm"));
    for (int i = 0; i < 40; ++i)
        job.env().set(text("VARIABLE_" + std::to_string(i)),
                      text("/opt/software/package" + std::to_string(i) + "/lib:/usr/local/lib"));
    job.env().set_cwd(text("/shows/seq040/sh0120/lighting"));
    for (int i = 0; i < 20; ++i) {
        // Each instance is allocated here and pushed without a delete, so the job's list holds it
        // from then on. The same goes for the items, variables and callbacks that follow.
        VxSubjob* s = new VxSubjob();
        s->id(i);
        s->pid(48213);
        s->host(text("render" + std::to_string(10 + i)));
        s->status(VxStatus(VxStatus::Running));
        s->allocations(text("host.processors=8,host.memory=24000"));
        s->timestart(VxTime(850000200 + i));
        job.subjobs().push(s);
    }
    for (int i = 0; i < 100; ++i) {
        VxWork* w = new VxWork();
        // The names run from 1001 to 1100, matching the range in the job's data above.
        w->name(text(std::to_string(1001 + i)));
        w->pid(48213);
        w->id(i);
        // Ties each item to one of the 20 instances and to that instance's host. Item 37, for
        // example, gets subid 17 and host render27, which is the host given to instance 17.
        w->subid(i % 20);
        w->host(text("render" + std::to_string(10 + i % 20)));
        // The first 40 items are complete and carry a result string; the other 60 are pending with
        // an empty one, so the record mixes long and empty fields.
        w->status(VxStatus(i < 40 ? VxStatus::Complete : VxStatus::Pending));
        w->result(text(i < 40 ? "(outputs=(beauty=/shows/seq040/sh0120/img/beauty." +
                                    std::to_string(1001 + i) + ".exr))"
                              : ""));
        job.agenda().push(w);
    }
    for (int i = 0; i < 4; ++i) {
        // The number passed in is the id of the job itself.
        VxVariable* v = new VxVariable(48213);
        v->cls(VX_VARIABLE_JOB);
        v->name(text("stage" + std::to_string(i)));
        v->value(text("value of stage " + std::to_string(i)));
        job.variables().push(v);
    }
    for (int i = 0; i < 3; ++i) {
        VxCallback* c = new VxCallback();
        c->triggers(text("done-job-self"));
        c->code(text("import notify; notify.send('lighting', 'job done')"));
        c->languagestring(text("python"));
        job.callbacks().push(c);
    }
}

// Compresses bytes with zlib's default level, as input for the inflate benchmarks. compressBound
// gives the worst-case size, so the buffer is large enough for the output whatever the input
// holds.
std::vector<unsigned char> deflate(const std::string& bytes) {
    uLongf n = compressBound(bytes.size());
    std::vector<unsigned char> out(n);
    compress(out.data(), &n, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    // compress has replaced n with the length it really wrote; without this cut the tail of the
    // buffer would be passed on as if it were compressed data.
    out.resize(n);
    return out;
}

struct Data {
    std::string packed;
    std::string xml;  // a document: the packed text inside an enclosing element
    std::vector<unsigned char> deflated;
    // Packs one job in both forms. The order matters: packContents returns the form packed last,
    // so the binary bytes are copied out before packXML runs.
    Data() {
        VxJob job;
        fillJob(job);
        job.pack();
        packed.assign(job.packContents(), static_cast<size_t>(job.packSize()));
        job.packXML();
        // XML_Parse accepts a document with a single root element, hence the wrapping, which adds
        // 11 bytes. BM_UnpackXML and BM_ExpatBare both read this same text, so their ratio
        // compares equal input.
        xml = "<job>" + std::string(job.packContents(), static_cast<size_t>(job.packSize())) + "</job>";
        deflated = deflate(packed);
    }
};

// Built on the first call and shared by the benchmarks. main asks for it before the runs, so the
// building falls outside their timings.
const Data& data() {
    static const Data d;
    return d;
}

// Packs one unchanged job over and over; filling it is done before the loop and not measured.
void BM_Pack(benchmark::State& state) {
    VxJob job;
    fillJob(job);
    for (auto _ : state) {
        job.pack();
        benchmark::DoNotOptimize(job.packContents());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data().packed.size()));
}

void BM_Unpack(benchmark::State& state) {
    // A private copy, because unpack takes a pointer to writable bytes and the shared data is
    // const. The copy is made once, so each iteration reads the same buffer.
    std::string bytes = data().packed;
    for (auto _ : state) {
        // Declared inside the loop so that each unpack starts from an empty job and the freeing of
        // its 20 instances, 100 items and the rest falls within the timing.
        VxJob job;
        job.unpack(&bytes[0], static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(job.agenda().length());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_PackXML(benchmark::State& state) {
    VxJob job;
    fillJob(job);
    for (auto _ : state) {
        job.packXML();
        benchmark::DoNotOptimize(job.packContents());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data().xml.size()));
}

void BM_UnpackXML(benchmark::State& state) {
    // Copied for the same reason as in BM_Unpack: unpackXML wants writable text.
    std::string doc = data().xml;
    for (auto _ : state) {
        VxJob job;
        job.unpackXML(&doc[0], static_cast<int>(doc.size()));
        benchmark::DoNotOptimize(job.agenda().length());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}

void BM_Compress(benchmark::State& state) {
    const std::string& bytes = data().packed;
    std::vector<unsigned char> out(compressBound(bytes.size()));
    for (auto _ : state) {
        // n goes in as the room available and comes out as the length written, so it is set back
        // to the full buffer size before each call.
        uLongf n = out.size();
        compress(out.data(), &n, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// Inflates deflated back into packed's length for as long as the state runs.
void inflateRuns(benchmark::State& state, const std::string& packed,
                 const std::vector<unsigned char>& deflated) {
    // Allocated once before the loop. The unpack benchmarks are thus held against inflating alone,
    // with no output buffer to allocate in each iteration.
    std::vector<unsigned char> out(packed.size());
    for (auto _ : state) {
        // On input this must be the room in out, which is exactly the length of the original
        // bytes; uncompress overwrites it with the length restored.
        uLongf n = out.size();
        uncompress(out.data(), &n, deflated.data(), deflated.size());
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(packed.size()));
}

void BM_Uncompress(benchmark::State& state) { inflateRuns(state, data().packed, data().deflated); }

// The floor for reading the XML form: expat splits the text and checks that it is well formed, but
// with no handlers set nothing is built from it.
void BM_ExpatBare(benchmark::State& state) {
    const std::string& doc = data().xml;
    for (auto _ : state) {
        // A parser that has finished a document can't take another without a reset, so one is
        // created and freed per iteration, and both steps are timed.
        XML_Parser parser = XML_ParserCreate(nullptr);
        // The final 1 marks this as the last piece of input, which makes expat check that the
        // document is complete.
        const XML_Status status = XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1);
        benchmark::DoNotOptimize(status);
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}

// A listing of n jobs, packed, and its deflated bytes.
struct ListData {
    std::string packed;
    std::vector<unsigned char> deflated;
    // The job objects go away with the list at the end of the constructor; what remains for the
    // benchmarks is the packed bytes and their compressed form.
    explicit ListData(int n) {
        VxJobList jobs;
        for (int i = 0; i < n; ++i)
            jobs.push(listedJob(i));
        jobs.pack();
        packed.assign(jobs.packContents(), static_cast<size_t>(jobs.packSize()));
        deflated = deflate(packed);
    }
};

const ListData& listData(int n) {
    static std::map<int, ListData> all;
    auto at = all.find(n);
    // Looked up first because the ListData argument is built before emplace can see that the key
    // exists, which would pack up to 100000 jobs for nothing. References returned earlier stay
    // valid, since a std::map does not move its entries.
    if (at == all.end()) at = all.emplace(n, ListData(n)).first;
    return at->second;
}

void BM_UnpackList(benchmark::State& state) {
    std::string bytes = listData(static_cast<int>(state.range(0))).packed;
    for (auto _ : state) {
        // As in BM_Unpack, the list is local to the iteration, so freeing its jobs is part of the
        // measured time.
        VxJobList jobs;
        jobs.unpack(&bytes[0], static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(jobs.length());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_UncompressList(benchmark::State& state) {
    const ListData& d = listData(static_cast<int>(state.range(0)));
    inflateRuns(state, d.packed, d.deflated);
}

// MinTime adds a part to the reported name, as in BM_Unpack/min_time:1.000. That is why main names
// the benchmarks without an argument with a trailing slash: BM_Unpack/ is not the beginning of
// BM_UnpackXML/ or BM_UnpackList/.
BENCHMARK(BM_Pack)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_Unpack)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_PackXML)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_UnpackXML)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_Compress)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_Uncompress)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_ExpatBare)->Unit(benchmark::kMicrosecond)->MinTime(1);
// The argument is the number of jobs in the list. It must be the same for both list benchmarks, as
// main sets them against each other size by size.
BENCHMARK(BM_UnpackList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_UncompressList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!benchInit(argc, argv, args)) return 1;
    const Data& d = data();
    std::printf("job: %zu binary bytes, %zu deflated, %zu XML bytes\n", d.packed.size(), d.deflated.size(),
                d.xml.size());
    // Besides printing the sizes, this builds and caches both lists, so the list benchmarks find
    // their data ready.
    for (int n : {10000, 100000})
        std::printf("list of %d jobs: %zu binary bytes, %zu deflated\n", n, listData(n).packed.size(),
                    listData(n).deflated.size());
    BenchRatioReporter reporter;
    // The ratios below are read from this reporter, so it has to be the one the runs report to,
    // and the runs must come first.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of this run:\n");
    // The last argument is the target named at the top: 1.0 for the binary unpacks against
    // inflating, 3.0 for the XML unpack against the bare parse. The ratios that have no target
    // pass 0.
    reporter.ratio("binary unpack / uncompress", "BM_Unpack/", "BM_Uncompress/", 1.0);
    reporter.ratio("10k-job list unpack / uncompress", "BM_UnpackList/10000", "BM_UncompressList/10000", 1.0);
    reporter.ratio("100k-job list unpack / uncompress", "BM_UnpackList/100000", "BM_UncompressList/100000",
                   1.0);
    reporter.ratio("XML unpack / bare expat parse", "BM_UnpackXML/", "BM_ExpatBare/", 3.0);
    reporter.ratio("XML unpack / binary unpack", "BM_UnpackXML/", "BM_Unpack/", 0);
    reporter.ratio("bare expat parse / binary unpack", "BM_ExpatBare/", "BM_Unpack/", 0);
    reporter.ratio("binary pack / compress", "BM_Pack/", "BM_Compress/", 0);
    reporter.ratio("XML pack / binary pack", "BM_PackXML/", "BM_Pack/", 0);
    benchmark::Shutdown();
    return 0;
}
