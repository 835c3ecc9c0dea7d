#include "config/VxConfigFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "config/VxByteOrderMark.h"
#include "config/VxConfigFileTesting.h"
#include "core/VxFile.h"
#include "core/VxLimits.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "expr/VxRange.h"

namespace {

// The caps of one parse (tests lower them through VxConfigFileTesting.h).
struct Caps {
    long long sections = vxlimit::ConfigSections;
    long long stores = vxlimit::ConfigStores;
    long long bytes = vxlimit::ConfigParseBytes;
    long long references = vxlimit::ConfigReferences;
    long long expandBytes = vxlimit::ConfigExpandBytes;
    long long headerNames = vxlimit::ConfigHeaderNames;
} caps;

// References met by all expansions (read by tests through VxConfigFileTesting.h).
std::atomic<long long> referencesMet{0};

// What a text takes where a parse keeps it: the string, its buffer (a copy is sized to
// fit, 16 bytes at least) and the allocator's own words for the two blocks.
long long textBytes(long long length) {
    return static_cast<long long>(sizeof(VxString)) + std::max(16LL, length + 1) + 32;
}

// A section: the section itself, its name and its key in the file's table, and a share
// of that table's slots.
long long sectionBytes(const VxString& name) {
    return static_cast<long long>(sizeof(VxConfig)) + 16 + 2 * textBytes(name.length()) + 64;
}

// An option: its key in the section's table and in its key list, its value, and shares
// of the table's slots and the list's.
long long optionBytes(const VxString& key, long long valueLength) {
    return 2 * textBytes(key.length()) + textBytes(valueLength) + 32;
}

bool is(const VxString& t, char c) { return t.length() == 1 && t.value()[0] == c; }

bool isLineEnd(const VxString& t) { return is(t, '\n') || is(t, '\r'); }

// The cleaning step: a byte-order mark at the very start, control bytes other than TAB,
// CR and LF, and 0x7F are removed. Bytes of 0x80 and above stay, so UTF-8 names and
// paths come through (and a mark elsewhere stays a word).
VxString clean(const VxString& text) {
    VxString out;
    const char* p = text.value();
    const int start = vx_byte_order_mark(text);
    int from = start;
    for (int i = start; i < text.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) {
            out.append(p + from, i - from);
            from = i + 1;
        }
    }
    if (from == 0) return text;
    out.append(p + from, text.length() - from);
    return out;
}

// One-byte file tokens.
bool isSingle(char c) {
    switch (c) {
    case '\n':
    case ':':
    case '[':
    case ']':
    case '=':
    case '\r':
    case '}':
    case '\\': return true;
    default: return false;
    }
}

// Bytes that end a word of the file grammar (a period does not).
bool endsWord(char c) { return c == ' ' || c == '\t' || c == '"' || c == '{' || c == '#' || isSingle(c); }

// The file tokens of a cleaned text, made one at a time so that no token list as large
// as the text is ever held. A quoted section makes three tokens at once.
class FileTokens {
public:
    explicit FileTokens(const VxString& text) : _p(text.value()), _n(text.length()) {}

    // The next token, null at the end; valid until next() is called.
    const VxString* peek() {
        if (_count == 0 && !_fill()) return nullptr;
        return &_queue[_head];
    }
    void next() {
        if (_count == 0 && !_fill()) return;
        _head = (_head + 1) % 3;
        --_count;
    }

private:
    VxString& _push() {
        VxString& t = _queue[(_head + _count) % 3];
        ++_count;
        t.clear();
        return t;
    }

