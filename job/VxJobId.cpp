/*
 * Turns job ids into text and back, with vx_id_split cutting the text at its first separator and
 * the two negative subjob constants standing for the forms without a number.
 */
#include "job/VxJobId.h"

#include <cstdint>
#include <ostream>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

int vx_job_sid(int id, int n) {
    if (n == 0) return 0;
    // Divided in 64 bits because the lowest int divided by -1 would overflow in 32; an id of -7
    // over 3 places gives -1.
    return static_cast<int>(static_cast<int64_t>(id) % n);
}

int vx_id_split(const VxString& text, char separator, VxString& rest) {
    const char* p = text.value();
    const int n = text.length();
    int at = 0;
    while (at < n && p[at] != separator)
        ++at;
    // With no separator at equals n, and with a trailing one at + 1 equals n; in both cases rest
    // is left as it was.
    if (at + 1 < n) rest.append(p + at + 1, n - at - 1);
    return VxString(p, at).integervalue();
}

VxString VxJobId::value() const {
    VxString text(_id);
    if (_subid == AnySubjob) {
        text += ".*";
    } else if (_subid >= 0) {
        text += '.';
        text += _subid;
    }
    return text;
}

void VxJobId::value(const VxString& text) {
    VxString sub;
    _id = vx_id_split(text, '.', sub);
    _subid = NoSubjob;
    // "12." leaves sub empty, so NoSubjob from the line above stands, while "12.0" names instance
    // 0.
    if (sub.length() > 0) _subid = sub == VxString("*") ? AnySubjob : sub.integervalue();
}

int VxJobId::type() { return vxtype::VxJobId; }

VxString VxJobId::typeXML() { return VxString(vxxml::VxJobId); }

const VxFieldTable& VxJobId::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxJobId::_id>(1, "id"),
        vxfield<&VxJobId::_subid>(2, "sub_id"),
    };
    return table;
}

VxDebug& operator<<(VxDebug& log, const VxJobId& id) { return log << id.value(); }

std::ostream& operator<<(std::ostream& out, const VxJobId& id) { return out << id.value(); }
