#ifndef VX_CORE_VXCONTAINER_H
#define VX_CORE_VXCONTAINER_H

#include "core/VxString.h"
#include "core/VxTypeCodes.h"

// Binds a record container template (VxList<T>, VxHash<T>, VxDataHash<T>) to its class's
// type code and XML element name. Every concrete container of the library is declared
// with VX_CONTAINER beside its element class, one line each:
//
//     VX_CONTAINER(VxJobList, VxList, VxJob) {};
//
// The code and the XML name are looked up in the type-code table under the class's own
// name, so a container cannot be declared with another class's code.
//
// A concrete container is not copied or assigned as a whole unless its class says so:
// both are deleted here, and the few classes that may be copied declare their copy
// operations in their body through the protected helpers below:
//
//     VX_CONTAINER(VxStringHash, VxHash, VxString) {
//     public:
//         VxStringHash() = default;
//         VxStringHash(const VxStringHash& o) : VxContainer(o, Copying()) {}
//         VxStringHash& operator=(const VxStringHash& o) { assign(o); return *this; }
//     };
template <class Storage, int Code, const char* XmlName>
class VxContainer : public Storage {
public:
    VxContainer() = default;
    VxContainer(const VxContainer&) = delete;
    VxContainer& operator=(const VxContainer&) = delete;

    int type() override { return Code; }
    VxString typeXML() override { return VxString(XmlName); }

protected:
    struct Copying {};
    // The template's copy construction: deep copies of the elements, a fresh record state.
    VxContainer(const VxContainer& other, Copying) : Storage(other) {}
    // The template's assignment; assigning a container to itself changes nothing.
    void assign(const VxContainer& other) {
        if (this != &other) Storage::operator=(other);
    }
};

#define VX_CONTAINER(Name, Template, Element) \
    class Name : public VxContainer<Template<Element>, vxtype::Name, vxxml::Name>

#endif
