#include "job/VxJobId.h"

#include <cstdint>
#include <ostream>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

int vx_job_sid(int id, int n) {
    if (n == 0) return 0;
    return static_cast<int>(static_cast<int64_t>(id) % n);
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
    const char* p = text.value();
    const int n = text.length();
    int dot = 0;
    while (dot < n && p[dot] != '.')
        ++dot;
    _id = VxString(p, dot).integervalue();
    _subid = NoSubjob;
    if (dot + 1 < n) {
        const VxString sub(p + dot + 1, n - dot - 1);
        _subid = sub == VxString("*") ? AnySubjob : sub.integervalue();
    }
}

int VxJobId::type() { return vxtype::VxJobId; }

VxString VxJobId::typeXML() { return VxString(vxxml::VxJobId); }

const VxFieldTable& VxJobId::fieldTable() const {
    static const VxFieldTable table = {
        vxfield<&VxJobId::_id>(1, "id"),
        vxfield<&VxJobId::_subid>(2, "sub_id"),
    };
    return table;
}

VxDebug& operator<<(VxDebug& log, const VxJobId& id) { return log << id.value(); }

std::ostream& operator<<(std::ostream& out, const VxJobId& id) { return out << id.value(); }