    bool _fill() {
        while (_i < _n) {
            bool blanks = false;
            while (_i < _n && (_p[_i] == ' ' || _p[_i] == '\t')) {
                ++_i;
                blanks = true;
            }
            if (_i >= _n) {
                // Blanks at the very end leave one empty word.
                if (blanks) _push();
                return blanks;
            }
            const char c = _p[_i];
            if (c == '#') {
                while (_i < _n && _p[_i] != '\n' && _p[_i] != '\r')
                    ++_i;
                continue;
            }
            if (c == '{') {
                // Up to the first "}" not preceded by a backslash; braces do not nest.
                VxString& t = _push();
                int from = ++_i;
                while (_i < _n && _p[_i] != '}') {
                    if (_p[_i] == '\\' && _i + 1 < _n && _p[_i + 1] == '}') {
                        t.append(_p + from, _i - from);
                        from = ++_i;  // the "}" is copied with the next run
                    }
                    ++_i;
                }
                t.append(_p + from, _i - from);
                if (_i < _n) ++_i;
                return true;
            }
            if (c == '"') {
                // Up to the next double quote or line end; \" and \\ stand for one byte.
                _push() = "\"";
                VxString& t = _push();
                ++_i;
                while (_i < _n) {
                    const char b = _p[_i];
                    if (b == '"' || b == '\n' || b == '\r') {
                        ++_i;
                        break;
                    }
                    if (b == '\\' && _i + 1 < _n && (_p[_i + 1] == '"' || _p[_i + 1] == '\\')) ++_i;
                    t.append(_p[_i++]);
                }
                _push() = "\"";
                return true;
            }
            const int from = _i++;
            if (!isSingle(c)) {
                while (_i < _n && !endsWord(_p[_i]))
                    ++_i;
            }
            _push().append(_p + from, _i - from);
            return true;
        }
        return false;
    }

    const char* _p;
    int _n;
    int _i = 0;
    VxString _queue[3];
    int _head = 0;
    int _count = 0;
};

// One-byte reference tokens; a CR is one so that it ends a word and is still copied.
bool isRefSingle(char c) { return c == '.' || c == '{' || c == '}' || c == '\\' || c == '$' || c == '\r'; }

// End of the reference token that starts at i (i < n).
int refTokenEnd(const char* p, int n, int i) {
    const char c = p[i];
    if (c == ' ' || c == '\t') {
        while (i < n && (p[i] == ' ' || p[i] == '\t'))
            ++i;
        return i;
    }
    if (isRefSingle(c)) return i + 1;
    while (i < n && p[i] != ' ' && p[i] != '\t' && !isRefSingle(p[i]))
        ++i;
    return i;
}

bool tokenIs(const char* p, int from, int to, const char* word) {
    int i = from;
    for (; i < to && *word; ++i, ++word)
        if (p[i] != *word) return false;
    return i == to && *word == 0;
}

bool isSelf(const char* p, int from, int to) {
    return tokenIs(p, from, to, "self") || tokenIs(p, from, to, "this");
}

// Binds $self and $this of text to section: appends the result to out when out is given,
// and returns its length either way.
long long bindSelf(const VxString& section, const VxString& text, VxString* out) {
    const char* p = text.value();
    const int n = text.length();
    long long length = 0;
    // 1: the previous token was "$"; 2: the previous two were "$" and "{".
    int after = 0;
    for (int i = 0; i < n;) {
        const int e = refTokenEnd(p, n, i);
        const bool self = after > 0 && isSelf(p, i, e);
        if (self) {
            length += section.length();
            if (out) *out += section;
        } else {
            length += e - i;
            if (out) out->append(p + i, e - i);
        }
        if (e == i + 1 && p[i] == '$') {
            after = 1;
        } else if (after == 1 && e == i + 1 && p[i] == '{') {
            after = 2;
        } else {
            after = 0;
        }
        i = e;
    }
    return length;
}

// The warning text shows control bytes as "?", so a header cannot break the line.
VxString shown(const VxString& text) {
    VxString out(text);
    for (int i = 0; i < out.length(); ++i)
        if (static_cast<unsigned char>(out.get(i)) < 0x20) out.set(i, '?');
    return out;
}

}  // namespace

// The budget of one expansion: references and bytes spent, and the (section, key) pairs
// whose values are being expanded, innermost last.
struct VxConfigFile::Expansion {
    long long references = 0;
    long long bytes = 0;
    long long most = caps.expandBytes;  // bytes it may copy or scan
    bool spent = false;
    std::vector<std::pair<const VxString*, const VxString*>> active;

    // Counts one reference that copies or scans bytes; false (the reference gives the
    // empty text) once the budget is spent.
    bool take(long long cost) {
        if (spent) return false;
        if (references >= caps.references || cost > most - bytes) {
            spent = true;
            return false;
        }
        ++references;
        bytes += cost;
        return true;
    }

    bool expanding(const VxString& section, const VxString& key) const {
        for (const auto& a : active)
            if (*a.first == section && *a.second == key) return true;
        return false;
    }
};

