// Host, duty, access and password lists arrive in messages from the supervisor, in the
// binary or the XML record form. The first byte chooses the list and the form; decoding
// the rest must never fault, every host, access and password record must copy into a
// fresh one that writes the same, and what was decoded must pack to bytes that decode
// and pack the same again. Duties pack only as long again: their job holds a path map,
// a hash whose entries may come back in another slot order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/VxPack.h"
#include "farm/VxAccess.h"
#include "farm/VxDuty.h"
#include "farm/VxHost.h"
#include "farm/VxPassword.h"
#include "fuzz/FuzzRecords.h"
#include "tests/support/FuzzSupport.h"

namespace {

constexpr int kLists = 4;
constexpr int kDuties = 1;

std::unique_ptr<VxPack> make(int which) {
    switch (which) {
    case 0: return std::make_unique<VxHostList>();
    case kDuties: return std::make_unique<VxDutyList>();
    case 2: return std::make_unique<VxAccessList>();
    default: return std::make_unique<VxPasswordList>();
    }
}

std::string packed(VxPack& r) { return fuzzrecords::written(r, false); }

// Each element copied into a fresh record writes what the element writes.
template <class List, class Record>
void checkCopies(VxPack& list) {
    List& l = static_cast<List&>(list);
    for (int i = 0; i < l.length(); ++i) {
        Record* element = l.get(i);
        Record fresh;
        fresh.copy(*element);
        fuzzCheck(packed(fresh) == packed(*element));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const int which = data[0] % kLists;
    const bool xml = (data[0] / kLists) % 2 == 1;
    std::vector<char> bytes(data + 1, data + size);  // exactly the input: overreads are caught
    char* p = bytes.empty() ? nullptr : bytes.data();
    const int n = static_cast<int>(bytes.size());

    std::unique_ptr<VxPack> list = make(which);
    if (xml) {
        list->unpackXML(p, n);
    } else {
        list->unpack(p, n);
    }
    switch (which) {
    case 0: checkCopies<VxHostList, VxHost>(*list); break;
    case kDuties: break;
    case 2: checkCopies<VxAccessList, VxAccess>(*list); break;
    default: checkCopies<VxPasswordList, VxPassword>(*list); break;
    }

    std::string first = packed(*list);
    std::unique_ptr<VxPack> again = make(which);
    fuzzCheck(again->unpack(&first[0], static_cast<int>(first.size())) == 0);
    const std::string second = packed(*again);
    fuzzCheck(which == kDuties ? second.size() == first.size() : second == first);
    list->packXML();
    return 0;
}
