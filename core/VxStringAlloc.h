#ifndef VX_CORE_VXSTRINGALLOC_H
#define VX_CORE_VXSTRINGALLOC_H

#include <cstddef>

// Internal seam: where VxString takes its text buffers from and returns them to, and
// VxPack its output buffers. Tests swap the two functions to watch the sizes a string
// asks for and to check that a secure buffer holds only zero bytes when it is handed
// back. Not part of the library's interface; nothing outside VxString.cpp, VxPack.cpp
// and the tests includes this.
namespace vx_internal {

struct VxStringAllocator {
    // Returns size bytes, or null when memory is exhausted.
    char* (*allocate)(size_t size);
    // Takes back a buffer of the size it was allocated with.
    void (*release)(char* buffer, size_t size);
};

// The pair in use. Starts as the default pair below.
extern VxStringAllocator vx_string_allocator;

// The per-thread block cache (VxBlockCache).
VxStringAllocator vx_string_default_allocator();

}  // namespace vx_internal

#endif
