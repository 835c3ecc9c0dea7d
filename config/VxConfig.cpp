#include "config/VxConfig.h"

#include <unistd.h>

#include <iostream>

#include "config/VxByteOrderMark.h"
#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxFile.h"
#include "core/VxHashProbe.h"
#include "core/VxMachineName.h"
#include "core/VxSimpleHash.h"
#include "core/VxTypeCodes.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The ways a value can be written. Reading a line "key = " + form + LF gives back:
enum Form {
    Bare,    // the bytes up to "#", a blank, a line end or a byte of 0x80 and above
    Double,  // "..." the bytes up to the next double quote or line end, CR dropped
    Single,  // '...' the same with the single quote
    Braces,  // {...} the bytes up to the matching brace, CR dropped
};

// True when the value read back from its form is the value itself.
bool holds(Form form, const VxString& v) {
    const char* p = v.value();
    const int n = v.length();
    switch (form) {
    case Bare:
        if (n > 0 && (p[0] == '"' || p[0] == '\'' || p[0] == '{')) return false;
        for (int i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if (c == '#' || c == '\n' || isBlank(static_cast<char>(c)) || c >= 0x80) return false;
        }
        return true;
    case Double:
    case Single: {
        const char quote = form == Double ? '"' : '\'';
        return !v.haschar(quote) && !v.haschar('\n') && !v.haschar('\r');
    }
    case Braces: {
        // The opening brace sets the depth to 1 and the brace that brings it back to 0
        // ends the value, so every "}" inside must close a "{" inside.
        long long depth = 1;
        for (int i = 0; i < n; ++i) {
            if (p[i] == '\r') return false;
            if (p[i] == '{') ++depth;
            if (p[i] == '}' && --depth == 0) return false;
        }
        return depth == 1;
    }
    }
    return false;
}

// The form a value has always been written in: braces for a line break, double quotes
// for a blank, else bare. Kept whenever it reads back, so files stay as they were.
Form usualForm(const VxString& v) {
    if (v.haschar('\n') || v.haschar('\r')) return Braces;
    if (v.haschar(' ') || v.haschar('\t')) return Double;
    return Bare;
}

// The form v is written in: its usual form when that reads back, else the first of the
// quoted and braced forms that does; false when none does (a carriage return, or a line
// break beside an unbalanced brace): any form would read back as another value, or let
// the value run on into the lines after it and take or forge other options.
bool formOf(const VxString& v, Form& form) {
    form = usualForm(v);
    if (holds(form, v)) return true;
    for (Form f : {Double, Single, Braces}) {
        if (holds(f, v)) {
            form = f;
            return true;
        }
    }
    return false;
}

void appendValue(VxString& out, const VxString& v, Form form) {
    switch (form) {
    case Bare: out += v; break;
    case Double: out += '"', out += v, out += '"'; break;
    case Single: out += '\'', out += v, out += '\''; break;
    case Braces: out += '{', out += v, out += '}'; break;
    }
}

// A key reads back when the scanner keeps all of it: no blank (dropped), no line feed,
// "=" or "#" (which end it) and no leading "[" (which starts a header).
bool keyReadsBack(const VxString& key) {
    if (key.length() > 0 && key.value()[0] == '[') return false;
    const char* p = key.value();
    for (int i = 0; i < key.length(); ++i)
        if (isBlank(p[i]) || p[i] == '\n' || p[i] == '=' || p[i] == '#') return false;
    return true;
}

// What cannot be written of an option, for the warning; null when the option reads back.
const char* unwritable(const VxString& key, const VxString& value, Form& form) {
    if (!keyReadsBack(key)) return "its key";
    if (!formOf(value, form)) return "its value";
    return nullptr;
}

bool writable(const VxString& key, const VxString& value) {
    Form form = Bare;
    return unwritable(key, value, form) == nullptr;
}

void warnLeftOut(const VxString& key, const char* what) {
    // Control bytes are shown as "?", so a key cannot break the log's lines.
    VxString shown;
    const char* p = key.value();
    for (int i = 0; i < key.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        shown += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    vx_debug_line(true, "WARNING: configuration option [", shown, "] left out: ", what,
                  " cannot be written as text");
}

// The end (its line feed, or n) of the logical line that starts at i: the line feed at
// which the reader's items starting there end. Only a setting whose value opens with "{"
// (running to the brace that closes it) and a header's brackets run on past a line feed;
// a comment or any other value ends at it, whatever braces it holds. A "#" inside a key
// ends the key and starts another item, as in the reader.
int logicalLineEnd(const char* t, int i, int n) {
    for (;;) {
        while (i < n && isBlank(t[i]))
            ++i;
        if (i >= n || t[i] == '\n' || t[i] == '#') break;
        if (t[i] == '[') {
            while (i < n && t[i++] != ']') {}
            continue;
        }
        while (i < n && t[i] != '=' && t[i] != '#' && t[i] != '\n')
            ++i;
        if (i < n && t[i] == '#') {
            ++i;
            continue;
        }
        if (i < n && t[i] == '=') {
            ++i;
            while (i < n && isBlank(t[i]))
                ++i;
            if (i < n && t[i] == '{') {
                long long depth = 0;
                for (; i < n; ++i) {
                    if (t[i] == '{') ++depth;
                    if (t[i] == '}' && --depth == 0) break;
                }
            }
        }
        break;
    }
    while (i < n && t[i] != '\n')
        ++i;
    return i;
}

const char kNotInTemplate[] = "# these are not included in the template";

}  // namespace

