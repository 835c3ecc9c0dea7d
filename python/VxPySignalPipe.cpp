#include "python/VxPySignalPipe.h"

#include <Python.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "core/VxInterrupt.h"

namespace {

// The pipe's ends (-1: none yet) and the pipe they were made as: a number the caller closed
// and reused is another file, which is neither read nor written. Changed only on the main
// thread holding the interpreter lock, or in a forked child before it runs anything.
std::atomic<int> g_read{-1};
std::atomic<int> g_write{-1};
dev_t g_device = 0;
ino_t g_inode = 0;

// The interpreter's own set_wakeup_fd, which works only on the thread that handles
// signals; null where it could not be had (then no call watches).
PyObject* g_setWakeup = nullptr;

// Whether this thread handles the interpreter's signals, found at its first call.
enum class Role { Unknown, Main, Other };
thread_local Role t_role = Role::Unknown;

// The watch of this thread: on while it is inside a call that set the pipe as the
// wake-up descriptor and the pipe is still there; the write end's number that call set
// and the wake-up descriptor it found; and whether checkSignals() has set the wake-up
// descriptor aside for the handlers it runs (quiet), which a call those handlers make
// undoes for its own time.
struct Watching {
    bool on = false;
    int write = -1;
    int before = -1;
    bool quiet = false;
};
thread_local Watching t_watch;

bool isPipe(int fd) {
    struct stat st;
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_dev == g_device &&
           st.st_ino == g_inode;
}

void remember(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    g_device = st.st_dev;
    g_inode = st.st_ino;
}

// The pipe, made when there is none or the caller closed its ends; false when it cannot be
// made. Both ends never block: the C handler must not, and a drain stops when it is empty.
bool ready() {
    if (isPipe(g_read.load()) && isPipe(g_write.load())) return true;
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    remember(ends[0]);
    g_read.store(ends[0]);
    g_write.store(ends[1]);
    return true;
}

// Stops the watch and puts back the wake-up descriptor the watching call found, unless a
// handler set one meanwhile (none, while the handlers run, is the module's too): at the
// call's end, or once its pipe is gone, for the rest of the call. The pipe's own number
// is not put back once the pipe is gone.
void lose(bool gone) {
    if (!t_watch.on) return;
    t_watch.on = false;
    const int back = gone && t_watch.before == t_watch.write ? -1 : t_watch.before;
    const int now = PySignal_SetWakeupFd(back);
    if (now != t_watch.write && now != -1) PySignal_SetWakeupFd(now);
}

// Reads away what the pipe holds; true when it held something.
bool empty(int fd) {
    bool held = false;
    char bytes[64];
    for (;;) {
        const ssize_t n = read(fd, bytes, sizeof bytes);
        if (n > 0) {
            held = true;
        } else if (n == 0 || errno != EINTR) {
            return held;
        }
    }
}

// Makes fd the interpreter's wake-up descriptor on the thread that handles signals, and
// says which it replaced; false (nothing set) on any other thread. The interpreter tells
// which thread that is once per thread: its set_wakeup_fd refuses the others.
bool setOnMain(int fd, int& before) {
    if (t_role == Role::Other || g_setWakeup == nullptr) return false;
    if (t_role == Role::Main) {
        before = PySignal_SetWakeupFd(fd);
        return true;
    }
    PyObject* old = PyObject_CallFunction(g_setWakeup, const_cast<char*>("i"), fd);
    if (old == nullptr) {
        PyErr_Clear();  // "only works in main thread"
        t_role = Role::Other;
        return false;
    }
    t_role = Role::Main;
    before = static_cast<int>(PyInt_AsLong(old));
    Py_DECREF(old);
    if (PyErr_Occurred()) {
        PyErr_Clear();
        before = -1;
    }
    return true;
}

// A fork's child: the descriptors it inherited are the parent's pipe, whose bytes each
// would take from the other. It gets a pipe of its own at the same numbers, so a wake-up
// descriptor set to them stays right; where none can be made it watches nothing and the
// interpreter writes to none. The forking thread finds out again whether it handles the
// child's signals. A watching call of another thread is not in the child: the pipe stays
// the wake-up descriptor only for a watching call of the forking thread, which puts back
// what it found.
void child() {
    t_role = Role::Unknown;
    const int r = g_read.load();
    const int w = g_write.load();
    if (!isPipe(r) || !isPipe(w)) return;
    bool own = false;
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
        own = dup3(ends[0], r, O_CLOEXEC) == r && dup3(ends[1], w, O_CLOEXEC) == w;
        close(ends[0]);
        close(ends[1]);
    }
    if (own) remember(r);
    if (!own || !t_watch.on) {
        const int now = PySignal_SetWakeupFd(-1);
        if (now != w) PySignal_SetWakeupFd(now);
    }
    if (own) return;
    close(r);
    close(w);
    g_read.store(-1);
    g_write.store(-1);
}

}  // namespace

