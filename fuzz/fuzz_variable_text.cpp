// The variable text readers over arbitrary text: a variable's and a variable id's full
// name ("12-job.frames") and an id's short form ("42_frames"). Nothing may fault; what a
// reader took writes back to a text that reads back to the same members wherever the
// form can carry them (a short form always; a full name unless its owner id is negative,
// and a global variable's without its owner id).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/VxString.h"
#include "job/VxVariable.h"
#include "job/VxVariableId.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::vector<char> bytes(data, data + size);  // exactly the input: overreads are caught
    const VxString text(bytes.data(), static_cast<int>(bytes.size()));

    VxVariableId id{text};
    VxVariableId idBack{id.value()};
    check(idBack.pid() == id.pid() && idBack.name() == id.name());

    id.fullname(text);
    if (id.pid() >= 0) {
        VxVariableId back(-5);
        back.fullname(id.fullname());
        check(back.pid() == id.pid() && back.cls() == id.cls() && back.name() == id.name());
    }

    VxVariable variable(7);
    variable.fullname(text);
    check(variable.name().length() <= text.length());
    if (variable.pid() >= 0 || variable.cls() == VX_VARIABLE_GLOBAL) {
        VxVariable back(variable.pid());
        back.fullname(variable.fullname());
        check(back.pid() == variable.pid() && back.cls() == variable.cls() && back.name() == variable.name());
    }
    return 0;
}
