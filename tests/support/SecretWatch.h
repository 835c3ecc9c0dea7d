#ifndef VX_TESTS_SUPPORT_SECRETWATCH_H
#define VX_TESTS_SUPPORT_SECRETWATCH_H

#include <cstring>
#include <string>

#include "core/VxStringAlloc.h"

// Watches every buffer the library's strings give back while it lives, and counts those
// that still hold the secret's bytes: a password left in freed memory. Only one watch at
// a time; the strings' own allocator is put back when it ends.
class SecretWatch {
public:
    explicit SecretWatch(const std::string& secret) : _secret(secret) {
        _current = this;
        vx_internal::vx_string_allocator = {allocate, release};
    }
    ~SecretWatch() {
        vx_internal::vx_string_allocator = vx_internal::vx_string_default_allocator();
        _current = nullptr;
    }
    SecretWatch(const SecretWatch&) = delete;
    SecretWatch& operator=(const SecretWatch&) = delete;

    int released() const { return _released; }  // buffers given back
    int holding() const { return _holding; }    // of those, still holding the secret

private:
    static char* allocate(size_t size) { return vx_internal::vx_string_default_allocator().allocate(size); }
    static void release(char* buffer, size_t size) {
        if (_current != nullptr) {
            ++_current->_released;
            if (memmem(buffer, size, _current->_secret.data(), _current->_secret.size()) != nullptr)
                ++_current->_holding;
        }
        vx_internal::vx_string_default_allocator().release(buffer, size);
    }

    static inline SecretWatch* _current = nullptr;
    std::string _secret;
    int _released = 0;
    int _holding = 0;
};

#endif
