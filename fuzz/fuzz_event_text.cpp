// Event names, callback ids, ready texts and trigger expressions come from users, job
// files and the supervisor. Reading must never fault; a full name read and written once
// is written the same the second time, a valid trigger token gives an event whose name
// is valid, and a callback id reads back as itself (a call id below -2 as none).
#include <cstddef>
#include <cstdint>

#include "core/VxString.h"
#include "core/VxStringHash.h"
#include "job/VxCallback.h"
#include "job/VxCallbackId.h"
#include "job/VxEvent.h"
#include "tests/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const VxString text(reinterpret_cast<const char*>(data), static_cast<int>(size));

    const VxEvent event(text);
    fuzzCheck(VxEvent::isvalid(text) == (event.category() != VxEvent::NONE));
    const VxString once = event.fullname();
    const VxEvent again(once);
    fuzzCheck(again.fullname() == once);
    fuzzCheck(again.category() == event.category());
    event.effectivename();

    const VxCallbackId id(text);
    const VxCallbackId back(id.value());
    fuzzCheck(back.id() == id.id());
    fuzzCheck(back.callid() == (id.callid() < -2 ? -1 : id.callid()));

    VxCallback callback;
    callback.ready(text);
    VxStringHash states;
    callback.ready(states);
    fuzzCheck(states.length() <= text.length() + 1);

    callback.triggers(text);
    VxEventList events;
    callback.triggers(events);
    fuzzCheck(events.length() <= text.length());
    for (int i = 0; i < events.length(); ++i)
        fuzzCheck(VxEvent::isvalid(events.get(i)->fullname()));
    return 0;
}
