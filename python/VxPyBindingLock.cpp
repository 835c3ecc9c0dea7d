/*
 * Keeps one process-wide mutex and, for each thread, a mark set after locking and cleared before
 * unlocking. A call holds both through Held, and a library wait lends them out in between. Held's
 * own flag stays set meanwhile, so a successful lend must be followed by a take-back before Held
 * is destroyed.
 */
#include "python/VxPyBindingLock.h"

#include <cassert>
#include <new>

namespace {

thread_local bool t_held = false;

}  // namespace

std::mutex& VxPyBindingLock::mutex() {
    static std::mutex* const lock = new std::mutex();  // never destroyed
    return *lock;
}

bool VxPyBindingLock::heldHere() { return t_held; }

bool VxPyBindingLock::lend() {
    if (!t_held) return false;
    t_held = false;
    mutex().unlock();
    return true;
}

void VxPyBindingLock::takeBack() {
    assert(!t_held);
    mutex().lock();
    t_held = true;
}

bool VxPyBindingLock::tryTakeBack() {
    assert(!t_held);
    if (!mutex().try_lock()) return false;
    t_held = true;
    return true;
}

void VxPyBindingLock::renew() {
    // Placement new runs no destructor on the old mutex, which may still be locked.
    new (&mutex()) std::mutex();
    if (t_held) mutex().lock();
}

VxPyBindingLock::Held::~Held() {
    if (!_held) return;
    t_held = false;
    mutex().unlock();
}

void VxPyBindingLock::Held::take() {
    assert(!_held && !t_held);
    mutex().lock();
    _held = t_held = true;
}

bool VxPyBindingLock::Held::tryTake() {
    assert(!_held && !t_held);
    if (!mutex().try_lock()) return false;
    _held = t_held = true;
    return true;
}
