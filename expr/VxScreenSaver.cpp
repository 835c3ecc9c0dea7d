/*
 * Turns reports found in the host state into a 0 or 1 text: refresh() consumes a report and stamps
 * the time, and later calls measure from that stamp against the threshold set by parse().
 */
#include "expr/VxScreenSaver.h"

#include "core/VxStringHash.h"

VxScreenSaver::VxScreenSaver() : _threshold(120) {}

VxScreenSaver::~VxScreenSaver() = default;

// Minutes; 0 or less means one minute.
void VxScreenSaver::parse(const VxString& text) {
    if (!text.isinteger()) return;
    const long long seconds = static_cast<long long>(text.integervalue()) * 60;
    _threshold = seconds <= 0 ? 60 : seconds;
}

VxString VxScreenSaver::compose() { return VxString(_threshold / 60); }

VxString VxScreenSaver::get() {
    // After parse("8") the threshold is 480 seconds: compose() gives 8, this gives 5.
    const long long minutes = _threshold / 60;
    return VxString(minutes > 5 ? 5LL : minutes);
}

void VxScreenSaver::refresh(VxStringHash& state) {
    VxString* report = state.get(VxString("ScreenSaver"));
    if (report != nullptr && report->isinteger() && report->integervalue() == 0) {
        _value.copy("0");
        _last = now();
        report->copy("1");
        return;
    }
    // With no report seen _last is 0, so the span is the whole clock reading.
    const long long since = static_cast<long long>(now().value()) - _last.value();
    if (since > _threshold) _value.copy("1");
}

VxString VxScreenSaver::cls() { return VxString("screensaver"); }
