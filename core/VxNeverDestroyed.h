#ifndef VX_CORE_VXNEVERDESTROYED_H
#define VX_CORE_VXNEVERDESTROYED_H

#include <utility>

// A process-wide object that is made like any other static (constant-initialised when
// its constructor allows) and never destroyed: threads that still call the library while
// the process exits, and destructors of other statics, find it whole. What it holds stays
// allocated until the process ends, reachable through it.
//
// For a function-local static the library writes `static T* const x = new T(...)`; this
// is for objects at namespace scope, whose initialisation order a pointer would change.
template <class T>
class VxNeverDestroyed {
public:
    template <class... Args>
    constexpr explicit VxNeverDestroyed(Args&&... args) : _value(std::forward<Args>(args)...) {}
    // The member of a union is destroyed only when the union's destructor says so.
    ~VxNeverDestroyed() {}
    VxNeverDestroyed(const VxNeverDestroyed&) = delete;
    VxNeverDestroyed& operator=(const VxNeverDestroyed&) = delete;

    T& operator*() { return _value; }
    const T& operator*() const { return _value; }
    T* operator->() { return &_value; }
    const T* operator->() const { return &_value; }

private:
    union {
        T _value;
    };
};

#endif
