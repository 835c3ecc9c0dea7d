#ifndef VX_CRYPTO_VXRSAPRIVATEKEY_H
#define VX_CRYPTO_VXRSAPRIVATEKEY_H

#include "core/VxString.h"
#include "crypto/VxRsaPublicKey.h"

// An RSA key pair: the public key and its two primes p <= q. For tests and
// administration tools; the library itself only encrypts. Decryption derives the private
// exponent from e, p and q each time and works by the Chinese remainder theorem.
class VxRsaPrivateKey : public VxRsaPublicKey {
public:
    VxRsaPrivateKey() = default;

    // Makes a key pair from two seed texts: p and q are the first probable primes at or
    // above the seeds read as big-endian numbers (bytes widened as signed chars), e the
    // smallest odd number from 50001 up without a common divisor with p - 1 and q - 1.
    // Returns 0 and leaves the key as it was when a seed's number is below 2 or both
    // seeds lead to the same prime; else 1.
    int create(const char* seed1, const char* seed2);

    VxLong decrypt(const VxLong& c) const;
    // The plain text of an encrypted text, without its zero bytes (the completion of the
    // last block among them). Cut into 64-character pieces; each decrypted block counts
    // at least 32 digits, so a block that decrypts to zero keeps the pairs aligned.
    VxString decrypt(const VxString& text) const;

    VxLong p;
    VxLong q;
};

#endif
