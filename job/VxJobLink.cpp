/*
 * Copies a graph link and describes its two labels for the record, the labels being plain text
 * that is not checked against the nodes here.
 */
#include "job/VxJobLink.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxJobLink& VxJobLink::copy(const VxJobLink& other) {
    if (this == &other) return *this;
    _startlabel = other._startlabel;
    _endlabel = other._endlabel;
    return *this;
}

int VxJobLink::type() { return vxtype::VxJobLink; }

VxString VxJobLink::typeXML() { return VxString(vxxml::VxJobLink); }

const VxFieldTable& VxJobLink::fieldTable() const {
    // Built on the first call and never freed, so it stays valid even while static objects are
    // being destroyed.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxJobLink::_startlabel>(1, "start"),
        vxfield<&VxJobLink::_endlabel>(2, "end"),
    };
    return table;
}
