#ifndef VX_FARM_VXOPTION_H
#define VX_FARM_VXOPTION_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

// A named option with a tag, a value and a flag saying whether it was given, found by an
// abbreviation of its name. It lives in memory only: both record forms write nothing of
// it, so a list of options carries just how many there are.
class VxOption : public VxPack {
public:
    VxOption() : _tag(0), _exists(0) {}
    VxOption(int tag, const VxString& name) : _tag(tag), _name(name), _exists(0) {}
    VxOption(const VxOption& other) : VxOption() { copy(other); }
    VxOption& operator=(const VxOption& other) { return copy(other); }
    // Takes name, tag and the exists flag; the value stays as it was.
    VxOption& copy(const VxOption& other);

    int tag() const { return _tag; }
    const VxString& name() const { return _name; }
    void name(const VxString& name) { _name = name; }
    const VxString& value() const { return _value; }
    void value(const VxString& value) { _value = value; }
    unsigned char exists() const { return _exists; }
    void exists(unsigned char exists) { _exists = exists; }

    // The length of text when it is a non-empty prefix of the name (compared exactly),
    // else 0.
    int match(const VxString& text) const;

    int type() override;
    VxString typeXML() override;

private:
    int _tag;
    VxString _name;
    VxString _value;
    unsigned char _exists;
};

VX_CONTAINER(VxOptionList, VxList, VxOption){};

#endif
