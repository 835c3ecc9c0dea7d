#ifndef VX_CORE_VXWAIT_H
#define VX_CORE_VXWAIT_H

#include <atomic>

// A wait of the library's (a poll of a socket, a connect, a pause before a retry, the
// listener, a name lookup, a child process) holds no lock of its callers: every other
// call, every signal handler and every fork would otherwise wait for the farm behind it.
// Each wait is a VxWait on its stack, which lets the locks the thread holds go before it
// blocks and takes them back after, in their order.
//
// The locks are the callers', so the layers that own them say how: the library's own
// lock registers its pair of functions (library()), and a host that holds locks of its
// own around library calls (an interpreter's binding) registers one pair that lets go and
// takes back its locks and the library's together (host()), which then replaces the
// library's pair. A wait touches no state of its callers: what it needs is copied before,
// what it finds is written after, so nothing depends on the locks while it blocks.
class VxWait {
public:
    // Lets go what this thread holds and says what it let go, for back() to take again.
    struct Hooks {
        unsigned (*leave)();
        void (*back)(unsigned let);
    };

    // The pairs in force: the library's, and a host's that replaces it. Set once, before
    // the calls that wait; null: none.
    static void library(const Hooks* hooks) { slot(Library).store(hooks); }
    static void host(const Hooks* hooks) { slot(Host).store(hooks); }

    VxWait() : _hooks(current()), _let(_hooks != nullptr ? _hooks->leave() : 0) {}
    ~VxWait() {
        if (_hooks != nullptr) _hooks->back(_let);
    }
    VxWait(const VxWait&) = delete;
    VxWait& operator=(const VxWait&) = delete;

private:
    enum Slot { Library, Host };
    static std::atomic<const Hooks*>& slot(Slot s) {
        static std::atomic<const Hooks*> slots[2] = {{nullptr}, {nullptr}};
        return slots[s];
    }
    static const Hooks* current() {
        const Hooks* host = slot(Host).load();
        return host != nullptr ? host : slot(Library).load();
    }

    const Hooks* _hooks;
    unsigned _let;
};

#endif
