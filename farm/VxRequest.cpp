/*
 * Copies a request and lists the two members its record forms carry.
 */
#include "farm/VxRequest.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxRequest& VxRequest::copy(const VxRequest& other) {
    if (this == &other) return *this;
    _subjob = other._subjob;
    _reservation = other._reservation;
    // Copied in memory although the field table leaves it out, so a copied request keeps its
    // answer while a sent one does not.
    _satisfied = other._satisfied;
    return *this;
}

int VxRequest::type() { return vxtype::VxRequest; }

VxString VxRequest::typeXML() { return VxString(vxxml::VxRequest); }

// The reservation travels first, though the subjob is the request's first member.
const VxFieldTable& VxRequest::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxRequest::_reservation>(1, "reservation"),
        vxfield<&VxRequest::_subjob>(2, "subjob"),
    };
    return table;
}
