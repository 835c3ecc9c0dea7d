#include "expr/VxWatchDog.h"

#include <climits>

#include "core/VxStringHash.h"

VxWatchDog::VxWatchDog() : _timeout(1800) {}

VxWatchDog::~VxWatchDog() = default;

// Minutes; 0 or less means one minute. The seconds are reckoned in 64 bits and a
// time-out beyond the int range is held at its largest value.
void VxWatchDog::parse(const VxString& text) {
    if (!text.isinteger()) return;
    const long long seconds = static_cast<long long>(text.integervalue()) * 60;
    if (seconds <= 0) {
        _timeout = 60;
    } else {
        _timeout = seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds);
    }
}

VxString VxWatchDog::compose() { return VxString(_timeout / 60); }

VxString VxWatchDog::get() { return compose(); }

void VxWatchDog::refresh(VxStringHash& state) {
    const VxString* activity = state.get(VxString("last_activity"));
    if (activity == nullptr) {
        _value.copy("1");
        return;
    }
    _value.copy(activity->integervalue() > _timeout ? "0" : "1");
}

VxString VxWatchDog::cls() { return VxString("watchdog"); }
