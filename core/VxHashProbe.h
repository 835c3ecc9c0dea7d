#ifndef VX_CORE_VXHASHPROBE_H
#define VX_CORE_VXHASHPROBE_H

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/VxLimits.h"
#include "core/VxString.h"

// The key hash, probe path and growth rule shared by VxBaseHash and VxSimpleHash.
//
// Every hash lists its keys, and writes its entries on the wire, in slot order, so the
// slot an entry lands in is observable: the arithmetic here is fixed to the bit. It is
// 32-bit unsigned with wrap-around throughout, and a key byte counts as a signed 8-bit
// number, whatever the width of the platform's integers.
struct VxHashProbe {
    // Sum of s(b_i) * 7^i over the key's bytes (embedded NULs included), s(b) being the
    // byte read as -128..127. The empty key hashes to 0.
    static uint32_t hash(const VxString& key) {
        const char* p = key.value();
        const int n = key.length();
        uint32_t h = 0;
        uint32_t power = 1;
        int i = 0;
        // Four bytes per step, so the running power is one multiplication per four
        // bytes; the sum is the same as byte by byte.
        for (; i + 4 <= n; i += 4) {
            const uint32_t group = _s(p[i]) + 7u * _s(p[i + 1]) + 49u * _s(p[i + 2]) + 343u * _s(p[i + 3]);
            h += group * power;
            power *= 2401u;
        }
        for (; i < n; ++i) {
            h += _s(p[i]) * power;
            power *= 7u;
        }
        return h;
    }

    // A key byte as a signed 8-bit number, in 32-bit two's complement.
    static uint32_t _s(char b) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b))); }

    // Slot of probe k on the path of hash h in a table of n slots: probe 0 is h mod n,
    // probe k is (h + (2 << (k mod 32))) mod n, every offset taken from h itself. The
    // offset of k = 31 shifts out to 0, so probe 31 revisits probe 0 and probe 32 uses 2.
    static uint32_t slot(uint32_t h, uint32_t n, int k) {
        if (k == 0) return h % n;
        const uint32_t offset = 2u << (static_cast<uint32_t>(k) % 32u);
        return (h + offset) % n;
    }

    // Number of probes a walk makes. The table's rule is n/2 probes, but offsets repeat
    // with period 32, so probes 0..32 already reach every slot the path can reach and a
    // later probe only revisits a slot whose state the walk has seen. Stopping at 33
    // gives the same answers while keeping a miss in a big, loaded table cheap.
    static int probes(int64_t n) {
        const int64_t half = n / 2;
        return static_cast<int>(half < 33 ? half : 33);
    }

    // Whether two keys are the same key of a table: same length and the same bytes, NULs
    // and what follows them included. VxString equality stops at the first NUL, but the
    // hash reads every byte, so two keys it calls equal could lie on different paths; a
    // table that took them for one key would break its one-slot-per-key rule. For keys
    // without NUL bytes the two equalities agree.
    static bool same(const VxString& a, const VxString& b) {
        const int n = a.length();
        return n == b.length() && (n <= 0 || std::memcmp(a.value(), b.value(), static_cast<size_t>(n)) == 0);
    }

    // Capacity of a growth attempt starting from n: about four times as many slots,
    // plus 1 to 100 drawn from the process-wide generator.
    static int64_t grown(int64_t n) { return n * 4 + (std::rand() % 100) + 1; }

    // Whether a table of n slots holding count entries in its slots may grow once more
    // (entries in the overflow list do not count: growth seldom helps them): only while
    // even the largest attempt (4n + 100) stays within the slots vxlimit allows. A
    // failed insertion normally grows the table until the entry fits, but keys that
    // share one 32-bit hash share one path of at most 32 distinct slots, so growth alone
    // never places the 33rd of them, and the hash is a fixed polynomial that makes such
    // keys easy to forge. Past this bound an entry that does not fit goes to the overflow
    // list instead, so colliding keys cost memory in proportion to the entries. Ordinary
    // keys practically never meet it: growth is refused only below a load of about 1/2,
    // where a whole path of ordinary keys is occupied by chance almost never.
    static bool mayGrow(int64_t n, int64_t count) {
        const int64_t largest = n * 4 + 100;
        return largest <= vxlimit::HashSlotsPerEntry * count + vxlimit::HashSlotsSpare &&
               largest <= INT32_MAX;
    }
};

#endif
