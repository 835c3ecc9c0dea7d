/*
 * Switches a value's text between two parsed alternatives, depending on how long ago an entry of
 * the state passed to refresh was last non-zero. The texts and the window come from parse; refresh
 * stamps the time of a report before it measures the age, so a new report takes effect in the same
 * call.
 */
#include "expr/VxLoadMonitor.h"

#include "core/VxStringHash.h"

namespace {

const int kDefaultWindow = 120;

}  // namespace

VxLoadMonitor::VxLoadMonitor() : _window(kDefaultWindow) {}

VxLoadMonitor::VxLoadMonitor(const VxString& text) : VxValue(text), _window(kDefaultWindow) {}

VxLoadMonitor::VxLoadMonitor(const VxLoadMonitor& other) : VxValue(other), _window(kDefaultWindow) {}

VxLoadMonitor::~VxLoadMonitor() = default;

// "busy|idle|seconds": the texts are appended to what the fields hold; a seconds field
// that is not an integer leaves the window as it is.
void VxLoadMonitor::parse(const VxString& text) {
    const char* p = text.value();
    const int n = text.length();
    int start = 0;
    int field = 0;
    // Running i up to n lets the end of the text close the last field: "a|b|30" yields "30" at i
    // == n.
    for (int i = 0; i <= n && field < 3; ++i) {
        if (i < n && p[i] != '|') continue;
        const VxString piece(p + start, i - start);
        if (field == 0) {
            _busy += piece;
        } else if (field == 1) {
            _idle += piece;
        } else if (piece.isinteger()) {
            _window = piece.integervalue();
        }
        ++field;
        start = i + 1;
    }
}

void VxLoadMonitor::refresh(VxStringHash& state) {
    VxString* report = state.get(VxString("loadmonitor"));
    if (report != nullptr && report->isinteger() && report->integervalue() != 0) {
        _last = now();
        report->copy("0");
    }
    const long long since = static_cast<long long>(now().value()) - _last.value();
    // The bound is inclusive: with a window of 120, an age of 120 still gives the busy text, 121
    // the idle one.
    _value.copy(since > _window ? _idle : _busy);
}

VxString VxLoadMonitor::cls() { return VxString("loadmonitor"); }
