#ifndef VX_JOB_VXFIELD_H
#define VX_JOB_VXFIELD_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;

// One value of a selection: the value (or the name of a record field) and an optional
// comparison sign. What a sign means is the supervisor's; the record only carries it.
//
// Record: binary fields value 1 (string), sign 2 (char); XML elements "name", "sign".
class VxField : public VxPack {
public:
    VxField() : _sign(0) {}
    explicit VxField(const VxString& text) : _sign(0) { value(text); }
    VxField(const VxField& other) : VxPack(), _value(other._value), _sign(other._sign) {}
    VxField& operator=(const VxField& other) { return copy(other); }
    VxField& copy(const VxField& other) {
        _value = other._value;
        _sign = other._sign;
        return *this;
    }

    const VxString& value() const { return _value; }
    // A text whose first byte is one of ~ = > < % * gives that byte as the sign and the
    // rest as the value; any other text is the whole value and the sign stays.
    void value(const VxString& text);
    char sign() const { return _sign; }
    char sign(char sign) { return _sign = sign; }

    // Whether c is one of the comparison signs.
    static bool issign(char c);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _value;
    char _sign;
};

VX_CONTAINER(VxFieldList, VxList, VxField){};

#endif
