#include "config/VxEnv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/VxEnvTesting.h"
#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxLimits.h"
#include "core/VxTypeCodes.h"
#include "core/VxWait.h"

extern char** environ;

namespace {

const char kFunctionHead[] = "() {";
const int kFunctionHeadLength = 4;
const char kStartMarker[] = "__VXSTART__";
const int kStartMarkerLength = 11;

// The login shell prints a line "__WIPE__", a line "__VXSTART__", its environment and
// then "umask=" and the mask: exactly the environment's own text form after the marker.
const char kLoginCommand[] = "\\echo __WIPE__ && \\echo __VXSTART__ && \\env && \\echo -n umask= && umask";

bool startsWith(const char* p, int n, const char* head, int headLength) {
    return n >= headLength && std::memcmp(p, head, static_cast<size_t>(headLength)) == 0;
}

// The position of the first c in p[from, length), or length when there is none.
int next(const char* p, int from, int length, char c) {
    const void* at = std::memchr(p + from, c, static_cast<size_t>(length - from));
    return at != nullptr ? static_cast<int>(static_cast<const char*>(at) - p) : length;
}

// The position just past the first line feed followed by "}" in p[from, length), where
// an exported shell function ends; -1 when there is none.
int functionEnd(const char* p, int from, int length) {
    for (int lf = next(p, from, length, '\n'); lf < length; lf = next(p, lf + 1, length, '\n'))
        if (lf + 1 < length && p[lf + 1] == '}') return lf + 2;
    return -1;
}

bool holds(const VxString& s, char c) { return next(s.value(), 0, s.length(), c) < s.length(); }

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Bytes that stand for themselves in a word of the shell command and that su takes as
// part of the user name: a user holding anything else could end the word and run a
// command of its own. A backslash is doubled in the command, so it stays literal.
bool userByte(char c) {
    return isAsciiAlnum(c) || c == '.' || c == '_' || c == '-' || c == '+' || c == '@' || c == '\\';
}

// The shell path is written as it is: no backslash (one at the end would join the next
// word to it) and nothing the shell reads as syntax.
bool shellByte(char c) { return isAsciiAlnum(c) || c == '.' || c == '_' || c == '-' || c == '/'; }

bool allOf(const VxString& s, bool (*allowed)(char)) {
    const char* p = s.value();
    for (int i = 0; i < s.length(); ++i)
        if (!allowed(p[i])) return false;
    return true;
}

// An octal number as strtol reads it with a 32-bit long: leading white space, a sign,
// the octal digits; clamped to the int range instead of overflowing.
int octalValue(const VxString& text) {
    const char* p = text.value();
    const int n = text.length();
    int i = 0;
    while (i < n && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    int64_t v = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '7'; ++i)
        if (v < limit) v = v * 8 + (p[i] - '0');
    if (v > limit) v = limit;
    return static_cast<int>(negative ? -v : v);
}

VxString octalText(int v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%o", static_cast<unsigned>(v));
    return VxString(buffer);
}

// One "drive|source" line: the drive up to the first "|" (the whole line without one), the
// source after it up to the next "|".
void splitMountLine(const char* p, int n, VxString& drive, VxString& source) {
    const int bar = next(p, 0, n, '|');
    drive.copy(p, bar);
    if (bar == n) {
        source.clear();
        return;
    }
    source.copy(p + bar + 1, next(p, bar + 1, n, '|') - bar - 1);
}

// Whether "name=value" reads back as this one variable.
bool variableReadsBack(const VxString& name, const VxString& value) {
    if (name.length() == 0 || holds(name, '=') || holds(name, '\n') || name == VxString("drivemap"))
        return false;
    const char* v = value.value();
    const int n = value.length();
    if (!startsWith(v, n, kFunctionHead, kFunctionHeadLength)) return !holds(value, '\n');
    return functionEnd(v, 0, n) == n;
}

void warnLeftOut(const char* what, const VxString& name) {
    vx_debug_line(true, "WARNING: environment ", what, "[", name.removecontrolchars(),
                  "] left out of the text form: its line would not read back");
}

}  // namespace

