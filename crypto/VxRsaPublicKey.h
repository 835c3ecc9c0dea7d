#ifndef VX_CRYPTO_VXRSAPUBLICKEY_H
#define VX_CRYPTO_VXRSAPUBLICKEY_H

#include <memory>

#include "core/VxString.h"
#include "crypto/VxLong.h"

class VxModContext;

// An RSA public key (modulus n, exponent e) and the text form of an encrypted password:
// the password's bytes in blocks of 16, the last one completed with zero bytes, each
// block raised to e modulo n without padding (the form the supervisor decrypts) and
// written as exactly 64 lower-case hexadecimal digits. The reader cuts the text into
// pieces of 64 characters, so the format cannot carry a modulus above 256 bits. Nothing
// here runs in constant time.
class VxRsaPublicKey {
public:
    VxRsaPublicKey() = default;

    VxLong encrypt(const VxLong& m) const;         // m to the power e modulo n
    VxString encrypt(const VxString& text) const;  // the encrypted text

    VxLong n;  // modulus
    VxLong e;  // public exponent

    static const int kBlockBytes = 16;   // password bytes per block
    static const int kBlockDigits = 64;  // digits per encrypted block

protected:
    // The power context of the modulus n, made on first use and kept while n stays the
    // same (copies of the key share it); null when n is below 2.
    std::shared_ptr<const VxModContext> _context() const;
    // Appends the digits of x with leading zeros up to at least digits characters.
    static void _blocktext(const VxLong& x, int digits, VxString& out) { x.appendhex(out, digits); }

private:
    mutable std::shared_ptr<const VxModContext> _kept;  // read and set atomically
};

#endif
