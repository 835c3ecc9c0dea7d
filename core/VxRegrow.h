#ifndef VX_CORE_VXREGROW_H
#define VX_CORE_VXREGROW_H

#include <cstddef>
#include <cstring>
#include <new>

// Moves the first filled bytes of the new[] buffer buf into a new[] buffer of size bytes,
// for buffers that grow with what a peer sends. Without memory for it, buf is released and
// set to null and the result is false: running out of memory is a failure to report, never
// the end of the process.
inline bool vx_regrow(char*& buf, size_t filled, size_t size) {
    char* grown = new (std::nothrow) char[size];
    if (grown != nullptr && filled > 0) std::memcpy(grown, buf, filled);
    delete[] buf;
    buf = grown;
    return grown != nullptr;
}

#endif