VxEnv::VxEnv() : _umask(0), _evenEdits(0), _evenLength(0) {}

VxEnv::VxEnv(const VxEnv& other) : VxPack(), _umask(0), _evenEdits(0), _evenLength(0) { copy(other); }

VxEnv& VxEnv::operator=(const VxEnv& other) {
    copy(other);
    return *this;
}

VxEnv::~VxEnv() {}

int VxEnv::type() { return vxtype::VxEnv; }

VxString VxEnv::typeXML() { return VxString(vxxml::VxEnv); }

const VxFieldTable& VxEnv::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxEnv::_keys>(1, "keys"),     vxfield<&VxEnv::_values>(2, "values"),
        vxfield<&VxEnv::_umask>(3, "umask"),   vxfield<&VxEnv::_cwd>(4, "cwd"),
        vxfield<&VxEnv::_mounts>(5, "mounts"),
    };
    return table;
}

void VxEnv::copy(const VxEnv& other) {
    if (&other == this) return;
    modify(other);
    _umask = other._umask;
    _cwd = other._cwd;
    _mounts = other._mounts;
}

void VxEnv::modify(const VxEnv& other) {
    if (&other == this) return;
    _keys = other._keys;
    _values = other._values;
}

// ---- variables

int VxEnv::_find(const VxString& name) const { return _index.find(_keys, name); }

void VxEnv::_even() {
    // Values are checked for null only past the length at which they were last seen
    // even, unless the list has been changed otherwise since (which may have put a null
    // anywhere): a set per variable must not walk every value.
    int from = _values.edits() == _evenEdits && _values.length() >= _evenLength ? _evenLength : 0;
    while (_values.length() > _keys.length())
        delete _values.pop();
    if (from > _values.length()) from = _values.length();
    for (int i = from; i < _values.length(); ++i)
        if (_values.get(i) == nullptr) _values.set(new VxString(), i);
    while (_values.length() < _keys.length())
        if (!_values.pushOwned(new VxString())) return;
    _evenEdits = _values.edits();
    _evenLength = _values.length();
}

void VxEnv::_append(const VxString& name, const VxString& value) {
    if (!_keys.pushOwned(new VxString(name))) return;
    if (!_values.pushOwned(new VxString(value))) delete _keys.pop();
}

void VxEnv::set(const VxString& name, const VxString& value) {
    _even();
    const int i = _find(name);
    if (i >= 0 && _values.get(i) != nullptr) {
        *_values.get(i) = value;
        return;
    }
    _append(name, value);
}

VxString VxEnv::value(const VxString& name) const {
    const VxString* v = _values.get(_find(name));
    return v != nullptr ? VxString(*v) : VxString();
}

bool VxEnv::exists(const VxString& name) const { return _find(name) >= 0; }

void VxEnv::clear() {
    _keys.clear();
    _values.clear();
    _index.clear();
}

// ---- mounts

void VxEnv::mount(const VxString& drive, const VxString& source) {
    VxString* copy = new VxString();
    copy->secure(1);
    copy->copy(source.value(), source.length());
    if (!_mounts.set(copy, drive)) delete copy;
}

void VxEnv::_secureMounts() {
    _mounts.forEach([](VxString*, VxString* source) {
        if (source != nullptr) source->secure(1);
    });
}

void VxEnv::decode() {
    VxPack::decode();
    _secureMounts();
}

void VxEnv::decodeXML() {
    VxPack::decodeXML();
    _secureMounts();
}

VxString VxEnv::mount(const VxString& drive) const {
    const VxString* source = _mounts.get(drive);
    return source != nullptr ? VxString(*source) : VxString();
}

bool VxEnv::mount(const VxString& drive, VxString& user, VxString& password, VxString& share) const {
    const VxString* source = _mounts.get(drive);
    if (source == nullptr) return false;
    _mountsplit(*source, user, password, share);
    return true;
}

