#ifndef VX_CORE_VXDEBUG_H
#define VX_CORE_VXDEBUG_H

#include <ctime>
#include <iosfwd>

#include "core/VxString.h"

class VxStringList;

// The process log: one process-wide object that every part of the library streams its
// diagnostics to. Without a file name it writes to standard output. With a file name
// (mode 0) each message is appended to that file, which is opened by the first write
// after unlock() and closed by unlock(), so the file may be moved or removed between
// messages. Mode 1 spreads the log over weekly files: the name, ".", and the day of the
// year divided by 7.
//
// Writers follow one pattern:
//     VxDebug* log = vx_debug_obj();
//     log->lock();
//     log->mark() << "WARNING: something[" << n << "]" << "\n";
//     log->unlock();
class VxDebug {
public:
    constexpr VxDebug() : _filename(nullptr), _mode(0) {}
    VxDebug(const VxDebug&) = delete;
    VxDebug& operator=(const VxDebug&) = delete;
    virtual ~VxDebug();

    void filename(const VxString& name);
    void mode(int m) { _mode = m; }
    int mode() const { return _mode; }

    void lock() {}
    // Closes the file opened by the writes since the last unlock().
    void unlock();

    // Writes the line prefix "[Mon D, YYYY H:MM:SS] host[pid]: ".
    VxDebug& mark();

    VxDebug& operator<<(char c);
    VxDebug& operator<<(const char* s);
    VxDebug& operator<<(int v);
    VxDebug& operator<<(unsigned int v);
    VxDebug& operator<<(long long v);
    VxDebug& operator<<(float v);
    VxDebug& operator<<(const VxString& s);

    // Where the next piece goes: the open log file, or null for standard output.
    std::ostream* _stream();

private:
    VxString* _filename;
    int _mode;
};

VxDebug* vx_debug_obj();

// Writes one whole line to the process log: the parts in order and a line end, behind the
// line prefix when marked.
template <class... Parts>
void vx_debug_line(bool marked, const Parts&... parts) {
    VxDebug* log = vx_debug_obj();
    log->lock();
    if (marked) log->mark();
    (*log << ... << parts) << "\n";
    log->unlock();
}
int vx_debug_verb();
void vx_debug_verbosity(int mask);
void vx_debug_filename(const VxString& name, int mode);
// Appends every existing weekly file of base (base.0 .. base.52, regular files only).
void vx_debug_logfiles(const VxString& base, VxStringList& list);

// Test seam: replaces the clock that the line prefix and the weekly file name read
// (null restores the system clock).
void _vx_debug_set_clock(time_t (*now)());

#endif
