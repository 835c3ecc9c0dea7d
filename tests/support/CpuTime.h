#ifndef VX_TESTS_SUPPORT_CPUTIME_H
#define VX_TESTS_SUPPORT_CPUTIME_H

#include <time.h>

// Processor seconds the calling thread spends in call: a test that bounds the cost of a
// call measures this rather than wall time, so that a busy machine does not fail it.
template <class Call>
double cpuSecondsOf(Call call) {
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    const double start = now();
    call();
    return now() - start;
}

// Bounds on processor time are written for a plain build; a build under AddressSanitizer
// runs several times slower, and scales them by this.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kCpuBoundScale = 5.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr double kCpuBoundScale = 5.0;
#else
inline constexpr double kCpuBoundScale = 1.0;
#endif
#else
inline constexpr double kCpuBoundScale = 1.0;
#endif

#endif
