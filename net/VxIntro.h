#ifndef VX_NET_VXINTRO_H
#define VX_NET_VXINTRO_H

#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;

// The one-string introduction a peer puts into its answer to a ping.
//
// Record: binary field 1 the text (string); XML element "values".
class VxIntro : public VxPack {
public:
    VxIntro() {}
    VxIntro(const VxString& value) : _value(value) {}
    VxIntro(const VxIntro& other) : VxPack(), _value(other._value) {}
    VxIntro& operator=(const VxIntro& other) {
        copy(other);
        return *this;
    }
    ~VxIntro() override;

    void copy(const VxIntro& other) { _value = other._value; }
    const VxString& value() const { return _value; }
    void value(const VxString& value) { _value = value; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _value;
};

#endif
