#ifndef VX_CORE_VXFIELDTABLE_H
#define VX_CORE_VXFIELDTABLE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <type_traits>
#include <vector>

#include "core/VxPack.h"
#include "core/VxString.h"

// A record's serialised fields, declared once: field id, XML element name and member, in
// the order the binary form writes them. One engine (VxPack's default encode, decode,
// encodeXML and decodeXML) writes and reads both forms from it:
//
//   // VxFoo.h, in class VxFoo : public VxPack
//   protected:
//       const VxFieldTable& fieldTable() const override;
//
//   // VxFoo.cpp
//   const VxFieldTable& VxFoo::fieldTable() const {
//       static const VxFieldTable& table = *new VxFieldTable{
//           vxfield<&VxFoo::_number>(1, "number"),
//           vxfield<&VxFoo::_values>(2, "values"),  // a nested record member
//       };
//       return table;
//   }
//
// Member types and their value types: int (1), char (2), VxString (3), any class derived
// from VxPack held by value (4, a nested record tagged with the member's own type()),
// float (5), unsigned char (6, a flag), long long (7). Anything else does not compile.
//
// The XML form writes and reads the same entries in the same order unless told otherwise:
//   - vxfield<&VxFoo::_m>(id, nullptr): the member is in the binary form only;
//   - vxfieldxml<&VxFoo::_m>("name"): the member is in the XML form only;
//   - an element name is the entry's own text, whatever the member is called;
//   - VxFieldTable table({entries...}, {"c", "a", "b"}): the second list gives the XML
//     order by element name (a name used by several entries takes them in table order);
//     valid() says whether it named every XML entry exactly once.
// A derived record extends its base's table: VxFieldTable table(Base::fieldTable(),
// {entries...}) lists the base's entries first, in both forms. A record that writes
// something of its own between two runs of fields keeps a table for each run and joins
// them, VxFieldTable table(first, second), as the table its decoder reads.
//
// Decoding dispatches each field header through an index from field id to entry, built
// once with the table (a function-local static, so once per class and thread-safe). One
// id may carry several members: the entry is chosen by the field's value type, then, for
// nested records, by the class code in the field's first four bytes (when they are
// there), and otherwise it is the first entry with that id. A field no entry takes is
// passed over as the record base passes over any unknown field. The table is made on the
// heap and never destroyed: a thread still encoding or decoding while the process exits
// finds it whole.
//
// A record with an irregular field overrides one of the four functions, calls VxPack's
// version (decodeField() for decode: the default reads the rest of the range) and adds
// its own code with store/restore/storeXML/restoreXML.
struct VxFieldEntry {
    short id;             // binary field number (unused when !binary)
    bool binary;          // written and read in the binary form
    signed char kind;     // value type (VxPack::ValueType)
    const char* xmlName;  // XML element name; null: not in the XML form
    // The member inside a record of the declaring class (for nested records a VxPack*).
    void* (*member)(VxPack& record);
};

class VxFieldTable {
public:
    VxFieldTable() = default;
    VxFieldTable(std::initializer_list<VxFieldEntry> fields);
    VxFieldTable(std::initializer_list<VxFieldEntry> fields, std::initializer_list<const char*> xmlOrder);
    VxFieldTable(const VxFieldTable& base, std::initializer_list<VxFieldEntry> fields);
    VxFieldTable(const VxFieldTable& base, std::initializer_list<VxFieldEntry> fields,
                 std::initializer_list<const char*> xmlOrder);
    // first's entries, then second's, each in its own order in both forms.
    VxFieldTable(const VxFieldTable& first, const VxFieldTable& second);
    VxFieldTable(const VxFieldTable&) = delete;
    VxFieldTable& operator=(const VxFieldTable&) = delete;

    // Entries in table (binary) order, XML-only ones included.
    int size() const { return static_cast<int>(_fields.size()); }
    const VxFieldEntry& operator[](int i) const { return _fields[static_cast<size_t>(i)]; }
    // Entries of the XML form in XML order.
    int xmlSize() const { return static_cast<int>(_xml.size()); }
    const VxFieldEntry& xml(int i) const {
        return _fields[static_cast<size_t>(_xml[static_cast<size_t>(i)])];
    }
    // False when an XML order named an element no entry has, or left an entry out (such
    // entries then follow in table order, so nothing is lost).
    bool valid() const { return _valid; }

    // The class code of a nested-record entry's member in record, 0 for other entries.
    static int classCode(const VxFieldEntry& f, VxPack& record);

    // Held while a table takes its offsets, one lock for every table: a short stretch,
    // once per table, with no wait inside. The library's fork handlers take it and make it
    // anew in the child.
    static std::mutex& locating();

    // The engine, run by VxPack's default codec functions.
    void encode(VxPack& record) const;
    void decode(VxPack& record) const;  // the field whose header record has just read
    // That field and every later one of the byte range being read, in one pass.
    void decodeRange(VxPack& record) const;
    void encodeXML(VxPack& record) const;
    void decodeXML(VxPack& record) const;

private:
    void _append(std::initializer_list<VxFieldEntry> fields);
    void _orderXML(std::initializer_list<const char*> names);
    void _index();
    // Index of the first binary entry with id, -1 when none.
    int _first(int id) const {
        if (!_hashed) {
            const unsigned k = static_cast<unsigned>(id - _low);
            return k < _dense.size() ? _dense[k] : -1;
        }
        for (uint32_t h = _hash(id);; h = (h + 1) & _mask) {
            const Slot& s = _slots[h];
            if (s.entry < 0 || s.id == id) return s.entry;
        }
    }
    uint32_t _hash(int id) const { return (static_cast<uint32_t>(id) * 2654435761u >> 8) & _mask; }
    int _choose(VxPack& record, int first) const;

