#ifndef VX_JOB_VXFILTER_H
#define VX_JOB_VXFILTER_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "job/VxField.h"

class VxFieldTable;

// A named condition of a selection: the name of what is compared, a comparison sign, a
// negation flag and the values compared with. The supervisor gives them their meaning;
// the library itself reads only the filters "pos" and "len" of a log request.
//
// Record: binary fields name 1, neg 3 (flag), fields 4 (nested field list), sign 5
// (char), in that order; there is no field 2. XML elements "name", "neg", "fields",
// "sign" in the same order.
class VxFilter : public VxPack {
public:
    VxFilter() : _neg(0), _sign('=') {}
    explicit VxFilter(const VxString& name) : _name(name), _neg(0), _sign('=') {}
    // One field built from the value text (a leading sign byte there is the field's).
    VxFilter(const VxString& name, char sign, const VxString& value);
    VxFilter(const VxString& name, const VxString& value) : VxFilter(name, '=', value) {}
    VxFilter(const VxFilter& other) : VxFilter() { copy(other); }
    VxFilter& operator=(const VxFilter& other) { return copy(other); }
    VxFilter& copy(const VxFilter& other);

    const VxString& name() const { return _name; }
    void name(const VxString& name) { _name = name; }
    unsigned char neg() const { return _neg; }
    unsigned char neg(unsigned char neg) { return _neg = neg; }
    char sign() const { return _sign; }
    char sign(char sign) { return _sign = sign; }
    VxFieldList& fields() { return _fields; }
    const VxFieldList& fields() const { return _fields; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _name;
    unsigned char _neg;
    VxFieldList _fields;
    char _sign;
};

VX_CONTAINER(VxFilterList, VxList, VxFilter){};

#endif
