#ifndef VX_PYTHON_VXPYJOBCONVERSION_H
#define VX_PYTHON_VXPYJOBCONVERSION_H

#include <Python.h>

#include "core/VxLimits.h"
#include "python/VxPyAllowance.h"
#include "python/VxPyKeyTable.h"

namespace vxpy {

// What the job dicts of one call may still make and walk: jobs by their count, what they
// carry by its bytes, and the items walked on the way (vxlimit::PyJobRecords,
// PyConversionBytes, PyConversionItems). A dict may hold the same child, agenda, text or
// environment many times and each copy is built anew (the wire has no sharing), so the
// depth or the jobs alone would let a few shared objects ask for gigabytes. A call's
// budget (VxPyCallBudget::jobs) holds its one conversion, so calls nested in it on its
// thread convert within what it has left.
class JobConversion {
public:
    // Each false with RuntimeError naming its bound once the conversion would pass it.
    bool job() { return _jobs.take(1, "job dicts hold more than %lld jobs"); }
    bool bytes(long long n) {
        return _bytes.take(n, "job dicts carry more than %lld bytes of records and texts");
    }
    bool items(long long n) { return _items.take(n, "job dicts hold more than %lld items"); }
    // A value read into a record: its text and the package nodes it walked.
    bool take(const VxPyScalar& value) { return bytes(value.text.length()) && items(value.walked); }

private:
    VxPyAllowance _jobs{vxlimit::PyJobRecords};
    VxPyAllowance _bytes{vxlimit::PyConversionBytes};
    VxPyAllowance _items{vxlimit::PyConversionItems};
};

}  // namespace vxpy

#endif
