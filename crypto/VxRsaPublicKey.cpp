#include "crypto/VxRsaPublicKey.h"

#include "crypto/monty.h"

VxLong VxRsaPublicKey::encrypt(const VxLong& m) const { return modexp(m, e, n); }

VxString VxRsaPublicKey::encrypt(const VxString& text) const {
    static const char kDigits[] = "0123456789abcdef";
    VxString result;
    VxString block;  // the password's bytes in hexadecimal
    block.secure(1);
    VxLong number;
    for (int at = 0; at < text.length(); at += kBlockBytes) {
        block.clear();
        for (int i = at; i < at + kBlockBytes; ++i) {
            const unsigned char byte = i < text.length() ? static_cast<unsigned char>(text.get(i)) : 0;
            block.append(kDigits[byte >> 4]);
            block.append(kDigits[byte & 0xF]);
        }
        number.hex(block.value());
        _blocktext(encrypt(number), kBlockDigits, result);
    }
    return result;
}
