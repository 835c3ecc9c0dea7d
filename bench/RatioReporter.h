#ifndef VX_BENCH_RATIOREPORTER_H
#define VX_BENCH_RATIOREPORTER_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// The console report, keeping each benchmark's CPU time per iteration (the median of
// its repetitions) so that main can print ratios of one run. CPU time, not wall time: a
// machine shared with other work stretches the latter.
class RatioReporter : public benchmark::ConsoleReporter {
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
    // Prints the time of a over that of b ("name/args" each) beside the target.
    void ratio(const std::string& what, const std::string& a, const std::string& b, double target) const {
        auto x = times.find(a), y = times.find(b);
        if (x == times.end() || y == times.end() || y->second <= 0) return;
        const double r = x->second / y->second;
        std::printf("%-44s %6.3f  (target %s %.2f)%s\n", what.c_str(), r, "<=", target,
                    r <= target ? "" : "  MISSED");
    }
    std::map<std::string, double> times;
};

#endif