void VxEnv::mounts(VxStringList& list) const {
    _mounts.forEach(
        [&list](const VxString* drive, const VxString*) { list.pushOwned(new VxString(*drive)); });
}

void VxEnv::mountmap(const VxString& text) { mountmap(text.value(), text.length()); }

void VxEnv::mountmap(const char* bytes, int length) {
    if (bytes == nullptr) return;
    VxString drive;
    VxString source;
    source.secure(1);
    for (int pos = 0; pos < length;) {
        const int end = next(bytes, pos, length, '\n');
        splitMountLine(bytes + pos, end - pos, drive, source);
        mount(drive, source);
        pos = end + 1;
    }
}

void VxEnv::_mountsplit(const VxString& source, VxString& user, VxString& password, VxString& share) {
    const char* p = source.value();
    const int n = source.length();
    const int at = next(p, 0, n, '@');
    if (at == n) {
        share = source;
        return;
    }
    password.secure(1);
    const int colon = next(p, 0, at, ':');
    user.append(p, colon);
    if (colon < at) password.append(p + colon + 1, at - colon - 1);
    share.append(p + at + 1, n - at - 1);
}

// ---- capture

void VxEnv::setToEnv() {
    clear();
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* e = *entry;
        const char* eq = std::strchr(e, '=');
        if (eq == nullptr) {
            _append(VxString(e), VxString());
        } else {
            _append(VxString(e, static_cast<int>(eq - e)), VxString(eq + 1));
        }
    }
    // The mask can only be read by setting it; the old one goes straight back.
    const mode_t old = ::umask(0);
    ::umask(old);
    _umask = static_cast<int>(old);
    char buffer[10240];
    if (getcwd(buffer, sizeof buffer) != nullptr) _cwd = buffer;
}

bool _vx_env_su_command(const VxString& user, const VxString& shell, VxString& command) {
    // A leading "-" would make su read the word as an option.
    if (user.length() == 0 || user.get(0) == '-' || shell.get(0) == '-') return false;
    if (!allOf(user, userByte) || !allOf(shell, shellByte)) return false;
    VxString text("su");
    if (shell.length() > 0) {
        text += " -s ";
        text += shell;
    }
    text += " - ";
    text += user.replacevalue(VxString("\\"), VxString("\\\\"), 1);
    text += " -c \"";
    text += kLoginCommand;
    text += "\"";
    command = text;
    return true;
}

void _vx_env_read_all(FILE* in, long long cap, VxString& out) {
    char buffer[1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        const char* nul = static_cast<const char*>(std::memchr(buffer, 0, n));
        long long take = nul != nullptr ? nul - buffer : static_cast<long long>(n);
        const long long room = cap - out.length();
        if (take > room) take = room;
        if (take > 0) out.append(buffer, static_cast<int>(take));
    }
}

void _vx_env_read_login(VxEnv& env, const char* bytes, int length) {
    if (bytes == nullptr) return;
    for (int pos = 0; pos < length;) {
        const int end = next(bytes, pos, length, '\n');
        if (end - pos == kStartMarkerLength &&
            std::memcmp(bytes + pos, kStartMarker, kStartMarkerLength) == 0) {
            const int start = end < length ? end + 1 : length;
            env.revert(bytes + start, length - start);
            return;
        }
        pos = end + 1;
    }
}

void VxEnv::setToEnv(const VxString& user, const VxString& shell) {
    VxString command;
    if (!_vx_env_su_command(user, shell, command)) return;
    FILE* in = popen(command.value(), "r");
    if (in == nullptr) {
        setToEnv();
        return;
    }
    VxString output;
    {
        const VxWait wait;  // the login shell's start-up files may take their time
        _vx_env_read_all(in, vxlimit::LoginOutputBytes, output);
        pclose(in);
    }
    _vx_env_read_login(*this, output.value(), output.length());
}

// ---- text form

