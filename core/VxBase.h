#ifndef VX_CORE_VXBASE_H
#define VX_CORE_VXBASE_H

// Root of every library class: a virtual destructor and the class's type code.
class VxBase {
public:
    VxBase() = default;
    VxBase(const VxBase&) {}
    VxBase& operator=(const VxBase&) { return *this; }
    virtual ~VxBase() = default;
    virtual int type() = 0;
};

#endif
