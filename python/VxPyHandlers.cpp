#include "python/VxPyHandlers.h"

#include "config/VxConst.h"
#include "core/VxString.h"
#include "python/VxPyPackage.h"

namespace vxpyhandler {

PyObject* CONST(VxPyCall& call) {
    const char* text = nullptr;
    if (!call.parse(&text)) return nullptr;
    VxString name;
    if (!vxpy::text(text, name)) return nullptr;
    int value = 0;
    return call.library([&] { value = vxCONST(name); }, [&] { return PyLong_FromLong(value); });
}

PyObject* packageStrToDict(VxPyCall& call) {
    const char* text = nullptr;
    if (!call.parse(&text)) return nullptr;
    VxString package;
    if (!vxpy::text(text, package)) return nullptr;
    // The tree is built and read in the conversion: both need the interpreter lock (the
    // package functions share one buffer), which this method keeps anyway.
    return call.library([] {}, [&] { return vxpy::packageValue(package.value()); });
}

}  // namespace vxpyhandler
