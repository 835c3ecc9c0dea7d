#ifndef VX_CORE_VXDECODEBUDGET_H
#define VX_CORE_VXDECODEBUDGET_H

#include <cstdint>

#include "core/VxLimits.h"

// The memory one decode of peer or file bytes may build. A decode builds an element for
// every item field it reads, and an element may be thousands of times larger than the
// twelve bytes of its field, so a small body could otherwise build gigabytes. A decode
// (binary or XML: one top-level record with everything nested in it) opens a budget of
// vxlimit::DecodeBytesPerInputByte per input byte plus vxlimit::DecodeBytesSpare; each
// element is counted by its object size as it is made, each text by the buffer it grows.
// Once the count passes the budget the decode stops as it stops at a forged field.
//
// The budget is the thread's: a decode runs on one thread, and the records nested in it
// reach the budget without carrying it. A decode opened inside an open one (bytes of a
// record read from within another decode) counts against the outer budget.
class VxDecodeBudget {
public:
    // Opens the budget of a decode of inputBytes bytes, unless one is open already.
    explicit VxDecodeBudget(int64_t inputBytes);
    ~VxDecodeBudget();
    VxDecodeBudget(const VxDecodeBudget&) = delete;
    VxDecodeBudget& operator=(const VxDecodeBudget&) = delete;

    // Bytes the open decode has built so far.
    int64_t built() const { return _state.built; }

    // Counts bytes about to be built; false once the open decode has passed its budget
    // (and for every later charge of that decode). Outside a decode it counts nothing.
    static bool charge(int64_t bytes) {
        State& s = _state;
        if (!s.open) return true;
        s.built += bytes;
        if (s.built > s.limit) s.passed = true;
        return !s.passed;
    }
    // Whether the open decode has passed its budget.
    static bool passed() { return _state.passed; }

private:
    struct State {
        bool open;
        bool passed;
        int64_t built;
        int64_t limit;
    };
    static thread_local State _state;
    bool _outer;  // this scope opened the budget (and closes it)
};

#endif
