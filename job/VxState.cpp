#include "job/VxState.h"

#include <ostream>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

namespace {

struct Named {
    const char* name;
    int code;
};

// "none" is left out: it is what every other code prints, and reading it gives 0 anyway.
const Named kStates[] = {
    {"active", VxState::Active},
    {"panic", VxState::Panic},
    {"registering", VxState::Registering},
    {"down", VxState::Down},
};

}  // namespace

VxString VxState::value() const {
    for (const Named& s : kStates)
        if (s.code == _code) return VxString(s.name);
    return VxString("none");
}

void VxState::value(const VxString& name) {
    _code = None;
    for (const Named& s : kStates)
        if (name == VxString(s.name)) _code = s.code;
}

int VxState::type() { return vxtype::VxState; }

VxString VxState::typeXML() { return VxString(vxxml::VxState); }

const VxFieldTable& VxState::fieldTable() const {
    static const VxFieldTable table = {
        vxfield<&VxState::_code>(1, "value"),
    };
    return table;
}

VxDebug& operator<<(VxDebug& log, const VxState& state) { return log << state.value(); }

std::ostream& operator<<(std::ostream& out, const VxState& state) { return out << state.value(); }
