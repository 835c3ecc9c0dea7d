#include "job/VxState.h"

#include "core/VxTypeCodes.h"

namespace {

// "none" is left out: it is what every other code prints, and reading it gives 0 anyway.
const VxNamedCode::Name kStates[] = {
    {"active", VxState::Active},
    {"panic", VxState::Panic},
    {"registering", VxState::Registering},
    {"down", VxState::Down},
};

}  // namespace

const VxNamedCode::Name* VxState::names(int& count) const {
    count = static_cast<int>(sizeof kStates / sizeof kStates[0]);
    return kStates;
}

int VxState::type() { return vxtype::VxState; }

VxString VxState::typeXML() { return VxString(vxxml::VxState); }
