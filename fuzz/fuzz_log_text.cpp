// The readers of the job log tree's texts over arbitrary bytes: the work-map reader, the
// section reader of instance logs, the matcher of job directory entries, and a field's
// value text. The first byte chooses the reader; a name ends at the first NUL byte after
// it and the text follows. None may fault or read past its bytes, and each must agree
// with a plain reading of the same rules, also when its text comes in two pieces.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/VxString.h"
#include "core/VxStringList.h"
#include "expr/VxExpression.h"
#include "expr/VxRegEx.h"
#include "job/VxField.h"
#include "job/VxLogMapReader.h"
#include "job/VxLogScan.h"
#include "job/VxLogSections.h"
#include "tests/support/FuzzSupport.h"

namespace {

VxString vs(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

// The lines of a text, each with its line feed (the last may have none).
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t lf = text.find('\n', at);
        size_t end = lf == std::string::npos ? text.size() : lf + 1;
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

// The work map read as the rules say, line by line, without the reader's shortcuts.
int plainMap(const std::string& text, const std::string& name) {
    for (std::string line : lines(text)) {
        if (!line.empty() && line.back() == '\n') line.pop_back();
        std::string kept;
        for (char c : line)
            if (c != '\r') kept += c;
        VxStringList fields;
        VxExpression::splittab(vs(kept), fields);
        if (fields.length() >= 4 && *fields.get(3) == vs(name)) return fields.get(1)->integervalue();
    }
    return -1;
}

void workMap(const std::string& name, const std::string& text, size_t cut) {
    const int sub = _vx_log_readmap(text.data(), text.size(), vs(name));
    fuzzCheck(sub == plainMap(text, name));
    VxLogMapIndex index;
    index[name];
    index[name + "x"];
    VxLogMapReader reader(index);
    reader.feed(text.data(), cut);
    reader.feed(text.data() + cut, text.size() - cut);
    reader.finish();
    fuzzCheck(index[name].subid == sub);
    fuzzCheck(index[name].found || sub == -1);
    fuzzCheck(index[name + "x"].subid == plainMap(text, name + "x"));
}

// Every line matched against the expression, as the rules say, without the reader's
// shortcuts.
std::string plainSections(const std::string& text, const std::string& name, int count) {
    VxRegEx marker(VxString("got work:\\s*\\d+:(.+)\\s+-"));
    std::string out;
    bool inside = false;
    int taken = 0;
    for (const std::string& line : lines(text)) {
        VxStringList groups;
        if (marker.match(vs(line), groups)) inside = groups.get(0) != nullptr && *groups.get(0) == vs(name);
        if (!inside) continue;
        out += line;
        if (count > 0 && ++taken >= count) break;
    }
    return out;
}

void sections(const std::string& name, int count, const std::string& text, size_t cut) {
    VxString whole, split, other;
    VxLogSections a;
    a.want(vs(name), count, whole);
    a.feed(text.data(), text.size());
    a.finish();
    VxLogSections b;
    b.want(vs(name), count, split);
    b.want(vs(name + "_"), count, other);
    b.feed(text.data(), cut);
    b.feed(text.data() + cut, text.size() - cut);
    b.finish();
    fuzzCheck(sameBytes(whole, split));
    fuzzCheck(sameBytes(whole, vs(plainSections(text, name, count))));
}

void entry(const std::string& name, int jobid, int cls) {
    static const char* const exts[] = {"out", "err", "sts", ""};
    const VxString ext(exts[cls % 4]);
    int sub = -7;
    if (_vx_log_entry(vs(name), jobid, ext, sub)) {
        fuzzCheck(ext.length() > 0 && name.size() > static_cast<size_t>(ext.length()));
        fuzzCheck(name.compare(name.size() - ext.length(), ext.length(), ext.value()) == 0);
        fuzzCheck(sub >= 0);
    } else {
        fuzzCheck(sub == -7);
    }
}

void field(const std::string& text, char before) {
    VxField f;
    f.sign(before);
    f.value(vs(text));
    if (!text.empty() && VxField::issign(text[0])) {
        fuzzCheck(f.sign() == text[0] && sameBytes(f.value(), vs(text.substr(1))));
    } else {
        fuzzCheck(f.sign() == before && sameBytes(f.value(), vs(text)));
    }
    f.pack();
    VxField back;
    fuzzCheck(back.unpack(f.packContents(), f.packSize()) == 0);
    fuzzCheck(back.sign() == f.sign() && sameBytes(back.value(), f.value()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 65536) return 0;
    const unsigned char mode = data[0];
    const unsigned char arg = data[1];
    const char* rest = reinterpret_cast<const char*>(data + 2);
    const size_t n = size - 2;
    const char* nul = static_cast<const char*>(std::memchr(rest, 0, n));
    const std::string name(rest, nul ? static_cast<size_t>(nul - rest) : n);
    const std::string text = nul ? std::string(nul + 1, rest + n) : std::string();
    switch (mode % 4) {
    case 0: workMap(name, text, text.empty() ? 0 : arg % (text.size() + 1)); break;
    case 1:
        sections(name, static_cast<signed char>(arg) % 8, text, text.empty() ? 0 : arg % (text.size() + 1));
        break;
    case 2: {
        int jobid = 0;
        for (size_t i = 0; i < text.size() && i < 4; ++i)
            jobid =
                static_cast<int>((static_cast<uint32_t>(jobid) << 8) | static_cast<unsigned char>(text[i]));
        entry(name, arg & 1 ? jobid : 12345, arg >> 1);
        break;
    }
    default: field(std::string(rest, n), static_cast<char>(arg)); break;
    }
    return 0;
}
