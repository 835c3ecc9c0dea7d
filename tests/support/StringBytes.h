#ifndef VX_TESTS_SUPPORT_STRINGBYTES_H
#define VX_TESTS_SUPPORT_STRINGBYTES_H

#include <cstddef>

#include "core/VxStringAlloc.h"

// Counts the text buffers that strings (and VxPack's output) take while it lives, and the
// bytes they ask for in all, so a test can show how much text a call builds: work that
// builds text shows in the count however busy the machine is. One at a time, on one
// thread; the allocator in use before is put back when it ends.
class StringBytes {
public:
    StringBytes() : _saved(vx_internal::vx_string_allocator) {
        _buffers = 0;
        _total = 0;
        vx_internal::vx_string_allocator = {&counted, _saved.release};
    }
    ~StringBytes() { vx_internal::vx_string_allocator = _saved; }
    StringBytes(const StringBytes&) = delete;
    StringBytes& operator=(const StringBytes&) = delete;

    // Buffers taken so far.
    static size_t buffers() { return _buffers; }
    // Bytes those buffers asked for.
    static size_t total() { return _total; }

private:
    static char* counted(size_t size) {
        ++_buffers;
        _total += size;
        return vx_internal::vx_string_default_allocator().allocate(size);
    }

    static inline size_t _buffers = 0;
    static inline size_t _total = 0;
    vx_internal::VxStringAllocator _saved;
};

#endif
