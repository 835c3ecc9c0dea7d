#include "core/VxDebug.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "core/VxMachineName.h"
#include "core/VxNeverDestroyed.h"
#include "core/VxStringList.h"

// The log object is constant-initialised (its constructor is constexpr), so it exists
// before any static initialiser of another file can write to it, and never destroyed, so
// a thread or destructor that writes while the process exits still finds it.
VxNeverDestroyed<VxDebug> _vx_debug_global_obj;
int _vx_debug_verbosity = -4097;  // every bit but 0x1000
std::ofstream* _vx_debug_ofs = nullptr;

namespace {

time_t (*debugClock)() = nullptr;

time_t debugNow() { return debugClock ? debugClock() : time(nullptr); }

const char* const kMonths[12] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                 "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};

}  // namespace

VxDebug::~VxDebug() {
    // A log destroyed while something still writes to it writes to standard output
    // instead of a freed file name.
    delete _filename;
    _filename = nullptr;
}

void VxDebug::filename(const VxString& name) {
    VxString* copy = new VxString(name);
    delete _filename;
    _filename = copy;
}

void VxDebug::unlock() {
    if (_vx_debug_ofs) {
        _vx_debug_ofs->close();
        delete _vx_debug_ofs;
        _vx_debug_ofs = nullptr;
    }
}

std::ostream* VxDebug::_stream() {
    if (_vx_debug_ofs) return _vx_debug_ofs;
    if ((_mode != 0 && _mode != 1) || !_filename || _filename->length() == 0) return nullptr;
    VxString path(*_filename);
    if (_mode == 1) {
        time_t now = debugNow();
        struct tm lt;
        localtime_r(&now, &lt);
        path += ".";
        path += lt.tm_yday / 7;
    }
    // A stream whose open failed is kept all the same: what is written to it is lost
    // until unlock() discards it.
    _vx_debug_ofs = new std::ofstream(path.value(), std::ios::out | std::ios::app);
    return _vx_debug_ofs;
}

VxDebug& VxDebug::mark() {
    time_t now = debugNow();
    struct tm lt;
    localtime_r(&now, &lt);
    VxString host;
    vx_machine_name(host);

    *this << "[" << kMonths[lt.tm_mon] << lt.tm_mday << ", " << lt.tm_year + 1900 << " " << lt.tm_hour << ":";
    if (lt.tm_min < 10) *this << '0';
    *this << lt.tm_min << ":";
    if (lt.tm_sec < 10) *this << '0';
    *this << lt.tm_sec << "] " << host.value() << "[" << static_cast<int>(getpid()) << "]: ";
    return *this;
}

#define VX_DEBUG_WRITE(expr)              \
    do {                                  \
        std::ostream* out = _stream();    \
        (out ? *out : std::cout) << expr; \
    } while (0)

VxDebug& VxDebug::operator<<(char c) {
    VX_DEBUG_WRITE(c);
    return *this;
}

VxDebug& VxDebug::operator<<(const char* s) {
    if (s) VX_DEBUG_WRITE(s);
    return *this;
}

VxDebug& VxDebug::operator<<(int v) {
    VX_DEBUG_WRITE(v);
    return *this;
}

VxDebug& VxDebug::operator<<(unsigned int v) {
    VX_DEBUG_WRITE(v);
    return *this;
}

VxDebug& VxDebug::operator<<(long long v) {
    VX_DEBUG_WRITE(v);
    return *this;
}

VxDebug& VxDebug::operator<<(float v) {
    VX_DEBUG_WRITE(v);
    return *this;
}

VxDebug& VxDebug::operator<<(const VxString& s) {
    std::ostream* out = _stream();
    (out ? *out : std::cout).write(s.value(), s.length());
    return *this;
}

#undef VX_DEBUG_WRITE

VxDebug* vx_debug_obj() { return &*_vx_debug_global_obj; }

int vx_debug_verb() { return _vx_debug_verbosity; }

void vx_debug_verbosity(int mask) { _vx_debug_verbosity = mask; }

void vx_debug_filename(const VxString& name, int mode) {
    _vx_debug_global_obj->mode(mode);
    _vx_debug_global_obj->filename(name);
}

void vx_debug_logfiles(const VxString& base, VxStringList& list) {
    for (int week = 0; week <= 52; ++week) {
        VxString path(base);
        path += ".";
        path += week;
        struct stat st;
        if (stat(path.value(), &st) == 0 && S_ISREG(st.st_mode)) list.pushOwned(new VxString(path));
    }
}

void _vx_debug_set_clock(time_t (*now)()) { debugClock = now; }
