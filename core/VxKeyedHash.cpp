#include "core/VxKeyedHash.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "core/VxKeyedHashTesting.h"

namespace {

// Calls of the kernel's source in a row that give no bytes (an interruption, or an answer
// of 0 that a system-call filter may give) before the draw turns to the device. Calls that
// give bytes are bounded by the key's size.
constexpr int kEmptyDraws = 8;

ssize_t kernelSource(void* out, size_t n, unsigned flags) { return getrandom(out, n, flags); }

std::atomic<VxRandomSource> source{&kernelSource};

bool fromKernel(unsigned char* p, size_t n) {
    const VxRandomSource draw = source.load(std::memory_order_acquire);
    size_t got = 0;
    for (int empty = 0; got < n && empty < kEmptyDraws;) {
        const ssize_t r = draw(p + got, n - got, GRND_NONBLOCK);
        if (r > 0) {
            got += static_cast<size_t>(r) < n - got ? static_cast<size_t>(r) : n - got;
            empty = 0;
        } else if (r == 0 || errno == EINTR) {
            ++empty;
        } else {
            break;  // no such call, or a pool not yet ready
        }
    }
    return got == n;
}

// An old kernel without the call, a pool not yet ready, or a filter that answers it with
// nothing: the device reads as well.
bool fromDevice(unsigned char* p, size_t n) {
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
    for (size_t got = 0; ok && got < n;) {
        const ssize_t r = read(fd, p + got, n - got);
        if (r > 0) {
            got += static_cast<size_t>(r);
        } else if (r == 0 || errno != EINTR) {
            ok = false;
        }
    }
    close(fd);
    return ok;
}

uint64_t clockNanos(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// The secret every key of the process comes from. Without a random source it is made of
// what an outsider knows least about the process: where its code, data and stack lie,
// the clocks to the nanosecond and its id, folded through the hash.
VxKeyedHash::Key secret() {
    static const VxKeyedHash::Key key = [] {
        VxKeyedHash::Key k{0, 0};
        if (_vx_keyed_hash_draw(&k, sizeof k)) return k;
        static const char here = 0;
        const char there = 0;
        const uint64_t parts[] = {reinterpret_cast<uintptr_t>(&here),   reinterpret_cast<uintptr_t>(&there),
                                  reinterpret_cast<uintptr_t>(&secret), clockNanos(CLOCK_REALTIME),
                                  clockNanos(CLOCK_MONOTONIC),          clockNanos(CLOCK_PROCESS_CPUTIME_ID),
                                  static_cast<uint64_t>(getpid())};
        const char* bytes = reinterpret_cast<const char*>(parts);
        k.k0 = VxKeyedHash::hash(k, 0, bytes, sizeof parts);
        k.k1 = VxKeyedHash::hash(k, 1, bytes, sizeof parts);
        return k;
    }();
    return key;
}

std::atomic<bool> forced{false};
VxKeyedHash::Key forcedKey{0, 0};

}  // namespace

VxKeyedHash::Key VxKeyedHash::processKey() {
    if (forced.load(std::memory_order_acquire)) return forcedKey;
    return secret();
}

VxKeyedHash::Key VxKeyedHash::freshKey() {
    // Two hashes of a count under the secret: unlike the secret itself, a new key per call.
    static std::atomic<uint64_t> count{0};
    const uint64_t n = count.fetch_add(1, std::memory_order_relaxed);
    const Key s = secret();
    return Key{hash(s, 2 * n + 2, nullptr, 0), hash(s, 2 * n + 3, nullptr, 0)};
}

void _vx_keyed_hash_process_key(const VxKeyedHash::Key* key) {
    if (key == nullptr) {
        forced.store(false, std::memory_order_release);
        return;
    }
    forcedKey = *key;
    forced.store(true, std::memory_order_release);
}

bool _vx_keyed_hash_draw(void* out, size_t n) {
    unsigned char* p = static_cast<unsigned char*>(out);
    return fromKernel(p, n) || fromDevice(p, n);
}

void _vx_keyed_hash_source(VxRandomSource draw) {
    source.store(draw != nullptr ? draw : &kernelSource, std::memory_order_release);
}
