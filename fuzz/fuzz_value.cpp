// Reads arbitrary dynamic-value texts and refreshes them against host state taken
// from the same input.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/VxString.h"
#include "core/VxStringHash.h"
#include "expr/VxValue.h"
#include "expr/VxValueTesting.h"
#include "expr/VxWeekCalendar.h"

namespace {

int fixedClock() { return 800000000; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    _vx_value_clock(&fixedClock);
    // First line: the value text; the rest: the host-state entry texts.
    size_t split = 0;
    while (split < size && data[split] != '\n')
        ++split;
    const VxString text(reinterpret_cast<const char*>(data), static_cast<int>(split));
    const size_t restStart = split < size ? split + 1 : size;
    const VxString entry(reinterpret_cast<const char*>(data + restStart), static_cast<int>(size - restStart));

    std::unique_ptr<VxValue> v(parsevalue(text));
    if (!v) return 0;
    VxStringHash state;
    state.set(new VxString(entry), VxString("loadmonitor"));
    state.set(new VxString(entry), VxString("last_activity"));
    state.set(new VxString(entry), VxString("ScreenSaver"));
    v->refresh(state);
    v->refresh(state);
    VxString composed = v->compose();
    v->parse(composed);
    if (auto* c = dynamic_cast<VxWeekCalendar*>(v.get())) c->parse_lock();
    return 0;
}
