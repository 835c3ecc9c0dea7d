// Event, callback, callback-id, post and subscription lists arrive in messages from
// peers, in the binary or the XML record form. The first byte chooses the record and the
// form; decoding the rest must never fault, and what was decoded must pack and decode
// again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "job/VxCallbackId.h"
#include "job/VxCallbackList.h"
#include "job/VxEvent.h"
#include "job/VxPost.h"
#include "job/VxSubscription.h"
#include "tests/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzRecordRound(data, size, 5, [](int which) -> std::unique_ptr<VxPack> {
        switch (which) {
        case 0: return std::make_unique<VxEventList>();
        case 1: return std::make_unique<VxCallbackList>();
        case 2: return std::make_unique<VxCallbackIdList>();
        case 3: return std::make_unique<VxPostList>();
        default: return std::make_unique<VxSubscriptionList>();
        }
    });
}
