// Paths from any platform: kinds, rooting, stripping, chomping, splitting and matching
// over arbitrary texts, and translation through a path map decoded from the input and
// through one built from its lines.
//
// The input: an options byte (bits 0-2 the separator kind for strip, bits 3-6 the
// chomp count plus 2, bit 7 the XML form of the map), two bytes (big-endian) counting
// the map's bytes, the map's record bytes, then lines: the path, a directory, a prefix,
// and "from<TAB>to" pairs for a second map.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/VxLimits.h"
#include "core/VxPath.h"
#include "core/VxPathMap.h"
#include "core/VxString.h"
#include "core/VxStringList.h"
#include "fuzz/FuzzCheck.h"

using fuzzcheck::check;
using fuzzcheck::sameBytes;

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::vector<VxString> lines(const char* p, size_t n) {
    std::vector<VxString> out;
    size_t start = 0;
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || p[i] == '\n') {
            out.emplace_back(p + start, static_cast<int>(i - start));
            start = i + 1;
        }
    }
    return out;
}

int componentCount(const VxString& path) {
    VxStringList parts;
    VxPath::split(path, parts);
    return parts.length();
}

void checkStatics(const VxString& path, const VxString& prefix, int count) {
    const VxString normal = VxPath::normalize(path);
    check(normal.length() == path.length());
    for (int i = 0; i < path.length(); ++i)
        check(normal.get(i) == (path.get(i) == '\\' ? '/' : path.get(i)));

    // The components are the path without its separators.
    VxStringList parts;
    VxPath::split(path, parts);
    VxString joined, bare;
    for (int i = 0; i < parts.length(); ++i) {
        const VxString* part = parts.get(i);
        check(part->length() > 0);
        for (int j = 0; j < part->length(); ++j)
            check(!isSeparator(part->get(j)));
        joined += *part;
    }
    for (int i = 0; i < path.length(); ++i)
        if (!isSeparator(path.get(i))) bare += path.get(i);
    check(sameBytes(joined, bare));

    // Chomping keeps a leading part of the path and ends with "/".
    const VxString chomped = VxPath::chomp(path, count);
    check(chomped.length() > 0 && chomped.get(chomped.length() - 1) == '/');
    if (chomped.length() > 1)
        check(chomped.length() - 1 <= path.length() &&
              sameBytes(chomped.substr(0, chomped.length() - 1), path.substr(0, chomped.length() - 1)));

    const int matched = VxPath::match(prefix, path);
    check(matched >= 0 && matched <= componentCount(prefix));
    check(VxPath::match(path, path) == parts.length());
}

void checkObject(const VxString& path, const VxString& dir, const VxString& prefix, int kind) {
    VxPath p(path);
    check(p.pathtype() == VxPath::analyse(path));
    check(p.pathtypestring().length() > 0);

    const VxString stripped = p.strip(prefix, kind);
    if (VxPath::match(prefix, path) == 0) check(sameBytes(stripped, path));
    check(stripped.length() <= path.length() + componentCount(path));

    const bool full = p.isFullPath();
    p.root(dir);
    if (full) {
        check(sameBytes(p.value(), path));
    } else {
        const bool slash = dir.length() > 0 && dir.get(dir.length() - 1) == '/';
        check(sameBytes(p.value(), dir + (slash ? "" : "/") + path));
        check(p.pathtype() == VxPath::analyse(p.value()));
    }
}

void checkTranslate(const VxString& path, VxPathMap& map) {
    const VxPath p(path);
    const VxString out = p.translate(map);
    check(sameBytes(out, path) || out.length() <= vxlimit::TranslatedPathBytes);
    check(sameBytes(p.value(), path));
    VxPathMap copy(map);
    check(sameBytes(p.translate(copy), out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 20)) return 0;
    const int kind = data[0] & 7;
    const int count = ((data[0] >> 3) & 15) - 2;
    const bool xml = (data[0] & 0x80) != 0;
    size_t mapSize = (static_cast<size_t>(data[1]) << 8) | data[2];
    if (mapSize > size - 3) mapSize = size - 3;
    std::string mapBytes(reinterpret_cast<const char*>(data + 3), mapSize);
    if (xml) mapBytes = "<pack>\n" + mapBytes + "\n</pack>";
    const std::vector<VxString> text =
        lines(reinterpret_cast<const char*>(data + 3 + mapSize), size - 3 - mapSize);
    const VxString path = text[0];
    const VxString dir = text.size() > 1 ? text[1] : VxString();
    const VxString prefix = text.size() > 2 ? text[2] : VxString();

    checkStatics(path, prefix, count);
    checkObject(path, dir, prefix, kind);

    VxPathMap empty;
    check(sameBytes(VxPath(path).translate(empty), path));

    VxPathMap decoded;
    char* p = mapBytes.empty() ? nullptr : &mapBytes[0];
    if (xml) {
        decoded.unpackXML(p, static_cast<int>(mapBytes.size()));
    } else {
        decoded.unpack(p, static_cast<int>(mapBytes.size()));
    }
    checkTranslate(path, decoded);

    VxPathMap built;
    for (size_t i = 3; i < text.size(); ++i) {
        const VxString& line = text[i];
        int tab = 0;
        while (tab < line.length() && line.get(tab) != '\t')
            ++tab;
        built.addToDirectMap(line.substr(0, tab), line.substr(tab + 1, line.length()));
    }
    checkTranslate(path, built);
    return 0;
}
