#ifndef VX_TESTS_CRYPTO_WORDWATCH_H
#define VX_TESTS_CRYPTO_WORDWATCH_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/VxLong.h"
#include "crypto/VxWordAlloc.h"

// Watches every block the big-integer code allocates and gives back: a guard pattern
// after each block catches a write past its end, and each block handed back must hold
// only zero bytes.
class WordWatch {
public:
    struct Release {
        size_t bytes;
        bool zeroed;   // every byte was 0 when it came back
        bool guarded;  // the guard after the block was intact
    };

    WordWatch() {
        _active = this;
        vx_internal::vx_word_allocator = {allocate, release};
    }
    ~WordWatch() {
        vx_internal::vx_word_allocator = vx_internal::vx_string_default_allocator();
        _active = nullptr;
    }
    WordWatch(const WordWatch&) = delete;
    WordWatch& operator=(const WordWatch&) = delete;

    std::vector<size_t> allocs;
    std::vector<Release> releases;

    // Every release so far zeroed and guarded; the first offender is reported.
    ::testing::AssertionResult clean() const {
        for (size_t i = 0; i < releases.size(); ++i) {
            if (!releases[i].zeroed)
                return ::testing::AssertionFailure()
                       << "release " << i << " (" << releases[i].bytes << " bytes) was not zeroed";
            if (!releases[i].guarded)
                return ::testing::AssertionFailure()
                       << "release " << i << " (" << releases[i].bytes << " bytes) was written past its end";
        }
        return ::testing::AssertionSuccess() << releases.size() << " releases";
    }

private:
    static constexpr size_t kGuard = 16;
    static constexpr unsigned char kGuardByte = 0xA5;

    static char* allocate(size_t bytes) {
        _active->allocs.push_back(bytes);
        char* block = static_cast<char*>(std::malloc(bytes + kGuard));
        if (!block) return nullptr;
        std::memset(block, 0x5A, bytes);  // garbage, as fresh memory may hold
        std::memset(block + bytes, kGuardByte, kGuard);
        return block;
    }
    static void release(char* p, size_t bytes) {
        const unsigned char* block = reinterpret_cast<const unsigned char*>(p);
        bool zeroed = true, guarded = true;
        for (size_t i = 0; i < bytes; ++i)
            zeroed = zeroed && block[i] == 0;
        for (size_t i = 0; i < kGuard; ++i)
            guarded = guarded && block[bytes + i] == kGuardByte;
        _active->releases.push_back({bytes, zeroed, guarded});
        std::free(p);
    }

    static inline WordWatch* _active = nullptr;
};

// A number from the text stringvalue() prints: an optional "-" (the sign flag, also on
// zero) and hexadecimal digits.
inline VxLong number(const std::string& text) {
    VxLong x;
    const bool negative = !text.empty() && text[0] == '-';
    x.hex(text.c_str() + (negative ? 1 : 0));
    x.negative(negative);
    return x;
}

inline std::string text(const VxLong& x) { return x.stringvalue().value(); }

// The length invariant: no zero word on top, and no length past the allocation.
inline ::testing::AssertionResult wellformed(const VxUnit& u) {
    if (u.length() > uint32_t(u.capacity()))
        return ::testing::AssertionFailure() << "length " << u.length() << " past capacity " << u.capacity();
    if (u.length() > 0 && u.get(u.length() - 1) == 0)
        return ::testing::AssertionFailure() << "top word of " << u.length() << " is 0";
    return ::testing::AssertionSuccess();
}

#endif
