#ifndef VX_CORE_VXPACKOBJHASH_H
#define VX_CORE_VXPACKOBJHASH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The members of every node of one parsed XML record document: one open-addressing table
// keyed by node, kind (text or object) and name, with the bytes of every name and text
// in one buffer. A document of any size is a handful of allocations, and a decoder finds
// a member by its name in constant time.
//
// Filing follows the reader's rule: a member goes under its base name when that is free
// for the node and kind, else under base1, base2, ... (the first free one). The member
// holding a name remembers which suffix to try next for that base, so filing the n-th
// repeat of a name does not try the n - 1 taken keys again; each candidate is still
// looked up, since an element may carry a suffixed name of its own. Members are never
// removed.
//
// Slots are found from a hash seeded once per process: the names come from the input,
// which must not be able to make every lookup walk the whole table.
class VxPackObjHash {
public:
    struct Member {
        uint32_t hash;
        int32_t node;    // the node it belongs to
        uint32_t keyAt;  // its key in bytes()
        uint32_t keyLength;
        uint32_t valueAt;      // a text: its first byte in bytes(); an object: its node
        uint32_t valueLength;  // a text: its length
        int32_t nextSuffix;    // first suffix to try when this key is the base of a new member
        bool object;
    };

    VxPackObjHash() = default;
    VxPackObjHash(const VxPackObjHash&) = delete;
    VxPackObjHash& operator=(const VxPackObjHash&) = delete;

    // Makes room at once for what a document of inputBytes bytes usually files (a member
    // per few dozen bytes, names and texts no longer than the input), so that the table
    // is not copied as it grows. Without the memory it makes what room it can.
    void reserve(size_t inputBytes);

    // File a text or an object of node under base (as above). They throw std::bad_alloc
    // when memory runs out, or when the document outgrows the table's 32-bit offsets.
    void fileText(int node, const char* base, size_t baseLength, const char* text, size_t length);
    void fileObject(int node, const char* base, size_t baseLength, int child);

    // The member of node and kind filed under key, null when none.
    const Member* find(int node, bool object, const char* key, size_t length) const;

    const char* bytes(uint32_t at) const { return _bytes.data() + at; }
    // Every member of the document, in the order filed.
    const std::vector<Member>& members() const { return _members; }

private:
    void _file(int node, bool object, const char* base, size_t baseLength, uint32_t valueAt,
               uint32_t valueLength);
    uint32_t _hash(int node, bool object, const char* key, size_t length) const;
    int _index(uint32_t hash, int node, bool object, const char* key, size_t length) const;
    uint32_t _append(const char* p, size_t n);
    void _add(uint32_t hash, int node, bool object, const char* key, size_t length, uint32_t valueAt,
              uint32_t valueLength);
    void _grow(size_t size);  // to size slots, a power of two

    std::vector<Member> _members;
    std::vector<int32_t> _slots;  // member index, -1: empty; a power of two, at most half full
    std::string _bytes;
    std::string _key;  // the candidate key of a repeated name
};

#endif
