#ifndef VX_JOB_VXNAMEDCODE_H
#define VX_JOB_VXNAMEDCODE_H

#include <iosfwd>

#include "core/VxPack.h"
#include "core/VxString.h"

class VxDebug;
class VxFieldTable;

// A record that holds one int code with a fixed name: the base of statuses and states.
// The code is kept whatever its value; a code without a name prints as "none", and a
// text that names no code exactly (case-sensitive) reads as 0.
//
// Record: binary field 1 the code (int32); XML element "value".
class VxNamedCode : public VxPack {
public:
    struct Name {
        const char* name;
        int code;
    };

    void value(int code) { _code = code; }
    int integervalue() const { return _code; }
    VxString value() const;
    void value(const VxString& name);

protected:
    explicit VxNamedCode(int code) : _code(code) {}
    VxNamedCode(const VxNamedCode& other) : VxPack(), _code(other._code) {}
    VxNamedCode& operator=(const VxNamedCode& other) {
        _code = other._code;
        return *this;
    }

    // The class's table of names; none of them may be "none" for a code other than 0.
    virtual const Name* names(int& count) const = 0;
    const VxFieldTable& fieldTable() const override;

    int _code;
};

// Both write the name.
VxDebug& operator<<(VxDebug& log, const VxNamedCode& code);
std::ostream& operator<<(std::ostream& out, const VxNamedCode& code);

#endif
