#ifndef VX_NET_VXMESSAGEFACTORY_H
#define VX_NET_VXMESSAGEFACTORY_H

#include <vector>

#include "core/VxPack.h"

// The class factory of messages: the one table from a class number (every class's own
// type code) to the record a received content is decoded into. The table is written out
// in VxMessageFactory.cpp, one row per class; a static library cannot rely on records
// registering themselves, since the linker drops objects nothing refers to.
namespace vxfactory {

// A new empty record of the class, or null for a number the table does not hold.
VxPack* make(int classnumber);
// Whether the table holds the number: a message deletes a content only of such a class.
bool registered(int classnumber);
// The numbers of the table, in table order.
std::vector<int> numbers();

}  // namespace vxfactory

#endif
