#ifndef VX_EXPR_VXVALUE_H
#define VX_EXPR_VXVALUE_H

#include <ostream>

#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"

class VxStringHash;

// The value of a host property or resource: a fixed text, or (in the derived kinds) a
// text recomputed by refresh() from the clock and from host-state entries.
//
// Every kind travels as this class: one code, one codec holding the current value text
// only, so a kind's parameters never leave the process and a decoded value is always
// a plain VxValue.
class VxValue : public VxPack {
public:
    VxValue();
    explicit VxValue(const VxString& text);
    VxValue(const VxValue& other);  // the value text only
    ~VxValue() override;

    const VxString& value() const { return _value; }
    void value(const VxString& text);
    void copy(const VxString& text);
    VxValue& operator=(const VxString& text);
    void copy(const VxValue& other);
    VxValue& operator=(const VxValue& other);

    int type() override;
    VxString typeXML() override;

    // Recomputes the value text; the plain kind keeps it.
    virtual void refresh(VxStringHash& state);
    // Applies the parameter text; the plain kind takes it as its value text.
    virtual void parse(const VxString& text);
    // The parameter text that parse() reads back.
    virtual VxString compose();
    // The keyword that names the kind.
    virtual VxString cls();

protected:
    const VxFieldTable& fieldTable() const override;

    // The current time, as VxTime::setToNow() gives it (tests may replace the clock).
    static VxTime now();

    VxString _value;
};

std::ostream& operator<<(std::ostream& out, const VxValue& v);

// A new value of the kind named by the first word of text ("value", "weekcalendar",
// "loadmonitor", "watchdog", "screensaver"), given the first token of the rest as its
// parameters; null for any other word. The caller owns the result.
VxValue* parsevalue(const VxString& text);

#endif