VxString VxEnv::convert() const {
    VxString out("umask=");
    if (_mounts.length() > 0) out.secure(1);  // the drive lines may hold passwords
    out += octalText(_umask);
    out += "\ncwd=";
    if (holds(_cwd, '\n')) {
        warnLeftOut("working directory", _cwd);
    } else {
        out += _cwd;
    }
    _mounts.forEach([&out](const VxString* drive, const VxString* source) {
        const VxString empty;
        const VxString& s = source != nullptr ? *source : empty;
        if (holds(*drive, '|') || holds(*drive, '\n') || holds(s, '|') || holds(s, '\n')) {
            warnLeftOut("drive", *drive);
            return;
        }
        out += "\ndrivemap=";
        out += *drive;
        out += '|';
        out += s;
    });
    const VxString empty;
    for (int i = 0; i < _keys.length(); ++i) {
        const VxString* name = _keys.get(i);
        if (name == nullptr) continue;
        const VxString* v = _values.get(i);
        const VxString& value = v != nullptr ? *v : empty;
        if (!variableReadsBack(*name, value)) {
            warnLeftOut("variable", *name);
            continue;
        }
        out += '\n';
        out += *name;
        out += '=';
        out += value;
    }
    return out;
}

void VxEnv::revert(const VxString& text) { revert(text.value(), text.length()); }

void VxEnv::revert(const char* bytes, int length) {
    if (bytes == nullptr) return;
    _even();
    bool haveMask = false;
    bool haveCwd = false;
    const VxString umaskName("umask");
    const VxString cwdName("cwd");
    const VxString driveName("drivemap");
    VxString name;
    VxString value;
    VxString drive;
    VxString source;
    source.secure(1);
    for (int pos = 0; pos < length;) {
        // The name runs to the next "=", over line feeds; an empty one ends the text.
        const int nameEnd = next(bytes, pos, length, '=');
        if (nameEnd == pos) break;
        name.copy(bytes + pos, nameEnd - pos);
        const int valueStart = nameEnd < length ? nameEnd + 1 : length;
        int end = next(bytes, valueStart, length, '\n');
        if (name == driveName) {
            // Read straight into the secure source: the plain value never holds it.
            splitMountLine(bytes + valueStart, end - valueStart, drive, source);
            mount(drive, source);
            pos = end + 1;
            continue;
        }
        value.copy(bytes + valueStart, end - valueStart);
        if (name == umaskName && !haveMask) {
            _umask = octalValue(value);
            haveMask = true;
        } else if (name == cwdName && !haveCwd) {
            _cwd = value;
            haveCwd = true;
        } else {
            if (startsWith(value.value(), value.length(), kFunctionHead, kFunctionHeadLength)) {
                // An exported shell function runs on to the first line feed followed by
                // "}" (the value itself holds no line feed yet), or to the end.
                int stop = functionEnd(bytes, end, length);
                if (stop < 0) stop = length;
                value.append(bytes + end, stop - end);
                end = stop;
            }
            _append(name, value);
        }
        pos = end + 1;
    }
}

// ---- the running process

VxString VxEnv::valueEnv(const VxString& name) {
    const size_t n = static_cast<size_t>(name.length());
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* e = *entry;
        const char* eq = std::strchr(e, '=');
        const size_t nameLength = eq != nullptr ? static_cast<size_t>(eq - e) : std::strlen(e);
        if (nameLength == n && std::memcmp(e, name.value(), n) == 0)
            return VxString(eq != nullptr ? eq + 1 : "");
    }
    return VxString();
}

void VxEnv::setEnv(const VxString& name, const VxString& value) {
    // putenv keeps the pointer, so an entry is never freed; the entries are also held
    // here, where they stay reachable after the environment has let go of one.
    static std::vector<char*>* const entries = new std::vector<char*>();
    VxString entry(name);
    entry += '=';
    entry += value;
    char* text = entry.copyvalue();
    if (text == nullptr) return;
    entries->push_back(text);
    putenv(text);
}