VxConfig::VxConfig() : _pos(0), _valid(0), _cursor(nullptr), _count(0) {}

VxConfig::VxConfig(const VxString& path) : VxConfig() { load(path); }

VxConfig::VxConfig(const VxConfig& other) : VxConfig() { copy(other); }

VxConfig& VxConfig::operator=(const VxConfig& other) {
    copy(other);
    return *this;
}

VxConfig::~VxConfig() {}

int VxConfig::type() { return vxtype::VxConfig; }

VxString VxConfig::typeXML() { return VxString(vxxml::VxConfig); }

const VxFieldTable& VxConfig::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxConfig::_address>(1, "address"),
        vxfield<&VxConfig::_optionlist>(3, "optionlist"),
        vxfield<&VxConfig::_options>(0, "options"),
        vxfield<&VxConfig::_name>(2, "name"),
    };
    return table;
}

void VxConfig::copy(const VxConfig& other) {
    if (&other == this) return;
    _address = other._address;
    _name = other._name;
    _options = other._options;
    if (other._optionlist.length() > 0) {
        _optionlist = other._optionlist;
    } else {
        _options.copykeys(_optionlist);
    }
}

const VxString& VxConfig::option(const VxString& key) const {
    const VxString* v = _options.get(key);
    return v != nullptr ? *v : _empty;
}

void VxConfig::option(const VxString& key, const VxString& value) {
    const bool known = _options.get(key) != nullptr;
    VxString* stored = new VxString(value);
    if (!_options.set(stored, key)) {
        delete stored;
        return;
    }
    if (!known) _optionlist.pushOwned(new VxString(key));
}

bool VxConfig::exists(const VxString& key) const { return _options.get(key) != nullptr; }

bool VxConfig::remove(const VxString& key) {
    VxString* value = _options.remove(key);
    if (value == nullptr) return false;
    delete value;
    // The key list matches keys as the hash does, every byte counting.
    for (int i = 0; i < _optionlist.length(); ++i) {
        if (VxHashProbe::same(*_optionlist.get(i), key)) {
            delete _optionlist.remove(i);
            return true;
        }
    }
    return false;
}

void VxConfig::labels(VxStringList& list) const { list = _optionlist; }

VxStringList VxConfig::optionlist() const { return _optionlist; }

VxString VxConfig::host() const {
    VxString name;
    vx_machine_name(name);
    return name;
}

int VxConfig::parse(const VxString& text) {
    _text = text;
    _pos = vx_byte_order_mark(_text);
    _valid = 1;
    _parse();
    return 1;
}

void VxConfig::load(const VxString& path) {
    VxString contents;
    if (!VxFile::readWhole(path, contents)) {
        _valid = 0;
        return;
    }
    _text = static_cast<VxString&&>(contents);
    _pos = vx_byte_order_mark(_text);
    _valid = 1;
    _parse();
}

void VxConfig::_parse() {
    _cursor = _text.value();
    _count = _text.length();
    while (!eof()) {
        _whitespace();
        if (eof()) break;
        if (peek() == '#') {
            _comment();
        } else if (peek() == '[') {
            _header();
        } else {
            _option();
        }
    }
}

void VxConfig::_whitespace() {
    while (!eof() && isBlank(peek()))
        ++_pos;
}

void VxConfig::_comment() {
    while (!eof() && get() != '\n') {}
}

void VxConfig::_header() {
    while (!eof() && get() != ']') {}
}

void VxConfig::_option() {
    VxString key;
    while (!eof()) {
        const char c = get();
        if (c == '=') {
            VxString value;
            if (_value(value)) option(key, value);
            return;
        }
        if (isBlank(c)) continue;
        // A line without "=" sets nothing; after a "#" the scan goes on right behind it.
        if (c == '\n' || c == '#') return;
        key += c;
    }
}

