#ifndef VX_CORE_VXKEYEDHASH_H
#define VX_CORE_VXKEYEDHASH_H

#include <cstddef>
#include <cstdint>
#include <cstring>

// A keyed hash of byte strings for tables whose keys come from outside (peers, files,
// callers): SipHash with one compression round per eight bytes and three finishing
// rounds. Whoever does not know the key cannot tell which strings share a hash, so
// strings that pile up in one place of a table cannot be made in advance. The key of
// the process is drawn from the kernel's random source when first asked for.
class VxKeyedHash {
public:
    struct Key {
        uint64_t k0;
        uint64_t k1;
    };

    // The key the process's tables start from.
    static Key processKey();
    // A key no earlier call gave and no one outside the process can work out: for a
    // table whose walks grew long, as they do when its keys were chosen against its key.
    static Key freshKey();

    // The hash of the n bytes at p.
    static uint64_t hash(const Key& key, const char* p, size_t n) { return sip<1, 3>(key, nullptr, p, n); }
    // The hash of word (its eight bytes, least significant first) followed by the n bytes
    // at p: for a table whose keys compare equal past a point of their own (such as up to
    // a NUL), with what sets them apart in word, where no bytes can stand for it.
    static uint64_t hash(const Key& key, uint64_t word, const char* p, size_t n) {
        return sip<1, 3>(key, &word, p, n);
    }

    // The rounds made variable so that the common four-round form can be checked against
    // its published values.
    template <int Compress, int Finish>
    static uint64_t sip(const Key& key, const uint64_t* word, const char* p, size_t n) {
        State s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
                key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
        size_t total = n;
        if (word != nullptr) {
            s.take<Compress>(*word);
            total += 8;
        }
        const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
        const size_t whole = n & ~size_t{7};
        for (size_t i = 0; i < whole; i += 8)
            s.take<Compress>(_load(u + i));
        // The last word: what is left of the bytes, and the total length's low byte on top.
        s.take<Compress>(_tail(u + whole, n - whole) | (static_cast<uint64_t>(total) << 56));
        s.v2 ^= 0xff;
        for (int r = 0; r < Finish; ++r)
            s.round();
        return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    }

private:
    struct State {
        uint64_t v0, v1, v2, v3;

        static uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
        void round() {
            v0 += v1;
            v1 = rotl(v1, 13);
            v1 ^= v0;
            v0 = rotl(v0, 32);
            v2 += v3;
            v3 = rotl(v3, 16);
            v3 ^= v2;
            v0 += v3;
            v3 = rotl(v3, 21);
            v3 ^= v0;
            v2 += v1;
            v1 = rotl(v1, 17);
            v1 ^= v2;
            v2 = rotl(v2, 32);
        }
        template <int Compress>
        void take(uint64_t m) {
            v3 ^= m;
            for (int r = 0; r < Compress; ++r)
                round();
            v0 ^= m;
        }
    };

    // Eight bytes read as a little-endian number, whatever the platform's order.
    static uint64_t _load(const unsigned char* p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        v = __builtin_bswap64(v);
#endif
        return v;
    }
    // The n < 8 bytes at p, the same way.
    static uint64_t _tail(const unsigned char* p, size_t n) {
        uint64_t v = 0;
        switch (n) {
        case 7: v |= static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
        case 6: v |= static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
        case 5: v |= static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
        case 4: v |= static_cast<uint64_t>(p[3]) << 24; [[fallthrough]];
        case 3: v |= static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
        case 2: v |= static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
        case 1: v |= static_cast<uint64_t>(p[0]); break;
        default: break;
        }
        return v;
    }
};

#endif
