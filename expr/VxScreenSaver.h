#ifndef VX_EXPR_VXSCREENSAVER_H
#define VX_EXPR_VXSCREENSAVER_H

#include "core/VxString.h"
#include "core/VxTime.h"
#include "expr/VxValue.h"

// "0" after the host-state entry "ScreenSaver" reports 0, "1" once the threshold has
// passed without such a report. A report is counted once: the entry is set to "1".
// Parameter text: the threshold in minutes.
class VxScreenSaver : public VxValue {
public:
    VxScreenSaver();
    ~VxScreenSaver() override;

    void refresh(VxStringHash& state) override;
    void parse(const VxString& text) override;
    VxString compose() override;
    // The threshold in whole minutes, at most 5.
    VxString get();
    VxString cls() override;

private:
    VxTime _last;          // last report of 0; 0: none seen
    long long _threshold;  // seconds
};

#endif
