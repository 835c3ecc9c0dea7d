#ifndef VX_TESTS_SUPPORT_WATCHEDCHILD_H
#define VX_TESTS_SUPPORT_WATCHEDCHILD_H

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

// Whether a child forked beside threads that allocate can allocate. The allocator of the
// AddressSanitizer runtime this project builds with takes no lock of its own around a
// fork, so such a child may wait for ever on one of its size classes, held by a thread
// the child does not have; glibc's allocator and ThreadSanitizer's take theirs.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kForkedChildAllocates = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kForkedChildAllocates = false;
#else
inline constexpr bool kForkedChildAllocates = true;
#endif
#else
inline constexpr bool kForkedChildAllocates = true;
#endif

// Runs body in a forked child and says how the child ended: "exit N", "signal N", or
// "hung" when it had not ended after seconds and was killed. body's result is the
// child's exit status unless body ends the process itself. Standard streams are flushed
// first, so nothing buffered is written twice.
inline std::string runWatchedChild(const std::function<int()>& body, int seconds) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return "no child";
    if (child == 0) _exit(body());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0) return "no status";
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return "hung";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

#endif
