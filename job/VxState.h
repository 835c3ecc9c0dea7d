#ifndef VX_JOB_VXSTATE_H
#define VX_JOB_VXSTATE_H

#include "core/VxString.h"
#include "job/VxNamedCode.h"

// The state of a worker host or of a peer supervisor: a code with a fixed name, both of
// which cross the wire. Codes without a name are kept and print as "none".
class VxState : public VxNamedCode {
public:
    enum Code {
        None = 0,
        Active = 1,
        Panic = 2,
        Registering = 3,
        Down = 0x101,
    };

    VxState() : VxNamedCode(None) {}
    VxState(int code) : VxNamedCode(code) {}
    VxState(const VxString& name) : VxNamedCode(None) { value(name); }
    VxState(const VxState& other) : VxNamedCode(other) {}
    VxState& operator=(const VxState& other) {
        VxNamedCode::operator=(other);
        return *this;
    }
    VxState& copy(const VxState& other) { return *this = other; }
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
    const Name* names(int& count) const override;
};

#endif
