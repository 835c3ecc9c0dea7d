// Commands, log lists and reports arrive in messages from peers, in the binary or the XML
// record form. The first byte chooses the record and the form; decoding the rest must
// never fault, and what was decoded must pack and decode again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "job/VxCommand.h"
#include "job/VxLogList.h"
#include "job/VxReport.h"
#include "tests/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzRecordRound(data, size, 3, [](int which) -> std::unique_ptr<VxPack> {
        switch (which) {
        case 0: return std::make_unique<VxCommand>();
        case 1: return std::make_unique<VxLogList>();
        default: return std::make_unique<VxReport>();
        }
    });
}
