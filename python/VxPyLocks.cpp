#include "python/VxPyLocks.h"

#include <pthread.h>

#include <mutex>
#include <optional>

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

// The locks the forking thread took in prepare(): one fork at a time per thread, and the
// handlers of one fork run on the thread that forks.
thread_local unsigned t_forkTook = 0;

void prepare() {
    t_forkTook = (VxPyBindingLock::heldHere() ? 0 : Binding) | (VxApiLock::heldHere() ? 0 : Library);
    back(t_forkTook);
}

void after() {
    if (t_forkTook & Library) VxApiLock::lend();
    if (t_forkTook & Binding) VxPyBindingLock::lend();
    t_forkTook = 0;
}

}  // namespace

void VxPyLocks::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        VxWait::host(&Waits);
        pthread_atfork(prepare, after, after);
    });
}