// One parse: the token stream, the current sections and the parse's caps.
class VxConfigFile::Reader {
public:
    Reader(VxConfigFile& file, const VxString& text) : _file(file), _text(clean(text)), _tokens(_text) {
        _current.pushOwned(new VxString(file._default));
    }

    void run() {
        while (const VxString* t = _tokens.peek()) {
            if (isLineEnd(*t)) {
                _tokens.next();
                continue;
            }
            if (!(is(*t, '[') ? _header() : _assignment())) break;
        }
        _expand();
    }

private:
    // Reads a header and its parents; false when it or a store passed a cap.
    bool _header() {
        _tokens.next();
        VxString text;
        int depth = 0;
        while (const VxString* t = _tokens.peek()) {
            if (is(*t, '[')) {
                ++depth;
            } else if (is(*t, ']')) {
                if (depth == 0) {
                    _tokens.next();
                    break;
                }
                --depth;
            }
            text += _file._lowercase ? t->tolower() : *t;
            _tokens.next();
        }
        if (!_enter(text)) return false;

        const VxString* t = _tokens.peek();
        if (t == nullptr || !is(*t, ':')) return true;
        _tokens.next();
        while ((t = _tokens.peek()) != nullptr && !isLineEnd(*t)) {
            if (!_inherit(*t, text)) return false;
            _tokens.next();
        }
        return true;
    }

    // Makes the header's names the current sections, creating the new ones. A header
    // that names more than the parse may create names none; false (the parse ends) when
    // it passes the names the headers may name in all or its new sections would pass
    // what the parse may build.
    bool _enter(const VxString& header) {
        _current.clear();
        const long long left = caps.headerNames - _named;
        const long long most = std::min(caps.sections, left);
        VxStringList names;
        const bool whole = VxRange::_patternsplit(0, header, names, most + 1);
        _named += names.length();
        if (!whole || names.length() > most) return most < left;
        // A name that repeats in the header is one section. The names stay in the list
        // while the set refers to them.
        std::unordered_set<std::string_view> seen;
        seen.reserve(static_cast<size_t>(names.length()));
        auto first = [&seen](const VxString& name) {
            return seen.emplace(name.value(), static_cast<size_t>(name.length())).second;
        };
        long long fresh = 0;
        long long cost = 0;
        for (int i = 0; i < names.length(); ++i) {
            const VxString& name = *names.get(i);
            if (!first(name) || _file.config(name) != nullptr) continue;
            ++fresh;
            cost += sectionBytes(name);
            if (cost > caps.bytes - _built) return false;
        }
        if (static_cast<long long>(_created.size()) + fresh > caps.sections) return true;
        seen.clear();
        for (int i = 0; i < names.length(); ++i) {
            VxString* name = names.get(i);
            if (!first(*name)) continue;
            if (_section(*name) == nullptr) return false;
            names.set(nullptr, i);
            _current.pushOwned(name);
        }
        return true;
    }

    // Copies a parent's options into every current section; false when a store passed
    // a cap.
    bool _inherit(const VxString& token, const VxString& header) {
        const VxConfig* parent = _file.config(_file._lowercase ? token.tolower() : token);
        if (parent == nullptr) {
            const VxString line =
                "WARNING: " + shown(header) + " missing parent " + shown(token) + "... skipping.\n";
            std::fwrite(line.value(), 1, static_cast<size_t>(line.length()), stderr);
            return true;
        }
        if (_current.length() == 0) return true;
        const VxStringList keys = parent->optionlist();
        for (int k = 0; k < keys.length(); ++k) {
            const VxString& key = *keys.get(k);
            const VxString value = parent->option(key);
            for (int s = 0; s < _current.length(); ++s) {
                VxConfig* section = _section(*_current.get(s));
                if (section == nullptr || !_store(*section, key, value, value.length())) return false;
            }
        }
        return true;
    }

