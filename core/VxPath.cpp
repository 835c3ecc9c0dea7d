/*
 * Classifies path texts as Windows, UNC, Unix or host:path and edits them as bytes, without asking
 * the file system. The kind is worked out from the text alone and kept beside it, so the
 * absolute-path test reads the stored kind, and rooting a path must work it out again. Stripping,
 * matching and splitting share one scanner that accepts both separators and yields offsets into
 * the text. Translation runs the map's pairs one after another under limits on scanning and
 * growth.
 */
#include "core/VxPath.h"

#include <string.h>

#include <vector>

#include "core/VxLimits.h"
#include "core/VxPathMap.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A component of a path text: its first byte and its length.
struct Component {
    int start;
    int length;
};

// Runs of separators count as one and leading or trailing ones add nothing: "a//b/" gives {0, 1}
// and {3, 1}. The entries are offsets into path, so they hold only while that text is unchanged.
std::vector<Component> components(const VxString& path) {
    std::vector<Component> out;
    const char* p = path.value();
    int n = path.length();
    int i = 0;
    while (i < n) {
        while (i < n && isSeparator(p[i]))
            ++i;
        int start = i;
        while (i < n && !isSeparator(p[i]))
            ++i;
        if (i > start) out.push_back({start, i - start});
    }
    return out;
}

bool sameComponent(const VxString& a, Component ca, const VxString& b, Component cb) {
    // Equal lengths are required first, which keeps the byte loop inside both components.
    if (ca.length != cb.length) return false;
    const char* pa = a.value() + ca.start;
    const char* pb = b.value() + cb.start;
    for (int i = 0; i < ca.length; ++i)
        if (pa[i] != pb[i]) return false;
    return true;
}

// A drive path such as "C:/dir" or "C:\dir": letter, colon, separator.
bool hasDrivePrefix(const VxString& path) {
    return path.length() > 2 && isAsciiLetter(path.get(0)) && path.get(1) == ':' && isSeparator(path.get(2));
}

}  // namespace

int VxPath::type() { return vxtype::VxPath; }

VxString VxPath::pathtypestring() const {
    switch (_kind) {
    case Unc: return VxString("unc");
    case Dos: return VxString("dos");
    case Unix: return VxString("unix");
    case Nfs: return VxString("nfs");
    default: return VxString("unknown");
    }
}

bool VxPath::component(const VxString& name) {
    const char* bytes = name.value();
    size_t length = static_cast<size_t>(name.length());
    if (length == 0 || (length == 1 && bytes[0] == '.') ||
        (length == 2 && bytes[0] == '.' && bytes[1] == '.'))
        return false;
    // The search covers the counted length, so a NUL inside the name is found instead of ending
    // the check early.
    return memchr(bytes, '/', length) == nullptr && memchr(bytes, '\0', length) == nullptr;
}

int VxPath::analyse(const VxString& path) {
    const char* p = path.value();
    int n = path.length();
    if (n == 0) return Unknown;
    // A backslash anywhere decides first, so "/a\b" counts as a Windows path.
    for (int i = 0; i < n; ++i)
        if (p[i] == '\\') return (n > 2 && p[0] == '\\' && p[1] == '\\') ? Unc : Dos;
    if (p[0] == '/') return Unix;
    // Two bytes cannot hold a drive prefix, and a text as short as "C:" stays Unknown instead of
    // reaching the host:path test.
    if (n <= 2) return Unknown;
    if (isAsciiLetter(p[0]) && p[1] == ':' && p[2] == '/') return Dos;
    // host:path when a ":" comes before the first "/"; "C:x" is therefore nfs.
    for (int i = 0; i < n; ++i) {
        if (p[i] == ':') return Nfs;
        if (p[i] == '/') return Unknown;
    }
    return Unknown;
}

bool VxPath::isFullPath() const {
    switch (_kind) {
    case Dos: return hasDrivePrefix(_path);
    case Unix: return _path.get(0) == '/';
    case Unc:
    case Nfs: return true;
    default: return false;
    }
}

void VxPath::root(const VxString& dir) {
    if (isFullPath()) return;
    VxString rooted(dir);
    // An empty dir also gets the "/", so "a/b" becomes "/a/b"; a dir of "/home/" gets no second
    // one.
    if (dir.length() == 0 || dir.get(dir.length() - 1) != '/') rooted += '/';
    rooted += _path;
    _path = rooted;
    // isFullPath() relies on the stored kind, so it must follow the new text: "a/b" was Unknown,
    // "/home/a/b" is Unix.
    _kind = analyse(_path);
}

