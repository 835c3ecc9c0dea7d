/*
 * Supplies the table of status names and matches a status against a word, which may be its own
 * name or the name of a group.
 */
#include "job/VxStatus.h"

#include "core/VxTypeCodes.h"

namespace {

const VxNamedCode::Name kStatuses[] = {
    {"none", VxStatus::None},       {"saved", VxStatus::Saved},     {"complete", VxStatus::Complete},
    {"warning", VxStatus::Warning}, {"failed", VxStatus::Failed},   {"killed", VxStatus::Killed},
    {"dying", VxStatus::Dying},     {"exiting", VxStatus::Exiting}, {"registering", VxStatus::Registering},
    {"blocked", VxStatus::Blocked}, {"paused", VxStatus::Paused},   {"suspended", VxStatus::Suspended},
    {"pending", VxStatus::Pending}, {"waiting", VxStatus::Waiting}, {"badlogin", VxStatus::Badlogin},
    {"running", VxStatus::Running},
};

}  // namespace

const VxNamedCode::Name* VxStatus::names(int& count) const {
    // Derived from the table, so an added row is counted without further change.
    count = static_cast<int>(sizeof kStatuses / sizeof kStatuses[0]);
    return kStatuses;
}

bool VxStatus::equals(const VxString& word) const {
    // The own name is tried before the groups. A running status matches "running", "active" and
    // "assigned"; a complete one matches "complete" and "done".
    if (word == value()) return true;
    if (word == VxString("done")) return done();
    if (word == VxString("active")) return active();
    if (word == VxString("assigned")) return assigned();
    return false;
}

int VxStatus::type() { return vxtype::VxStatus; }

VxString VxStatus::typeXML() { return VxString(vxxml::VxStatus); }
