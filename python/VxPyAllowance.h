#ifndef VX_PYTHON_VXPYALLOWANCE_H
#define VX_PYTHON_VXPYALLOWANCE_H

#include <Python.h>

// What one bound of the module still allows, counted down as things are read or built:
// the jobs, bytes and items of a job conversion, the records and text bytes of a call.
// Every bound that counts what the caller's objects make goes through this one counter,
// so each refuses alike: the first amount that would pass the bound is not taken and the
// reader gets RuntimeError naming the bound.
class VxPyAllowance {
public:
    explicit constexpr VxPyAllowance(long long bound) : _bound(bound), _left(bound) {}

    long long bound() const { return _bound; }
    long long left() const { return _left; }

    // Whether n more fit. When not, false with RuntimeError of refusal, a format given
    // the bound as its one long long ("%lld").
    bool fits(long long n, const char* refusal) const {
        if (n <= _left) return true;
        PyErr_Format(PyExc_RuntimeError, refusal, _bound);
        return false;
    }
    // Takes n when they fit; false with the refusal as fits() when they do not.
    bool take(long long n, const char* refusal) {
        if (!fits(n, refusal)) return false;
        _left -= n;
        return true;
    }

private:
    long long _bound;
    long long _left;
};

#endif
