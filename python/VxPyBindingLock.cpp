#include "python/VxPyBindingLock.h"

std::mutex& VxPyBindingLock::mutex() {
    static std::mutex lock;
    return lock;
}