    // Reads one assignment and stores it; false when it is broken or passed a cap.
    bool _assignment() {
        VxString key;
        if (!_word(key)) return false;
        const VxString* t = _tokens.peek();
        if (t == nullptr) return false;
        VxString qualifier;
        const bool qualified = is(*t, '.');
        if (qualified) {
            qualifier = key;
            _tokens.next();
            if ((t = _tokens.peek()) == nullptr) return false;
            key = *t;
            _tokens.next();
            if ((t = _tokens.peek()) == nullptr) return false;
        }
        if (!is(*t, '=')) return false;
        _tokens.next();
        if ((t = _tokens.peek()) == nullptr) return false;
        VxString value;
        if (is(*t, '"')) {
            _word(value);
        } else {
            while ((t = _tokens.peek()) != nullptr && !isLineEnd(*t)) {
                value += *t;
                _tokens.next();
            }
        }

        if (qualified) return _bindAndStore(qualifier, key, value);
        for (int s = 0; s < _current.length(); ++s)
            if (!_bindAndStore(*_current.get(s), key, value)) return false;
        return true;
    }

    // A token, or the tokens between two double-quote tokens joined (both quotes
    // consumed); false when the closing quote is missing.
    bool _word(VxString& out) {
        const VxString* t = _tokens.peek();
        if (!is(*t, '"')) {
            out = *t;
            _tokens.next();
            return true;
        }
        _tokens.next();
        while ((t = _tokens.peek()) != nullptr && !is(*t, '"')) {
            out += *t;
            _tokens.next();
        }
        if (t == nullptr) return false;
        _tokens.next();
        return true;
    }

    bool _bindAndStore(const VxString& name, const VxString& key, const VxString& value) {
        VxConfig* section = _section(name);
        if (section == nullptr) return false;
        const long long length = bindSelf(name, value, nullptr);
        if (length == value.length()) return _store(*section, key, value, length);
        if (!_fits(optionBytes(key, length))) return false;
        VxString bound;
        bindSelf(name, value, &bound);
        return _store(*section, key, bound, length);
    }

    bool _fits(long long cost) const { return _stores < caps.stores && cost <= caps.bytes - _built; }

    bool _store(VxConfig& section, const VxString& key, const VxString& value, long long length) {
        const long long cost = optionBytes(key, length);
        if (!_fits(cost)) return false;
        ++_stores;
        _built += cost;
        section.option(key, value);
        return true;
    }

    // The section of that name, created when missing; null when the parse may create
    // no more sections.
    VxConfig* _section(const VxString& name) {
        VxConfig* section = _file.config(name);
        if (section != nullptr) return section;
        const long long cost = sectionBytes(name);
        if (static_cast<long long>(_created.size()) >= caps.sections || cost > caps.bytes - _built)
            return nullptr;
        section = new VxConfig();
        section->name(name);
        if (!_file._sections.set(section, name)) {
            delete section;
            return nullptr;
        }
        _created.push_back(section);
        _built += cost;
        return section;
    }

    // The sections created by this parse, last first, have every value expanded in key
    // order; a value already expanded is seen expanded. The expansion builds within what
    // the parse may still build.
    void _expand() {
        Expansion budget;
        budget.most = std::min(caps.expandBytes, caps.bytes - _built);
        for (size_t i = _created.size(); i-- > 0;) {
            VxConfig& section = *_created[i];
            const VxString name = section.name();
            const VxStringList keys = section.optionlist();
            for (int k = 0; k < keys.length(); ++k) {
                const VxString& key = *keys.get(k);
                VxString out;
                budget.active.emplace_back(&name, &key);
                _file._expand(name, name, section.option(key), out, budget, 0);
                budget.active.pop_back();
                section.option(key, out);
            }
        }
    }

    VxConfigFile& _file;
    const VxString _text;
    FileTokens _tokens;
    VxStringList _current;
    std::vector<VxConfig*> _created;  // not owned
    long long _stores = 0;
    long long _built = 0;  // bytes of the sections and options made
    long long _named = 0;  // names the headers expanded to
};

void _vx_config_file_caps(long long sections, long long stores, long long bytes, long long references,
                          long long expandBytes, long long headerNames) {
    const Caps limits;
    caps.sections = sections >= 0 ? sections : limits.sections;
    caps.stores = stores >= 0 ? stores : limits.stores;
    caps.bytes = bytes >= 0 ? bytes : limits.bytes;
    caps.references = references >= 0 ? references : limits.references;
    caps.expandBytes = expandBytes >= 0 ? expandBytes : limits.expandBytes;
    caps.headerNames = headerNames >= 0 ? headerNames : limits.headerNames;
}

long long _vx_config_file_references() { return referencesMet.load(); }

VxConfigFile::VxConfigFile() : _default("default"), _lowercase(0) {}