void VxPySignalPipe::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        PyObject* signal = PyImport_ImportModule("signal");
        if (signal != nullptr) {
            g_setWakeup = PyObject_GetAttrString(signal, "set_wakeup_fd");
            Py_DECREF(signal);
        }
        if (g_setWakeup == nullptr) PyErr_Clear();  // no watching: waits end as before
        pthread_atfork(nullptr, nullptr, child);
        VxInterrupt::watch(descriptor);
    });
}

VxPySignalPipe::Watch::Watch() {
    if (t_watch.on) {
        // Inside a watching call of this thread (a handler that calls the module): its
        // watch serves, unless the handlers that ran before closed its pipe. The handlers
        // run with no wake-up descriptor, so the pipe is set again for this call's time,
        // or its waits would watch a pipe nothing writes to; one a handler set stays.
        recheck();
        if (!t_watch.on || !t_watch.quiet) return;
        const int now = PySignal_SetWakeupFd(t_watch.write);
        if (now != -1) {
            PySignal_SetWakeupFd(now);
            return;
        }
        _nested = true;
        t_watch.quiet = false;
        return;
    }
    if (t_role == Role::Other || g_setWakeup == nullptr || !ready()) return;
    const int write = g_write.load();
    int before = -1;
    if (!setOnMain(write, before)) return;
    // Bytes of signals whose handlers have run (after an earlier call), or of one that came
    // just now: the call runs the handlers of pending signals before it begins.
    const bool held = empty(g_read.load());
    if (before != -1 && before != write) {
        // The caller's own: put back, with a byte for a signal that may have come meanwhile.
        PySignal_SetWakeupFd(before);
        if (held || empty(g_read.load())) {
            const ssize_t sent = ::write(before, "", 1);
            static_cast<void>(sent);
        }
        return;
    }
    _on = true;
    t_watch.on = true;
    t_watch.write = write;
    t_watch.before = before;
    t_watch.quiet = false;
}

VxPySignalPipe::Watch::~Watch() {
    if (_on) lose(false);  // unless the call lost its pipe, which put back what it found then
    if (!_nested) return;
    // Back to none for the rest of the handlers that made the call, as the checkSignals()
    // that runs them expects, unless a handler set a descriptor of its own or the pipe
    // was lost meanwhile (which put back what the outer call found).
    t_watch.quiet = true;
    if (!t_watch.on) return;
    const int now = PySignal_SetWakeupFd(-1);
    if (now != t_watch.write) PySignal_SetWakeupFd(now);
}

void VxPySignalPipe::recheck() {
    if (t_watch.on && !(isPipe(g_read.load()) && isPipe(g_write.load()))) lose(true);
}

int VxPySignalPipe::checkSignals() {
    if (!t_watch.on) return PyErr_CheckSignals();
    const int was = PySignal_SetWakeupFd(-1);
    if (was != t_watch.write) {
        // A handler set a wake-up descriptor of its own before: left as it is.
        PySignal_SetWakeupFd(was);
        const int rc = PyErr_CheckSignals();
        recheck();
        return rc;
    }
    const bool quiet = t_watch.quiet;
    t_watch.quiet = true;
    int rc = PyErr_CheckSignals();
    t_watch.quiet = quiet;
    const int now = PySignal_SetWakeupFd(-1);
    if (now != -1) PySignal_SetWakeupFd(now);  // one a handler set stays
    recheck();
    if (!t_watch.on || now != -1) return rc;
    PySignal_SetWakeupFd(t_watch.write);
    if (rc != 0) return rc;
    // A signal that came as the handlers returned noted nothing: its handler runs now.
    rc = PyErr_CheckSignals();
    recheck();
    return rc;
}

void VxPySignalPipe::drain() {
    recheck();
    if (t_watch.on) empty(g_read.load());
}

int VxPySignalPipe::descriptor() { return t_watch.on ? g_read.load() : -1; }
