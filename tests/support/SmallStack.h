#ifndef VX_TESTS_SUPPORT_SMALLSTACK_H
#define VX_TESTS_SUPPORT_SMALLSTACK_H

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

// Runs body on a thread whose stack is small (256 KiB unless told otherwise) and waits
// for it. A test of code that must not recurse once per level of a deep input runs its
// input this way, so a recursive version crashes in every build instead of passing
// wherever the default stack happens to be large enough. The assertion macros work
// inside body; a fatal one ends body only.
inline void runOnSmallStack(const std::function<void()>& body, size_t stackBytes = 256 * 1024) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stackBytes), 0);
    void* (*run)(void*) = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    pthread_t thread;
    int created = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attr);
    ASSERT_EQ(created, 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

#endif