VxConfigFile::VxConfigFile(const VxString& path, unsigned char lowercase) : VxConfigFile() {
    _lowercase = lowercase;
    parse(VxFile::load(path));
}

VxConfigFile::~VxConfigFile() {}

int VxConfigFile::type() { return vxtype::VxConfigFile; }

void VxConfigFile::parse(const VxString& text) {
    Reader reader(*this, text);
    reader.run();
}

VxConfig* VxConfigFile::config(const VxString& name) const { return _sections.get(name); }

void VxConfigFile::keys(VxStringList& list) const {
    _sections.forEach([&list](const VxString* key, VxConfig*) { list.pushOwned(new VxString(*key)); });
}

void VxConfigFile::display() const {
    _sections.forEach([](const VxString* name, VxConfig* section) {
        std::cout << "[" << *name << "]\n";
        if (section == nullptr) return;
        const VxStringList keys = section->optionlist();
        for (int i = 0; i < keys.length(); ++i)
            std::cout << *keys.get(i) << " = '" << section->option(*keys.get(i)) << "'\n";
    });
    std::cout.flush();
}

void VxConfigFile::tokenize(const VxString& text, VxStringList& list) {
    const VxString cleaned = clean(text);
    FileTokens tokens(cleaned);
    while (const VxString* t = tokens.peek()) {
        list.pushOwned(new VxString(*t));
        tokens.next();
    }
}

void VxConfigFile::stringtokenize(const VxString& text, VxStringList& list) {
    const char* p = text.value();
    const int n = text.length();
    for (int i = 0; i < n;) {
        const int e = refTokenEnd(p, n, i);
        list.pushOwned(new VxString(p + i, e - i));
        i = e;
    }
}

VxString VxConfigFile::_localvalue(const VxString& section, const VxString& text) {
    VxString out;
    bindSelf(section, text, &out);
    return out;
}

VxString VxConfigFile::_value(const VxString& section, const VxString& self, const VxString& text) const {
    Expansion budget;
    VxString out;
    _expand(section, self, text, out, budget, 0);
    return out;
}

// Appends text to out with its references expanded. A qualified reference expands the
// referenced value into out directly, one level deeper, so nothing is copied up the
// chain; its cost is the value's length, charged before it is scanned.
void VxConfigFile::_expand(const VxString& section, const VxString& self, const VxString& text, VxString& out,
                           Expansion& budget, int depth) const {
    const char* p = text.value();
    const int n = text.length();
    int i = 0;
    while (i < n) {
        int e = refTokenEnd(p, n, i);
        if (!(e == i + 1 && p[i] == '$')) {
            out.append(p + i, e - i);
            i = e;
            continue;
        }
        referencesMet.fetch_add(1, std::memory_order_relaxed);
        if ((i = e) >= n) break;  // a "$" at the end is dropped
        bool braced = false;
        e = refTokenEnd(p, n, i);
        if (e == i + 1 && p[i] == '{') {
            braced = true;
            if ((i = e) >= n) break;
            e = refTokenEnd(p, n, i);
        }
        VxString name = isSelf(p, i, e) ? self : VxString(p + i, e - i);
        i = e;
        if (i < n && p[i] == '.') {
            const VxConfig* target = config(name);
            if (target == nullptr) continue;  // "$nosuch.key" leaves ".key"
            if (++i >= n) break;
            e = refTokenEnd(p, n, i);
            const VxString key(p + i, e - i);
            i = e;
            if (key == "_") {
                if (budget.take(name.length())) out += name;
            } else if (depth >= vxlimit::ConfigReferenceDepth || budget.expanding(name, key)) {
                budget.take(0);
            } else {
                const VxString& value = target->option(key);
                if (budget.take(value.length())) {
                    budget.active.emplace_back(&name, &key);
                    _expand(section, name, value, out, budget, depth + 1);
                    budget.active.pop_back();
                }
            }
        } else if (name == "_") {
            if (budget.take(section.length())) out += section;
        } else if (budget.expanding(section, name)) {
            budget.take(0);
        } else {
            const VxConfig* own = config(section);
            if (own != nullptr) {
                const VxString& value = own->option(name);
                if (budget.take(value.length())) out += value;
            } else {
                budget.take(0);
            }
        }
        if (braced && i < n && p[i] == '}') ++i;
    }
}
