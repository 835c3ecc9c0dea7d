#ifndef VX_BENCH_BENCHRATIOREPORTER_H
#define VX_BENCH_BENCHRATIOREPORTER_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The console report, keeping each benchmark's CPU time per iteration for the ratios of
// one run (the CPU time, not the wall time: a machine shared with other work stretches
// the latter; the median when the runs are repeated). A benchmark is named by its
// function name, "/" and its arguments: "BM_Pack<Job>/10000", "BM_Unpack/".
class BenchRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (single || run.aggregate_name == "median")
                times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints the ratio of a's time to b's, against the target when there is one (> 0).
    void ratio(const std::string& what, const std::string& a, const std::string& b, double target) const {
        auto x = times.find(a), y = times.find(b);
        if (x == times.end() || y == times.end() || y->second <= 0) return;
        const double r = x->second / y->second;
        if (target > 0)
            std::printf("%-44s %6.3f  (target %s %.2f)%s\n", what.c_str(), r, "<=", target,
                        r <= target ? "" : "  MISSED");
        else
            std::printf("%-44s %6.3f\n", what.c_str(), r);
    }
    std::map<std::string, double> times;
};

#endif
