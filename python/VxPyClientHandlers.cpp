// The client's settings, identity and pings: thin handlers around the library's
// process-wide settings and its ping family.
#include <cstdint>

#include "api/VxApi.h"
#include "core/VxTime.h"
#include "python/VxPyHandlers.h"
#include "python/VxPyKeyTable.h"

namespace vxpyhandler {

namespace {

using vxpy::textObject;

// A method without parameters whose library call gives a text.
template <class Library>
PyObject* textOf(VxPyCall& call, Library&& library) {
    VxString text;
    return call.library([&] { text = library(); }, [&] { return textObject(text); });
}

// A setter of one text read with the "s" format.
template <class Library>
PyObject* setText(VxPyCall& call, Library&& library) {
    const char* parsed = nullptr;
    VxString text;
    if (!call.parse(&parsed) || !vxpy::text(parsed, text)) return nullptr;
    return call.library([&] { library(text); }, [] { Py_RETURN_NONE; });
}

}  // namespace

PyObject* version(VxPyCall& call) {
    return textOf(call, [] { return vxversion(); });
}

PyObject* setsupervisor(VxPyCall& call) {
    return setText(call, [](const VxString& host) { vxsetsupervisor(host); });
}

PyObject* getsupervisor(VxPyCall& call) {
    // A copy taken under the lock: the library's reference is to shared state.
    return textOf(call, [] { return VxString(vxgetsupervisor()); });
}

PyObject* settimeout(VxPyCall& call) {
    int ms = 0;
    if (!call.parse(&ms)) return nullptr;
    return call.library([&] { vxsettimeout(ms); }, [] { Py_RETURN_NONE; });
}

PyObject* gettimeout(VxPyCall& call) {
    int ms = 0;
    return call.library([&] { ms = vxgettimeout(); }, [&] { return PyInt_FromLong(ms); });
}

PyObject* setlogpath(VxPyCall& call) {
    return setText(call, [](const VxString& path) { vxsetclientlogpath(path); });
}

PyObject* getlogpath(VxPyCall& call) {
    return textOf(call, [] { return vxgetclientlogpath(); });
}

PyObject* error(VxPyCall& call) {
    return textOf(call, [] { return vxerror().value(); });
}

PyObject* currenttime(VxPyCall& call) {
    int seconds = 0;
    // Unix seconds in 64 bits, as an int as every time of the module: the library's 32-bit
    // count of its own epoch reaches past 2038 in Unix time, which a 64-bit long holds.
    static_assert(sizeof(long) >= sizeof(int64_t), "an int holds Unix seconds past 2038");
    return call.library([&] { seconds = vxcurrenttime(); },
                        [&] { return PyInt_FromLong(static_cast<long>(seconds + VxTime::EPOCH)); });
}

PyObject* ping(VxPyCall& call) {
    const char* parsed = nullptr;
    VxString host;
    if (!call.parse(&parsed) || !vxpy::text(parsed, host)) return nullptr;
    VxString out;
    return call.library([&] { vxping(out, parsed != nullptr ? &host : nullptr); },
                        [&] { return textObject(out); });
}

PyObject* workerping(VxPyCall& call) {
    const char* parsed = nullptr;
    VxString host;
    if (!call.parse(&parsed) || !vxpy::text(parsed, host)) return nullptr;
    VxString out;
    return call.library([&] { vxworkerping(host, out); }, [&] { return textObject(out); });
}

PyObject* hostping(VxPyCall& call) {
    const char* parsed = nullptr;
    int port = 0;
    VxString host;
    if (!call.parse(&parsed, &port) || !vxpy::text(parsed, host)) return nullptr;
    VxString out;
    return call.library([&] { vxhostping(host, port, out); }, [&] { return textObject(out); });
}

}  // namespace vxpyhandler
