#ifndef VX_EXPR_VXWATCHDOG_H
#define VX_EXPR_VXWATCHDOG_H

#include "core/VxString.h"
#include "expr/VxValue.h"

// "1" while the host-state entry "last_activity" (seconds) is within the timeout, "0"
// beyond it; "1" without the entry. Parameter text: the timeout in minutes.
class VxWatchDog : public VxValue {
public:
    VxWatchDog();
    ~VxWatchDog() override;

    void refresh(VxStringHash& state) override;
    void parse(const VxString& text) override;
    VxString compose() override;
    VxString get();
    VxString cls() override;

private:
    int _timeout;  // seconds
};

#endif
