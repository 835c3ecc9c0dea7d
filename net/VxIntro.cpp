/*
 * Supplies the record's type code, XML name and one-entry field table, which is built on first use
 * and never freed.
 */
#include "net/VxIntro.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxIntro::~VxIntro() {}

int VxIntro::type() { return vxtype::VxIntro; }

VxString VxIntro::typeXML() { return VxString(vxxml::VxIntro); }

const VxFieldTable& VxIntro::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxIntro::_value>(1, "values"),
    };
    return table;
}
