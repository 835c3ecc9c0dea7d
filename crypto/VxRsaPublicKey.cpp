/*
 * Encrypts numbers and texts by modular powers. A text is turned block by block into hexadecimal,
 * read back as a number, encrypted and appended at fixed width. The blocks share one modulus
 * context, which is looked up for each block and rebuilt when n has changed.
 */
#include "crypto/VxRsaPublicKey.h"

#include "crypto/VxModContext.h"
#include "crypto/monty.h"

std::shared_ptr<const VxModContext> VxRsaPublicKey::_context() const {
    if (!(n > VxLong(1))) return nullptr;
    std::shared_ptr<const VxModContext> kept = std::atomic_load(&_kept);
    if (kept && kept->matches(n.magnitude())) return kept;
    kept = std::make_shared<const VxModContext>(n.magnitude());
    // Threads that miss together may each build a context; the last store stays, and each caller's
    // own pointer keeps its context alive during the power.
    std::atomic_store(&_kept, kept);
    return kept;
}

VxLong VxRsaPublicKey::encrypt(const VxLong& m) const {
    const std::shared_ptr<const VxModContext> context = _context();
    return context ? modexp(m, e, *context) : modexp(m, e, n);
}

VxString VxRsaPublicKey::encrypt(const VxString& text) const {
    static const char kDigits[] = "0123456789abcdef";
    VxString result;
    VxString block;  // the password's bytes in hexadecimal
    block.secure(1);
    VxLong number;
    for (int at = 0; at < text.length(); at += kBlockBytes) {
        block.clear();
        for (int i = at; i < at + kBlockBytes; ++i) {
            // Unsigned, so that byte >> 4 stays within 0 to 15 as an index.
            const unsigned char byte = i < text.length() ? static_cast<unsigned char>(text.get(i)) : 0;
            block.append(kDigits[byte >> 4]);
            block.append(kDigits[byte & 0xF]);
        }
        number.hex(block.value());
        _blocktext(encrypt(number), kBlockDigits, result);
    }
    return result;
}
