#include "python/VxPyLocks.h"

#include <pthread.h>

#include <mutex>
#include <optional>

#include "api/VxApiFork.h"
#include "api/VxApiLock.h"
#include "core/VxWait.h"
#include "python/VxPyBindingLock.h"
#include "python/VxPyConvert.h"
#include "python/VxPyInterpreterRelease.h"

namespace {

// What a wait or a fork let go or took: bits of the two locks.
constexpr unsigned Binding = 1;
constexpr unsigned Library = 2;

unsigned leave() {
    unsigned let = 0;
    if (VxApiLock::lend()) let |= Library;
    if (VxPyBindingLock::lend()) let |= Binding;
    return let;
}

// Takes the locks of let in their order. Holding the interpreter lock, a thread only
// tries them; when one is taken it gives back what it has, lets the interpreter lock go
// and waits for them in order, and takes the interpreter lock again after.
void back(unsigned let) {
    if (let == 0) return;
    const bool binding = (let & Binding) != 0;
    const bool library = (let & Library) != 0;
    if (vxpy::holdsInterpreter()) {
        const bool tookBinding = !binding || VxPyBindingLock::tryTakeBack();
        if (tookBinding && (!library || VxApiLock::tryTakeBack())) return;
        if (binding && tookBinding) VxPyBindingLock::lend();
    }
    std::optional<VxPyInterpreterRelease> interpreter;
    if (vxpy::holdsInterpreter()) interpreter.emplace();
    if (binding) VxPyBindingLock::takeBack();
    if (library) VxApiLock::takeBack();
}

const VxWait::Hooks Waits = {leave, back};

// A fork waits for no thread that may be waiting for the forking thread. That thread may
// hold the interpreter lock, the import lock (os.fork holds it across fork()) and locks of
// the caller's own; a call of another thread may hold the binding lock while it waits for
// the interpreter lock (a method that keeps it takes it back after its wait for the
// binding lock, and a wait's end takes the locks back in that order). So the binding lock
// is not waited for: the child makes it anew, as the interpreter makes its own locks
// anew, since its holder is not in the child and the library's state is guarded by the
// library's own lock.
//
// The library's fork handlers (VxApiFork) take the library's lock, so the child finds the
// library's state whole: its holders run the library's own code, which neither runs Python
// code nor waits while holding it (a wait lets it go). One holder may wait for the
// interpreter lock after a wait, holding both locks (back()); so the forking thread, which
// does not hold the library's lock, waits for it with the interpreter lock let go, and
// takes the two together only when the library's is free at once: it never holds one while
// it waits for the other.
void takeForFork() {
    if (vxpy::holdsInterpreter()) {
        while (!VxApiLock::tryTakeBack()) {
            const VxPyInterpreterRelease interpreter;
            VxApiLock::takeBack();
            VxApiLock::lend();
        }
    } else {
        VxApiLock::takeBack();
    }
}

void child() { VxPyBindingLock::renew(); }

}  // namespace

void VxPyLocks::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        VxWait::host(&Waits);
        VxApiFork::host(takeForFork);
        VxApiFork::install();
        pthread_atfork(nullptr, nullptr, child);
    });
}
