#include "api/VxApiFork.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

#include "api/VxApiLock.h"
#include "config/VxClientConfig.h"
#include "core/VxFieldTable.h"
#include "net/VxSenderIdentity.h"

namespace {

// The locks a call takes below the library's, outermost first: a holder of one may take
// the ones after it (a record decoded while the file is read), never one before.
std::mutex& (*const kInner[])() = {VxClientConfig::keptLock, VxSenderIdentity::lock, VxFieldTable::locating};

std::atomic<void (*)()> g_hostTake{nullptr};

// Whether this thread's prepare() took the library's lock: the handlers of one fork run
// on the thread that forks.
thread_local bool t_took = false;

void prepare() {
    t_took = !VxApiLock::heldHere();
    if (t_took) {
        void (*take)() = g_hostTake.load();
        if (take != nullptr) {
            take();
        } else {
            VxApiLock::takeBack();
        }
    }
    for (std::mutex& (*lock)() : kInner)
        lock().lock();
}

// In the parent, and in the child: there every lock is held by the forking thread, the one
// thread the child has, so letting it go leaves it as made anew, and no other holder is
// left to let it go.
void release() {
    for (size_t i = sizeof kInner / sizeof kInner[0]; i-- > 0;)
        kInner[i]().unlock();
    if (t_took) VxApiLock::lend();
    t_took = false;
}

}  // namespace

void VxApiFork::install() {
    static const bool installed = (pthread_atfork(prepare, release, release), true);
    (void)installed;
}

void VxApiFork::host(void (*take)()) { g_hostTake.store(take); }
