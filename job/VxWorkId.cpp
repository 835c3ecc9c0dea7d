/*
 * Writes a work id as text and reads it back, and lists its record fields. The text holds only job
 * id and name, so the item's number travels in the record alone.
 */
#include "job/VxWorkId.h"

#include <ostream>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"
#include "job/VxJobId.h"

VxString VxWorkId::value() const {
    VxString text(_id);
    if (_name.length() > 0) {
        text += ':';
        text += _name;
    }
    return text;
}

// "12:a:b" gives job 12 and name "a:b"; _workid is untouched, so a reused id keeps its old item
// number.
void VxWorkId::value(const VxString& text) {
    VxString name;  // text may be the name itself
    _id = vx_id_split(text, ':', name);
    _name = name;
}

int VxWorkId::type() { return vxtype::VxWorkId; }

VxString VxWorkId::typeXML() { return VxString(vxxml::VxWorkId); }

const VxFieldTable& VxWorkId::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxWorkId::_id>(1, "id"),
        vxfield<&VxWorkId::_name>(2, "name"),
        vxfield<&VxWorkId::_workid>(3, "work_id"),
    };
    return table;
}

VxDebug& operator<<(VxDebug& log, const VxWorkId& id) { return log << id.value(); }

std::ostream& operator<<(std::ostream& out, const VxWorkId& id) { return out << id.value(); }
