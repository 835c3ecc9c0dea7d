#ifndef VX_FARM_VXPROPERTY_H
#define VX_FARM_VXPROPERTY_H

#include <ostream>

#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;
class VxStringHash;
class VxValue;

// A named value of a host or of the whole farm, such as a host's software version.
// Properties travel as comma lists of property texts:
//
//   host.vexo_version=6.10-1
//   global.site='north wing'
//   host.idle=screensaver 300      the value comes from a value object (refresh())
//
// Only the classes "host" (2) and "global" (3) are known; any other prints "unknown".
// A property may own a value object that computes its value text. The object is never
// serialised and never copied: a copy has none.
class VxProperty : public VxPack {
public:
    enum Class {
        Unknown = 0,
        Host = 2,
        Global = 3,
    };

    VxProperty() : _cls(Unknown), _object(nullptr) {}
    VxProperty(int cls, const VxString& name, const VxString& value)
        : _cls(cls), _name(name), _value(value), _object(nullptr) {}
    VxProperty(const VxString& text) : VxProperty() { fullname(text); }
    VxProperty(const VxProperty& other);
    VxProperty& operator=(const VxProperty& other) { return copy(other); }
    ~VxProperty() override;
    // Takes class, name and value text; the target is left without a value object.
    VxProperty& copy(const VxProperty& other);
    // Set the value text only.
    VxProperty& copy(const VxString& text) {
        _value = text;
        return *this;
    }
    VxProperty& operator=(const VxString& text) { return copy(text); }

    int cls() const { return _cls; }
    void cls(int cls) { _cls = cls; }
    const VxString& name() const { return _name; }
    void name(const VxString& name) { _name = name; }
    const VxString& value() const { return _value; }
    void value(const VxString& value) { _value = value; }
    // Attaches a value object, which the property then owns (the one held before is
    // deleted unless it is the same), and takes its first reading as the value text.
    // Null detaches and deletes the object.
    void value(VxValue* value);
    VxValue* objectvalue() const { return _object; }

    VxString clsstring() const;
    void clsstring(const VxString& word);
    VxString resname() const;
    void resname(const VxString& text);

    // The property text: the full name, "=", then the value object's kind and
    // parameters, or else the value text (in "'" when it holds a blank, tab or line
    // break; a comma alone is not quoted).
    VxString fullname() const;
    // Reads a property text; a text without "=" changes nothing. Only host and global
    // properties read a value: the first token of the text after the "=".
    void fullname(const VxString& text);
    // As fullname(), without the value object.
    VxString simplename() const;

    // Re-reads the value text from the value object: 1 when it changed, else 0.
    int refresh(VxStringHash& state);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _cls;
    VxString _name;
    VxString _value;
    VxValue* _object;
};

std::ostream& operator<<(std::ostream& out, const VxProperty& p);

#endif
