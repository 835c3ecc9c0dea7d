#include "config/VxPathMapText.h"

#include "config/VxConfigFile.h"
#include "core/VxStringList.h"

namespace {

// How a path is written so that the reader gives it back.
enum Form {
    Bare,    // its bytes
    Quoted,  // in double quotes, a backslash before each backslash and double quote
    None,    // no form carries it: the reader stops at or removes a byte of it
};

// Bytes that end a word of the file grammar, so a from-path holding one is quoted.
bool endsKey(char c) {
    switch (c) {
    case ' ':
    case '"':
    case ':':
    case '[':
    case ']':
    case '=':
    case '{':
    case '}':
    case '\\':
    case '#': return true;
    default: return false;
    }
}

// Bytes that an unquoted to-path (the rest of its line) loses or reads otherwise.
bool endsValue(char c) { return c == ' ' || c == '#' || c == '{' || c == '"'; }

Form formOf(const VxString& path, bool toPath) {
    const char* p = path.value();
    // An empty to-path reads back from "from=" alone; an empty from-path needs quotes.
    bool bare = toPath || path.length() > 0;
    for (int i = 0; i < path.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '\t') {
            bare = false;  // dropped as a blank outside quotes, kept inside
        } else if (c < 0x20 || c == 0x7F || (toPath && c == '$')) {
            return None;  // line ends and control bytes; "$" starts a reference
        } else if (toPath ? endsValue(static_cast<char>(c)) : endsKey(static_cast<char>(c))) {
            bare = false;
        }
    }
    if (bare) return Bare;
    // Quoted content that is one double quote reads as the closing quote.
    if (path.length() == 1 && p[0] == '"') return None;
    return Quoted;
}

void write(VxString& out, const VxString& path, Form form) {
    if (form != Quoted) {
        out += path;
        return;
    }
    out += '"';
    const char* p = path.value();
    int from = 0;
    for (int i = 0; i < path.length(); ++i) {
        if (p[i] == '"' || p[i] == '\\') {
            out.append(p + from, i - from);
            out += '\\';
            from = i;
        }
    }
    out.append(p + from, path.length() - from);
    out += '"';
}

// Adds the pairs of the file's section "direct", in its key order.
void take(VxPathMap& map, const VxConfigFile& file) {
    const VxConfig* direct = file.config("direct");
    if (direct == nullptr) return;
    const VxStringList keys = direct->optionlist();
    for (int i = 0; i < keys.length(); ++i)
        map.addToDirectMap(*keys.get(i), direct->option(*keys.get(i)));
}

}  // namespace

void VxPathMapText::load(VxPathMap& map, const VxString& path) {
    const VxConfigFile file(path);
    take(map, file);
}

VxPathMap VxPathMapText::load(const VxString& path) {
    VxPathMap map;
    load(map, path);
    return map;
}

void VxPathMapText::parse(VxPathMap& map, const VxString& text) {
    VxConfigFile file;
    file.default_section_name("direct");
    file.parse(text);
    take(map, file);
}

void VxPathMapText::revert(VxPathMap& map, const char* bytes, int length) {
    if (bytes == nullptr || length <= 0) return;
    parse(map, VxString(bytes, length));
}

VxString VxPathMapText::convert(const VxPathMap& map) {
    VxString out("[direct]\n");
    const VxStringList& keys = map.directmap_keys();
    for (int i = 0; i < keys.length(); ++i) {
        const VxString* from = keys.get(i);
        const VxString* to = from != nullptr ? map.directmap().get(*from) : nullptr;
        if (to == nullptr) continue;
        Form fromForm = formOf(*from, false);
        Form toForm = formOf(*to, true);
        // A pair that cannot come back whole is written as it always was.
        if (fromForm == None || toForm == None) fromForm = toForm = None;
        write(out, *from, fromForm);
        out += '=';
        write(out, *to, toForm);
        out += '\n';
    }
    return out;
}

// The map's own text members: the map lives in core with the records, while its text goes
// through the configuration-file reader, so they are defined here beside that reader.

VxPathMap::VxPathMap(const VxString& path) : VxPathMap() { load(path); }

void VxPathMap::load(const VxString& path) { VxPathMapText::load(*this, path); }

void VxPathMap::parse(const VxString& text) { VxPathMapText::parse(*this, text); }

void VxPathMap::revert(const VxString& text) { VxPathMapText::revert(*this, text); }

void VxPathMap::revert(const char* bytes, int length) { VxPathMapText::revert(*this, bytes, length); }

VxString VxPathMap::convert() const { return VxPathMapText::convert(*this); }
