#ifndef VX_TESTS_SUPPORT_EMPTYITEMS_H
#define VX_TESTS_SUPPORT_EMPTYITEMS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/VxPack.h"
#include "net/VxMessageFactory.h"

// Forged container bodies of empty items: the smallest bytes that make a container of the
// factory build one default element per item (12 bytes an item for a list of records).
// Shared by the decode-budget tests and the seeds of the whole-frame fuzz target.
namespace emptyitems {

inline std::string be32(uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

// Field header: int16 id, int16 value type.
inline std::string tag(int id, int type) {
    return std::string{static_cast<char>(id >> 8), static_cast<char>(id), static_cast<char>(type >> 8),
                       static_cast<char>(type)};
}

// What one item of a container is: a list item or a hash pair, whose element is a text
// (value type 3), an int (type 1) or a record of class code (type 4).
struct Item {
    bool hash;
    int valueType;
    int code;
};

// One empty item; key names the pair of a hash (keys must differ to build entries).
inline std::string itemBytes(const Item& item, const std::string& key) {
    std::string element;
    if (item.valueType == VxPack::FieldPack) {
        element =
            tag(item.hash ? 30 : 10, VxPack::FieldPack) + be32(static_cast<uint32_t>(item.code)) + be32(0);
    } else if (item.valueType == VxPack::FieldString) {
        element = tag(item.hash ? 30 : 10, VxPack::FieldString) + be32(0);
    } else {
        element = tag(item.hash ? 30 : 10, VxPack::FieldInt) + be32(0);
    }
    if (!item.hash) return element;
    return tag(10, VxPack::FieldString) + be32(static_cast<uint32_t>(key.size())) + key + element;
}

// The fields of a container holding count empty items (hash keys "0", "1", ...).
inline std::string body(const Item& item, int count) {
    std::string out = tag(1, VxPack::FieldInt) + be32(static_cast<uint32_t>(count));
    const std::string same = itemBytes(item, "");
    out.reserve(out.size() + static_cast<size_t>(count) * (same.size() + 8));
    for (int i = 0; i < count; ++i)
        out += item.hash ? itemBytes(item, std::to_string(i)) : same;
    return out;
}

// A packed message whose only field is a content of class code with these fields.
inline std::string message(int code, const std::string& fields) {
    return be32(1) + tag(3, VxPack::FieldPack) + be32(static_cast<uint32_t>(code)) +
           be32(static_cast<uint32_t>(fields.size())) + fields;
}

// The number of items a record of class code reads back from fields, or -1 when it is
// no container (its own pack does not start with a count).
inline int countAfter(int code, const std::string& fields) {
    std::unique_ptr<VxPack> r(vxfactory::make(code));
    std::string bytes = be32(1) + fields;
    r->unpack(&bytes[0], static_cast<int>(bytes.size()));
    r->pack();
    if (r->packSize() < 12 || _rc_int32(r->packContents() + 4) != 0x00010001) return -1;
    return _rc_int32(r->packContents() + 8);
}

// The item of a container class of the factory, found by probing: two items of the
// right kind read back as two, while a record of no class stops the container at one.
// False for a class that is no container.
inline bool probe(int code, Item& out) {
    std::unique_ptr<VxPack> empty(vxfactory::make(code));
    empty->pack();
    if (empty->packSize() != 12 || _rc_int32(empty->packContents() + 4) != 0x00010001) return false;
    for (bool hash : {false, true}) {
        const Item stranger{hash, VxPack::FieldPack, 0x7FFF0000};
        if (countAfter(code, body(stranger, 2)) == 2) continue;
        std::vector<Item> kinds = {{hash, VxPack::FieldString, 0}, {hash, VxPack::FieldInt, 0}};
        for (int element : vxfactory::numbers())
            kinds.push_back({hash, VxPack::FieldPack, element});
        for (const Item& kind : kinds) {
            if (countAfter(code, body(kind, 2)) == 2) {
                out = kind;
                return true;
            }
        }
    }
    return false;
}

}  // namespace emptyitems

#endif
