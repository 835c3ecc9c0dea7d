/*
 * Keeps a count of the nodes holding a resolver and supplies the default mapping, in which a name
 * is its own value. Counting is bare arithmetic: reaching zero deletes nothing here, so the caller
 * of decrement() must look at count() afterwards.
 */
#include "expr/VxReference.h"

#include "core/VxTypeCodes.h"

VxReference::VxReference() : _count(0) {}

VxReference::VxReference(const VxReference& other) : VxPack(other), _count(0) {}

VxReference& VxReference::operator=(const VxReference& other) {
    copy(other);
    return *this;
}

// The count belongs to the nodes holding this object, so nothing is taken over.
void VxReference::copy(const VxReference&) {}

VxReference::~VxReference() = default;

int VxReference::type() { return vxtype::VxReference; }

VxString VxReference::typeXML() { return VxString(vxxml::VxReference); }

void VxReference::value(const VxString& name, VxString& value) { value.copy(name); }

void VxReference::increment() { ++_count; }

void VxReference::decrement() { --_count; }

int VxReference::count() const { return _count; }
