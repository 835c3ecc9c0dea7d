#ifndef VX_JOB_VXCALLBACKLIST_H
#define VX_JOB_VXCALLBACKLIST_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxString.h"
#include "job/VxCallback.h"

class VxConfigFile;

// A job's callbacks, in order.
VX_CONTAINER(VxCallbackList, VxList, VxCallback) {
public:
    VxCallbackList() = default;

    // Appends the callbacks of a callback definition file: one section per trigger
    // expression, holding "language", "code" and optionally "max":
    //
    //   [done-job-render]
    //   language = python
    //   code = "notify('render done')"
    //
    // A section without a language or without code is passed over; a missing file adds
    // nothing.
    void load(const VxString& path);
    // The same for the sections of a file already read, in its section order.
    void _load(const VxConfigFile& file);
};

#endif
