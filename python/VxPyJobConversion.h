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
// thread convert within what it has left. Every package the call packs counts here too,
// node by node as it grows (vxpy::packageText), the packages of reports included.
class JobConversion {
public:
    // Each false with RuntimeError naming its bound once the conversion would pass it.
    bool job() { return _jobs.take(1, "job dicts hold more than %lld jobs"); }
    bool bytes(long long n) {
        return _bytes.take(n, "job dicts carry more than %lld bytes of records and texts");
    }
    bool items(long long n) { return _items.take(n, "job dicts hold more than %lld items"); }
    // A value read into a record: its text, unless packing it counted the text already.
    bool take(const VxPyScalar& value) { return value.counted || bytes(value.text.length()); }

    // What the packages being built at once on the call's thread may still make: nodes
    // within vxlimit::PackageNodes, compact text within vxlimit::PackageTextBytes. A package
    // takes from them as it grows and hands them back once it is finished (its text stays
    // counted in bytes()), so one package has the whole of both; a call nested in it on
    // the thread (made by a mapping's keys() while it is packed) packs within what it has
    // left, and the trees held at once stay within one package's bounds.
    VxPyAllowance& packageNodes() { return _packageNodes; }
    VxPyAllowance& packageText() { return _packageText; }
    const VxPyAllowance& packageNodes() const { return _packageNodes; }
    const VxPyAllowance& packageText() const { return _packageText; }

private:
    VxPyAllowance _jobs{vxlimit::PyJobRecords};
    VxPyAllowance _bytes{vxlimit::PyConversionBytes};
    VxPyAllowance _items{vxlimit::PyConversionItems};
    VxPyAllowance _packageNodes{vxlimit::PackageNodes};
    VxPyAllowance _packageText{vxlimit::PackageTextBytes};
};

}  // namespace vxpy

#endif
