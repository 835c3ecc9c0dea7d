#ifndef VX_EXPR_VXLOADMONITOR_H
#define VX_EXPR_VXLOADMONITOR_H

#include "core/VxString.h"
#include "core/VxTime.h"
#include "expr/VxValue.h"

// Shows its busy text for a window of seconds after the host-state entry "loadmonitor"
// last reported a non-zero number, its idle text otherwise. Parameter text:
// "busy|idle|seconds". A report is counted once: the entry is set back to "0".
class VxLoadMonitor : public VxValue {
public:
    VxLoadMonitor();
    explicit VxLoadMonitor(const VxString& text);
    VxLoadMonitor(const VxLoadMonitor& other);  // the value text only; default parameters
    ~VxLoadMonitor() override;

    void refresh(VxStringHash& state) override;
    void parse(const VxString& text) override;
    VxString cls() override;

private:
    VxString _idle;
    VxString _busy;
    VxTime _last;  // 0: no report seen
    int _window;
};

#endif
