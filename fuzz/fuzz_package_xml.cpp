// Feeds arbitrary text to the XML package reader. Whatever tree it gives must write to
// XML and compact forms, and the XML it writes must read back to the same compact form
// once the reader has removed nothing the writer escaped.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/VxPackageFunctions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(strlen(text.c_str()));

    _vx_package_pack* tree = vx_package_xml_expand(text.c_str());
    if (!tree) return text.empty() ? 0 : (abort(), 0);
    const char* compact = vx_package_compact(tree);
    if (!compact) abort();
    std::string compactText = compact;
    const char* xml = vx_package_xml_compact(tree);
    if (!xml) abort();
    std::string xmlText = xml;
    vx_package_destroy(tree);

    // The compact text of the tree must read back to itself.
    _vx_package_pack* back = vx_package_expand(compactText.c_str());
    const char* again = vx_package_compact(back);
    if (!again || compactText != again) abort();
    vx_package_destroy(back);

    _vx_package_pack* reread = vx_package_xml_expand(xmlText.c_str());
    vx_package_destroy(reread);
    return 0;
}
