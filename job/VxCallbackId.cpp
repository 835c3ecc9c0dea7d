/*
 * Converts a callback id to and from its text form and lists its two packed fields. The call ids
 * -1 (no call) and -2 (every call) are marks that both value() methods must treat alike; the
 * stream operators print through the same text.
 */
#include "job/VxCallbackId.h"

#include <ostream>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"
#include "job/VxJobId.h"

VxString VxCallbackId::value() const {
    VxString text(_id);
    // For id 12, call -2 gives "12^*", 0 gives "12^0", and -1 or -7 gives plain "12", which reads
    // back as -1.
    if (_callid == -2) {
        text += "^*";
    } else if (_callid >= 0) {
        text += '^';
        text += _callid;
    }
    return text;
}

void VxCallbackId::value(const VxString& text) {
    VxString call;
    _id = vx_id_split(text, '^', call);
    if (call.length() == 0) {
        _callid = -1;
    } else if (call == "*") {
        _callid = -2;
    } else {
        _callid = call.integervalue();
    }
}

int VxCallbackId::type() { return vxtype::VxCallbackId; }

VxString VxCallbackId::typeXML() { return VxString(vxxml::VxCallbackId); }

const VxFieldTable& VxCallbackId::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxCallbackId::_id>(1, "id"),
        vxfield<&VxCallbackId::_callid>(2, "callid"),
    };
    return table;
}

VxDebug& operator<<(VxDebug& log, const VxCallbackId& id) { return log << id.value(); }

std::ostream& operator<<(std::ostream& out, const VxCallbackId& id) { return out << id.value(); }
