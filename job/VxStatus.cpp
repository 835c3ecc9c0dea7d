#include "job/VxStatus.h"

#include <ostream>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

namespace {

struct Named {
    const char* name;
    int code;
};

const Named kStatuses[] = {
    {"none", VxStatus::None},       {"saved", VxStatus::Saved},     {"complete", VxStatus::Complete},
    {"warning", VxStatus::Warning}, {"failed", VxStatus::Failed},   {"killed", VxStatus::Killed},
    {"dying", VxStatus::Dying},     {"exiting", VxStatus::Exiting}, {"registering", VxStatus::Registering},
    {"blocked", VxStatus::Blocked}, {"paused", VxStatus::Paused},   {"suspended", VxStatus::Suspended},
    {"pending", VxStatus::Pending}, {"waiting", VxStatus::Waiting}, {"badlogin", VxStatus::Badlogin},
    {"running", VxStatus::Running},
};

}  // namespace

VxString VxStatus::value() const {
    for (const Named& s : kStatuses)
        if (s.code == _code) return VxString(s.name);
    return VxString("none");
}

int VxStatus::code(const VxString& name) {
    for (const Named& s : kStatuses)
        if (name == VxString(s.name)) return s.code;
    return None;
}

void VxStatus::value(const VxString& name) { _code = code(name); }

bool VxStatus::equals(const VxString& word) const {
    if (word == value()) return true;
    if (word == VxString("done")) return done();
    if (word == VxString("active")) return active();
    if (word == VxString("assigned")) return assigned();
    return false;
}

int VxStatus::type() { return vxtype::VxStatus; }

VxString VxStatus::typeXML() { return VxString(vxxml::VxStatus); }

const VxFieldTable& VxStatus::fieldTable() const {
    static const VxFieldTable table = {
        vxfield<&VxStatus::_code>(1, "value"),
    };
    return table;
}

VxDebug& operator<<(VxDebug& log, const VxStatus& status) { return log << status.value(); }

std::ostream& operator<<(std::ostream& out, const VxStatus& status) { return out << status.value(); }
