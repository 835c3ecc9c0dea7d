// Encrypted password texts: decrypting any text must not fault and gives at most 32
// bytes per 64-character piece, none of them zero; encrypting any password and
// decrypting it again gives the password back without its zero bytes, under a key whose
// modulus leaves many blocks below 2^224 (written with leading zeros).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/VxString.h"
#include "crypto/VxRsaPrivateKey.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

const VxRsaPrivateKey& key(int which) {
    static VxRsaPrivateKey keys[2];
    static bool made = false;
    if (!made) {
        // moduli of 253 and 227 bits
        check(keys[0].create("0123456789abcdef", "fedcba9876543210"));
        check(keys[1].create("\002ABCDEFGHIJKLMN", "\003abcdefghijklmn"));
        check(keys[1].n.magnitude().bits() > 129 && keys[1].n.magnitude().bits() <= 256);
        made = true;
    }
    return keys[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const VxString input(reinterpret_cast<const char*>(data), static_cast<int>(size));

    const VxString plain = key(0).decrypt(input);
    check(plain.length() <= 32 * ((input.length() + 63) / 64));
    check(std::memchr(plain.value(), 0, size_t(plain.length())) == nullptr);

    const VxString cipher = key(1).encrypt(input);
    check(cipher.length() == 64 * ((input.length() + 15) / 16));
    const VxString back = key(1).decrypt(cipher);
    int at = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) continue;
        check(at < back.length() && back.get(at) == char(data[i]));
        ++at;
    }
    check(at == back.length());
    return 0;
}
