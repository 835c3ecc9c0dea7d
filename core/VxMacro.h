#ifndef VX_CORE_VXMACRO_H
#define VX_CORE_VXMACRO_H

#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxStringHash.h"

// Named text values and the expansion of "$NAME" and "$(NAME)" placeholders with them.
// The variables travel with the record; the fallback is the owner's and is neither copied
// nor serialised.
class VxMacro : public VxPack {
public:
    // Asked for a name without a variable; a non-zero result means out holds the text.
    typedef unsigned char (*Fallback)(const VxString& name, VxString& out);

    VxMacro();
    VxMacro(const VxMacro& other);  // the variables; no fallback
    VxMacro& operator=(const VxMacro& other);
    ~VxMacro() override;

    // Replaces every variable by a copy of the other's; the fallback stays as it was.
    void copy(const VxMacro& other);

    void set(const VxString& name, const VxString& value);
    // out becomes the variable's value; untouched when there is no such variable.
    void get(const VxString& name, VxString& out) const;
    void set(Fallback fallback);  // null removes it

    // One pass over text: each placeholder is replaced by its variable, else by what the
    // fallback gives, else by nothing. Replacement texts are never expanded again.
    VxString parse(const VxString& text) const;

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxStringHash _variables;
    Fallback _fallback;
};

#endif
