// A host of a host query or host order as a Python dict (out only).
#include "farm/VxHost.h"
#include "python/VxPyKeyTable.h"
#include "python/VxPyRecordDicts.h"
#include "python/VxPyRecordList.h"

namespace {

constexpr VxPyKind Text = VxPyKind::Text;
constexpr VxPyWay Out = VxPyWay::Out;

// Each entry pairs a dict key with the accessor that fills its value. Every entry is Out, so a key
// added here shows up in the host dict without a change to the function below.
const VxPyKeyTable<VxHost>::Key hostKeys[] = {
    {"state", Text, Out,
     [](VxHost& r, VxPyScalar& v, bool in) {
         // Acts only when writing out; with in true the host stays untouched.
         if (!in) v.text = r.state().value();
     }},
    {"description", Text, Out, VXPY_TEXT(VxHost, description)},
    {"name", Text, Out, VXPY_TEXT(VxHost, name)},
    {"cluster", Text, Out, VXPY_TEXT(VxHost, cluster)},
    {"resources", Text, Out, VXPY_TEXT(VxHost, resources)},
    {"restrictions", Text, Out, VXPY_TEXT(VxHost, restrictions)},
    {"properties", Text, Out, VXPY_TEXT(VxHost, properties)},
    {"stats", Text, Out, VXPY_TEXT(VxHost, stats)},
    {"jobtypes", Text, Out, VXPY_TEXT(VxHost, jobtypes)},
    {"reason", Text, Out, VXPY_TEXT(VxHost, reason)},
    {"locks", Text, Out, VXPY_TEXT(VxHost, locks)},
    {"groups", Text, Out, VXPY_TEXT(VxHost, groups)},
    {"lastupdate", VxPyKind::Time, Out, VXPY_TIME(VxHost, lastupdate)},
    {"address", Text, Out,
     [](VxHost& r, VxPyScalar& v, bool in) {
         if (!in) v.text = r.address().stringvalue();
     }},
    // "00:00:00:00:00:00" for a host without one.
    {"macaddress", Text, Out,
     [](VxHost& r, VxPyScalar& v, bool in) {
         if (!in) v.text = r.macaddress().value();
     }},
    {"flags", VxPyKind::Integer, Out, VXPY_NUMBER(VxHost, flags)},
    // The worker flag names joined by ",", "0" when none is set.
    {"flagsstring", Text, Out, VXPY_TEXT(VxHost, flagsstring)},
};

}  // namespace

// Returns a new reference the caller owns, or null on failure. The host is dereferenced unchecked,
// so it must not be null.
PyObject* _vx_py_host_dict(VxHost* host) {
    // Built on the first call, shared by later ones and never deleted, so no destructor runs at
    // exit.
    static const VxPyKeyTable<VxHost>& table = *new VxPyKeyTable<VxHost>(hostKeys);
    VxPyRef dict(PyDict_New());
    if (!dict || !table.write(*host, dict.get())) return nullptr;
    // A host with no subjobs gets no "subjobs" key at all, rather than an empty list.
    if (host->subjobs().length() > 0) {
        VxPyRef subjobs(
            vxpy::recordList(host->subjobs(), [](VxSubjob& s) { return _vx_py_subjob_dict(&s); }));
        // PyDict_SetItemString takes its own reference, so subjobs still drops its own at scope
        // end.
        if (!subjobs || PyDict_SetItemString(dict.get(), "subjobs", subjobs.get()) != 0) return nullptr;
    }
    return dict.release();
}
