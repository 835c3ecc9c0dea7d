// Feeds arbitrary text to both compact package readers. Both must read the same tree
// (the class cannot tell absent from empty, which the compact form does not show), and
// the compact form of what was read must read back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/VxPackageDecode.h"
#include "core/VxPackage.h"
#include "core/VxPackageFunctions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(strlen(text.c_str()));  // the plain reader stops at the first NUL

    _vx_package_pack* plain = vx_package_expand(text.c_str());
    std::string plainText;
    if (plain) {
        const char* out = vx_package_compact(plain);
        if (!out) abort();
        plainText = out;
        // The XML and outline forms indent by depth, so their size grows with its
        // square; they are exercised on short texts only to keep the run fast.
        if (text.size() < 2048 && !vx_package_xml_compact(plain)) abort();
    }
    vx_package_destroy(plain);

    VxPackage node;
    bool starts = node.expand(VxString(text.c_str()));
    VxString classText = node.compact();
    if (plain && plainText != std::string(classText.value(), classText.length())) abort();
    if (!text.empty() && text[0] != '(' && (starts || plainText != "(=)")) abort();

    VxPackage again;
    if (!again.expand(classText)) abort();
    VxString twice = again.compact();
    if (!(twice == classText) || twice.length() != classText.length()) abort();

    if (text.size() < 2048) vxdecodepackage(VxString(text.c_str()));
    return 0;
}