// With prefix "/a/b", the path "/a/b/c" and kind Unix, match() gives 2, so output starts at the
// third component and the result is "/c". When no component is left over, the result is empty.
VxString VxPath::strip(const VxString& prefix, int kind) const {
    int n = match(prefix, _path);
    // Without a match the path is returned as it stands, keeping its own separators whatever kind
    // says.
    if (n == 0) return _path;
    const char* separator = "";
    if (kind == Unknown || kind == Unix || kind == Nfs)
        separator = "/";
    else if (kind == Unc || kind == Dos)
        separator = "\\";
    std::vector<Component> parts = components(_path);
    VxString out;
    for (size_t i = size_t(n); i < parts.size(); ++i) {
        out += separator;
        out.append(_path.value() + parts[i].start, parts[i].length);
    }
    return out;
}

// Works backwards with i on the last byte kept. For "/a/b/c" and a count of 1, i moves from 5 to
// 3, and "/a/b" plus the closing "/" gives "/a/b/".
VxString VxPath::chomp(const VxString& path, int count) {
    const char* p = path.value();
    int i = path.length() - 1;
    for (int c = 0; c < count && i >= 0; ++c) {
        while (i >= 0 && p[i] == '/')
            --i;
        while (i >= 0 && p[i] != '/')
            --i;
        // Dropping the whole run of slashes before the removed component leaves just the one added
        // at the end.
        while (i >= 0 && p[i] == '/')
            --i;
    }
    // Nothing is left, because the path was empty or count used up its components; a relative "a"
    // also ends as "/".
    if (i < 0) return VxString("/");
    VxString out(p, i + 1);
    out += '/';
    return out;
}

VxString VxPath::normalize(const VxString& path) {
    VxString out(path);
    for (int i = 0; i < out.length(); ++i)
        if (out.get(i) == '\\') out.set(i, '/');
    return out;
}

int VxPath::match(const VxString& prefix, const VxString& path) {
    std::vector<Component> pre = components(prefix);
    std::vector<Component> whole = components(path);
    // This check also keeps whole[i] in range in the loop below.
    if (whole.size() < pre.size()) return 0;
    int equal = 0;
    for (size_t i = 0; i < pre.size(); ++i)
        if (sameComponent(prefix, pre[i], path, whole[i])) ++equal;
    return equal;
}

// Components are appended in path order as new strings, so "/a//b/" adds "a" and "b".
void VxPath::split(const VxString& path, VxStringList& out) {
    for (const Component& c : components(path)) {
        out.pushOwned(new VxString(path.value() + c.start, c.length));
    }
}

namespace {

// Occurrences of key in text that a caseless replacement finds, left to right, a found
// part not searched again. Both texts are already case-folded. A key compares up to and
// including its first NUL byte, as string comparison does, but needs its whole length of
// room in the text.
long long countOccurrences(const VxString& text, const VxString& key) {
    const char* t = text.value();
    int len = text.length();
    int n = key.length();
    const char* z = static_cast<const char*>(memchr(key.value(), 0, size_t(n)));
    size_t compared = z ? size_t(z - key.value()) + 1 : size_t(n);
    long long count = 0;
    int from = 0;
    while (n <= len - from) {
        // The searched length lets a match start no later than len - n. With len 10, n 5 and 3
        // compared bytes, 8 bytes are searched from 0, so the last possible start is 5.
        const void* m = memmem(t + from, size_t(len - n - from) + compared, key.value(), compared);
        if (m == nullptr) break;
        ++count;
        // Moves on by the whole key length, not just the compared bytes, in step with how
        // replacevalue() advances.
        from = int(static_cast<const char*>(m) - t) + n;
    }
    return count;
}

}  // namespace

// Each key works on the result of the one before: "/a" to "/b" followed by "/b" to "/c" turns
// "/a/x" into "/c/x".
VxString VxPath::translate(VxPathMap& map) const {
    VxString out(_path);
    const VxStringList& keys = map.directmap_keys();
    long long scanned = 0;
    for (int i = 0; i < keys.length(); ++i) {
        const VxString* key = keys.get(i);
        if (key == nullptr || key->length() == 0) continue;
        // The binary form restores the key list and the table separately, so a decoded
        // map may list a key that has no value.
        const VxString* value = map.directmap().get(*key);
        if (value == nullptr) continue;
        // Adds the current length before each pass, so text that has grown uses up the scan budget
        // faster.
        scanned += out.length();
        // Giving up returns the original path, never one with only some of the keys applied.
        if (scanned > vxlimit::TranslateScanBytes) return _path;
        // Only a longer value can make the text grow, so other keys skip the counting pass.
        if (value->length() > key->length()) {
            long long found = countOccurrences(out.tolower(), key->tolower());
            // The new size is known before anything is built: 10 bytes with 2 matches of a 2-byte
            // key and a 5-byte value give 10 + 2 * 3 = 16.
            long long grown = out.length() + found * (value->length() - key->length());
            if (grown > vxlimit::TranslatedPathBytes) return _path;
        }
        out = out.replacevalue(*key, *value, 0);
    }
    return out;
}
