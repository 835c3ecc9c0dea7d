#ifndef VX_CORE_VXSTRINGINDEX_H
#define VX_CORE_VXSTRINGINDEX_H

#include <cstdint>
#include <memory>

#include "core/VxKeyedHash.h"
#include "core/VxString.h"
#include "core/VxStringList.h"

// The position of the first element equal to a string in a VxStringList, found in
// constant time on average where VxStringList::find walks the list. It is a cache kept
// beside the list by the list's owner, not part of the list: an open-addressed table of
// positions, each confirmed against the list's own element. It follows the list by the
// list's edit count (VxBaseList::edits): elements appended since the last lookup are
// taken in at the next one, any other change rebuilds the table then, so a caller may
// change the list through its own methods at any time. A string changed in place through
// the pointer the list lends is the one thing it does not see: until the list changes
// other than by appends, that element stays filed under its old text, where it no longer
// matches, and is not found under its new one. A short list is walked, without a table,
// and sees every change. A lookup changes the cache: one index serves one thread at a
// time.
//
// The elements often come from outside (a job's variables from a peer, a file or a
// caller), so the table hashes them with a secret key (VxKeyedHash), and a walk longer
// than chance allows (vxlimit::IndexWalk), the mark of names chosen against that key,
// makes the index take a fresh key and file its names anew; it does so again only once
// it holds twice as many names, so that the refiling stays linear work in all.
class VxStringIndex {
public:
    VxStringIndex();
    // Lookups start afresh: a copy or an assignment takes no table along.
    VxStringIndex(const VxStringIndex&);
    VxStringIndex& operator=(const VxStringIndex&);
    ~VxStringIndex();

    // What list.find(s) answers for the list as it stands: the first position of an
    // element equal to s, or -1. When the table cannot be allocated the list is walked.
    int find(const VxStringList& list, const VxString& s);
    // Lets go of the table; the next lookup builds it anew.
    void clear();

private:
    struct Slot {
        int position;  // -1: empty
        uint32_t hash;
    };

    uint32_t _hash(const VxString& s) const;
    int _walk(const VxStringList& list, const VxString& s, uint32_t h, uint32_t& end) const;
    bool _follow(const VxStringList& list);
    bool _reserve(int entries);
    bool _add(const VxStringList& list, int position);
    void _rekey(const VxStringList& list);

    std::unique_ptr<Slot[]> _slots;
    uint32_t _mask;   // slots - 1; the slot count is a power of two
    int _used;        // slots holding a position
    int _indexed;     // the list's positions 0.._indexed-1 have been taken in
    uint64_t _edits;  // the list's edit count when the table was last in step
    VxKeyedHash::Key _key;
    bool _keyed;       // _key has been taken
    int64_t _rekeyAt;  // a fresh key may be taken once _used reaches this
};

#endif
