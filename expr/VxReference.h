#ifndef VX_EXPR_VXREFERENCE_H
#define VX_EXPR_VXREFERENCE_H

#include "core/VxPack.h"
#include "core/VxString.h"

// Resolver through which a program gives expression operands their values, judges
// operand names and tells which names are variables. The program derives from it and
// hands one heap instance to an expression tree; every node of the tree holding it
// counts once, and the last node to let go deletes it.
//
// It is a record only in name: the codec writes and reads nothing.
class VxReference : public VxPack {
public:
    VxReference();
    // A copy is a fresh resolver: it is held by no node, whatever the original's count.
    VxReference(const VxReference& other);
    VxReference& operator=(const VxReference& other);
    void copy(const VxReference& other);
    ~VxReference() override;

    int type() override;
    VxString typeXML() override;

    // Writes the value text of a name; by default the name itself.
    virtual void value(const VxString& name, VxString& value);
    // True when the name is a valid operand.
    virtual bool validname(const VxString& name) = 0;
    // True when the name is a variable.
    virtual bool isvariable(const VxString& name) = 0;

    void increment();
    void decrement();
    int count() const;

private:
    int _count;
};

#endif
