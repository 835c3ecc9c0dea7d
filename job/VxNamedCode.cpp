/*
 * Converts between a code and its name by a linear search of the table that the derived class
 * returns from names.
 */
#include "job/VxNamedCode.h"

#include <ostream>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"

VxString VxNamedCode::value() const {
    int count = 0;
    const Name* table = names(count);
    for (int i = 0; i < count; ++i)
        if (table[i].code == _code) return VxString(table[i].name);
    return VxString("none");
}

void VxNamedCode::value(const VxString& name) {
    int count = 0;
    const Name* table = names(count);
    _code = 0;
    // The search runs to the end, so of two equal names the last one's code wins, while value()
    // returns the first name listed for a code.
    for (int i = 0; i < count; ++i)
        if (name == VxString(table[i].name)) _code = table[i].code;
}

const VxFieldTable& VxNamedCode::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxNamedCode::_code>(1, "value"),
    };
    return table;
}

VxDebug& operator<<(VxDebug& log, const VxNamedCode& code) { return log << code.value(); }

std::ostream& operator<<(std::ostream& out, const VxNamedCode& code) { return out << code.value(); }