    // A binary entry as the reader finds it by its id.
    struct Target {
        int32_t offset;    // of the member in the record
        int32_t code;      // a nested record member's class code, else 0
        signed char kind;  // 0: no entry has the id
        bool shared;       // other entries have the id too
        short first;       // the first entry with the id
    };
    // Runs the member's reader, which checks the field's value type.
    static void _read(VxPack& record, const Target& t);
    // Reads the current field through the target of its id.
    void _field(VxPack& record) const;
    // Fields whose id is shared, or found through the hashed index, or unknown.
    void _decodeRare(VxPack& record) const;
    // A binary entry as the writer runs it.
    struct Op {
        ptrdiff_t offset;    // of the member in the record
        int64_t fixedAfter;  // bytes of the fixed-size fields after this one
        short id;
        signed char kind;
    };
    // Where each entry's member sits, as a byte offset from the record's VxPack part. It
    // is the same in every record the table serves, so it is taken once, from the first
    // record the engine meets, and the engine then reaches members without a call.
    const ptrdiff_t* _offsets(VxPack& record) const {
        if (!_located.load(std::memory_order_acquire)) _locate(record);
        return _offset.data();
    }
    void _locate(VxPack& record) const;
    // Writes the fields from op on, each reserving its own bytes.
    static void _encodeEach(VxPack& record, const Op* op, const Op* end);
    static char* _base(VxPack& record) { return reinterpret_cast<char*>(&record); }

    struct Slot {
        int id;
        int entry;  // -1: empty
    };

    std::vector<VxFieldEntry> _fields;
    std::vector<VxString> _keys;  // XML element names as hash keys, one per entry
    std::vector<int> _xml;        // entry indexes in XML order
    std::vector<int> _next;       // next binary entry with the same id, -1 at the end
    // Field id -> first entry: a dense array over the ids' span when that is small (the
    // usual case), else an open-addressing table.
    int _low = 0;
    std::vector<int> _dense;
    std::vector<Slot> _slots;
    uint32_t _mask = 0;
    bool _hashed = false;
    bool _valid = true;
    mutable std::vector<ptrdiff_t> _offset;       // per entry, once located
    mutable std::vector<Op> _ops;                 // the binary entries, once located
    mutable std::vector<Target> _targets;         // per entry, once located
    mutable std::vector<Target> _byId;            // per id of the dense span, once located
    mutable std::atomic<unsigned> _byIdCount{0};  // its length, 0 until located
    mutable int64_t _fixed = 0;                   // bytes of all fixed-size fields
    mutable std::atomic<bool> _located{false};
};

// ---- declaring entries ----

namespace vxfield_detail {

template <class>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};

template <class T>
inline constexpr bool unsupported = false;

template <class T>
constexpr signed char kindOf() {
    if constexpr (std::is_same_v<T, int>) {
        return VxPack::FieldInt;
    } else if constexpr (std::is_same_v<T, char>) {
        return VxPack::FieldChar;
    } else if constexpr (std::is_same_v<T, VxString>) {
        return VxPack::FieldString;
    } else if constexpr (std::is_base_of_v<VxPack, T>) {
        return VxPack::FieldPack;
    } else if constexpr (std::is_same_v<T, float>) {
        return VxPack::FieldFloat;
    } else if constexpr (std::is_same_v<T, unsigned char>) {
        return VxPack::FieldFlag;
    } else if constexpr (std::is_same_v<T, long long>) {
        return VxPack::FieldInt64;
    } else {
        static_assert(unsupported<T>,
                      "a record field is int, char, VxString, float, unsigned char, "
                      "long long or a record held by value");
        return 0;
    }
}

template <auto Member>
void* member(VxPack& record) {
    using M = MemberOf<decltype(Member)>;
    auto& m = static_cast<typename M::Class&>(record).*Member;
    if constexpr (std::is_base_of_v<VxPack, typename M::Type>) {
        return static_cast<VxPack*>(&m);
    } else {
        return &m;
    }
}

template <auto Member>
constexpr VxFieldEntry field(short id, bool binary, const char* xmlName) {
    using M = MemberOf<decltype(Member)>;
    static_assert(std::is_base_of_v<VxPack, typename M::Class>, "a field is a member of a record");
    return VxFieldEntry{id, binary, kindOf<typename M::Type>(), xmlName, &member<Member>};
}

}  // namespace vxfield_detail

// A member in both forms (xmlName null: binary form only).
template <auto Member>
constexpr VxFieldEntry vxfield(short id, const char* xmlName) {
    return vxfield_detail::field<Member>(id, true, xmlName);
}

// A member in the XML form only.
template <auto Member>
constexpr VxFieldEntry vxfieldxml(const char* xmlName) {
    return vxfield_detail::field<Member>(0, false, xmlName);
}

#endif