bool VxConfig::_value(VxString& value) {
    if (eof()) return false;
    _whitespace();
    bool lineEnded = false;  // the byte that ended the value was the line feed
    if (!eof()) {
        const char first = get();
        if (first == '"' || first == '\'') {
            while (!eof()) {
                const char c = get();
                if (c == first) break;
                if (c == '\n') {
                    lineEnded = true;
                    break;
                }
                if (c != '\r') value += c;
            }
        } else if (first == '{') {
            int depth = 1;
            while (!eof()) {
                const char c = get();
                if (c == '\r') continue;
                if (c == '{') ++depth;
                if (c == '}' && --depth == 0) break;
                value += c;
            }
        } else {
            --_pos;
            while (!eof()) {
                const char c = get();
                if (c == '#' || c == '\n' || isBlank(c) || static_cast<unsigned char>(c) >= 0x80) {
                    lineEnded = c == '\n';
                    break;
                }
                value += c;
            }
        }
    }
    if (!lineEnded) _comment();
    return true;
}

bool VxConfig::_write(VxString& out, const VxString& key, const VxString& value) {
    Form form = Bare;
    if (const char* what = unwritable(key, value, form)) {
        warnLeftOut(key, what);
        return false;
    }
    out += key;
    out += " = ";
    appendValue(out, value, form);
    out += '\n';
    return true;
}

VxString VxConfig::convert() const {
    VxString out;
    for (int i = 0; i < _optionlist.length(); ++i) {
        const VxString& key = *_optionlist.get(i);
        _write(out, key, option(key));
    }
    return out;
}

VxString VxConfig::usetemplate(const VxString& templ) const {
    VxString out;
    VxSimpleHash<int> seen;
    const char* t = templ.value();
    const int n = templ.length();
    // A template that opens with a byte-order mark merges as the same text without it.
    int pos = vx_byte_order_mark(t, n);
    while (pos < n) {
        // One logical line: the lines the reader takes together.
        const int start = pos;
        const int end = logicalLineEnd(t, pos, n);
        pos = end;
        if (pos < n) ++pos;  // the line feed
        const VxString line(t + start, end - start);
        if (end == start) {
            out += '\n';
            continue;
        }

        // The key starts at the first lower-case letter (after the "#" of a comment) and
        // runs to ".", "=" or the line end, blanks dropped; only "=" makes a setting.
        const bool comment = t[start] == '#';
        int i = comment ? start + 1 : start;
        while (i < end && !(t[i] >= 'a' && t[i] <= 'z'))
            ++i;
        VxString key;
        bool setting = false;
        if (i < end) {
            for (; i < end; ++i) {
                const char c = t[i];
                if (c == '.') break;
                if (c == '=') {
                    setting = true;
                    break;
                }
                if (c == ' ' || c == '\t') continue;
                key += c;
            }
        }

        if (setting && exists(key) && writable(key, option(key))) {
            // The section's value replaces the first setting of the key (switching a
            // commented-out one on); later settings of it go.
            if (seen.get(key) == 0) {
                _write(out, key, option(key));
                seen.set(1, key);
            }
        } else if (setting && !comment) {
            // An option of the section that cannot be written is not marked seen: the
            // block below reports it as left out. A braced value may span lines: each of
            // them is commented out, or the reader would take the later ones as settings.
            for (int from = start; from < end;) {
                int to = from;
                while (to < end && t[to] != '\n')
                    ++to;
                out += '#';
                out += VxString(t + from, to - from);
                out += '\n';
                from = to + 1;
            }
        } else if (line != VxString(kNotInTemplate)) {
            out += line;
            // A header no "]" closes runs to the template's end, its last line feed
            // included: that one is not written twice.
            if (t[end - 1] != '\n') out += '\n';
        }
    }

    VxString rest;
    for (int k = 0; k < _optionlist.length(); ++k) {
        const VxString& key = *_optionlist.get(k);
        if (seen.get(key) == 0) _write(rest, key, option(key));
    }
    if (rest.length() > 0) {
        out += kNotInTemplate;
        out += '\n';
        out += rest;
        out += '\n';
    }
    return out;
}

VxString VxConfig::loadtemplate(const VxString& path) const { return usetemplate(VxFile::load(path)); }

void VxConfig::display() const {
    std::cout << "items: " << _optionlist.length() << "\n";
    for (int i = 0; i < _optionlist.length(); ++i) {
        const VxString& key = *_optionlist.get(i);
        std::cout << i << ": " << key << "=" << option(key) << "\n";
    }
}

void VxConfig::inherit(const VxConfig& other) {
    if (&other == this) return;
    for (int i = 0; i < other._optionlist.length(); ++i) {
        const VxString& key = *other._optionlist.get(i);
        option(key, other.option(key));
    }
}

bool VxConfig::matchsubset(const VxConfig& other) const {
    for (int i = 0; i < other._optionlist.length(); ++i) {
        const VxString& key = *other._optionlist.get(i);
        if (option(key) != other.option(key)) return false;
    }
    return true;
}

int _vx_config_cmp(const VxString* a, const VxString* b) { return vx_string_sort_func(a, b); }

int vx_config_sort_func(const VxString* a, const VxString* b) { return vx_string_sort_func(a, b); }
