#ifndef VX_JOB_VXSTATE_H
#define VX_JOB_VXSTATE_H

#include <iosfwd>

#include "core/VxPack.h"
#include "core/VxString.h"

class VxDebug;
class VxFieldTable;

// The state of a worker host or of a peer supervisor: a code with a fixed name, both of
// which cross the wire. Codes without a name are kept and print as "none".
class VxState : public VxPack {
public:
    enum Code {
        None = 0,
        Active = 1,
        Panic = 2,
        Registering = 3,
        Down = 0x101,
    };

    VxState() : _code(None) {}
    VxState(int code) : _code(code) {}
    VxState(const VxString& name) : _code(None) { value(name); }
    VxState(const VxState& other) : VxPack(), _code(other._code) {}
    VxState& operator=(const VxState& other) {
        _code = other._code;
        return *this;
    }
    VxState& copy(const VxState& other) { return *this = other; }

    void value(int code) { _code = code; }
    int integervalue() const { return _code; }
    VxString value() const;
    // "active", "panic", "registering" and "down" (exact, case-sensitive) set their
    // codes; any other text, "none" included, sets 0.
    void value(const VxString& name);
    VxState& copy(const VxString& name) {
        value(name);
        return *this;
    }
    VxState& operator=(const VxString& name) { return copy(name); }

    bool active() const { return _code == Active; }
    bool down() const { return _code == Down; }
    bool registering() const { return _code == Registering; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _code;
};

VxDebug& operator<<(VxDebug& log, const VxState& state);
std::ostream& operator<<(std::ostream& out, const VxState& state);

#endif
