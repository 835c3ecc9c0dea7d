#include "core/VxFieldTable.h"

#include <algorithm>
#include <cstring>

VxFieldTable::VxFieldTable(std::initializer_list<VxFieldEntry> fields) {
    _append(fields);
    _index();
}

VxFieldTable::VxFieldTable(std::initializer_list<VxFieldEntry> fields,
                           std::initializer_list<const char*> xmlOrder) {
    _append(fields);
    _orderXML(xmlOrder);
    _index();
}

VxFieldTable::VxFieldTable(const VxFieldTable& base, std::initializer_list<VxFieldEntry> fields)
    : _fields(base._fields), _keys(base._keys), _xml(base._xml), _valid(base._valid) {
    _append(fields);
    _index();
}

VxFieldTable::VxFieldTable(const VxFieldTable& base, std::initializer_list<VxFieldEntry> fields,
                           std::initializer_list<const char*> xmlOrder)
    : _fields(base._fields), _keys(base._keys) {
    _append(fields);
    _orderXML(xmlOrder);
    _index();
}

VxFieldTable::VxFieldTable(const VxFieldTable& first, const VxFieldTable& second)
    : _fields(first._fields), _keys(first._keys), _xml(first._xml), _valid(first._valid && second._valid) {
    const int offset = size();
    _fields.insert(_fields.end(), second._fields.begin(), second._fields.end());
    _keys.insert(_keys.end(), second._keys.begin(), second._keys.end());
    for (int i : second._xml)
        _xml.push_back(offset + i);
    _index();
}

// Appends entries in table order; XML entries follow in the same order.
void VxFieldTable::_append(std::initializer_list<VxFieldEntry> fields) {
    for (const VxFieldEntry& f : fields) {
        if (f.xmlName != nullptr) _xml.push_back(static_cast<int>(_fields.size()));
        _fields.push_back(f);
        _keys.emplace_back(f.xmlName != nullptr ? f.xmlName : "");
    }
}

// Replaces the XML order by the named one. Each name takes the first XML entry of that
// name not yet placed.
void VxFieldTable::_orderXML(std::initializer_list<const char*> names) {
    std::vector<bool> placed(_fields.size(), false);
    _xml.clear();
    _valid = true;
    for (const char* name : names) {
        size_t i = 0;
        while (i < _fields.size() && (placed[i] || _fields[i].xmlName == nullptr || name == nullptr ||
                                      std::strcmp(_fields[i].xmlName, name) != 0))
            ++i;
        if (i == _fields.size()) {
            _valid = false;
            continue;
        }
        placed[i] = true;
        _xml.push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < _fields.size(); ++i) {
        if (_fields[i].xmlName != nullptr && !placed[i]) {
            _valid = false;
            _xml.push_back(static_cast<int>(i));
        }
    }
}

// Builds the id index over the binary entries: a dense array when the ids span at most
// a few times as many numbers as there are entries, else an open-addressing table with
// at least twice as many slots as ids.
void VxFieldTable::_index() {
    const int n = size();
    _next.assign(static_cast<size_t>(n), -1);
    _dense.clear();
    _slots.clear();
    int low = 0;
    int high = -1;
    bool any = false;
    for (const VxFieldEntry& f : _fields) {
        if (!f.binary) continue;
        if (!any || f.id < low) low = f.id;
        if (!any || f.id > high) high = f.id;
        any = true;
    }
    _low = low;
    const int span = high - low + 1;
    _hashed = any && span > 4 * n + 64;
    if (!_hashed) {
        _dense.assign(static_cast<size_t>(span > 0 ? span : 0), -1);
    } else {
        uint32_t cap = 16;
        while (cap < 2u * static_cast<uint32_t>(n))
            cap <<= 1;
        _slots.assign(cap, Slot{0, -1});
        _mask = cap - 1;
    }
    // Entries are linked in table order, so each chain starts at the first entry of its id.
    std::vector<int> last(static_cast<size_t>(n), -1);  // per chain head: its last entry
    for (int i = 0; i < n; ++i) {
        const VxFieldEntry& f = _fields[static_cast<size_t>(i)];
        if (!f.binary) continue;
        int* head;
        if (!_hashed) {
            head = &_dense[static_cast<size_t>(f.id - _low)];
        } else {
            uint32_t h = _hash(f.id);
            while (_slots[h].entry >= 0 && _slots[h].id != f.id)
                h = (h + 1) & _mask;
            _slots[h].id = f.id;
            head = &_slots[h].entry;
        }
        if (*head < 0) {
            *head = i;
        } else {
            _next[static_cast<size_t>(last[static_cast<size_t>(*head)])] = i;
        }
        last[static_cast<size_t>(*head)] = i;
    }
}

int VxFieldTable::classCode(const VxFieldEntry& f, VxPack& record) {
    return f.kind == VxPack::FieldPack ? static_cast<VxPack*>(f.member(record))->type() : 0;
}

std::mutex& VxFieldTable::locating() {
    static std::mutex* const m = new std::mutex();
    return *m;
}

void VxFieldTable::_locate(VxPack& r) const {
    std::lock_guard<std::mutex> lock(locating());
    if (_located.load(std::memory_order_relaxed)) return;
    _offset.resize(_fields.size());
    for (size_t i = 0; i < _fields.size(); ++i)
        _offset[i] = static_cast<char*>(_fields[i].member(r)) - _base(r);
    for (size_t i = _fields.size(); i-- > 0;) {
        const VxFieldEntry& f = _fields[i];
        if (!f.binary) continue;
        _ops.push_back(Op{_offset[i], _fixed, f.id, f.kind});
        _fixed += VxPack::FixedSize[f.kind];
    }
    std::reverse(_ops.begin(), _ops.end());
    _targets.assign(_fields.size(), Target{0, 0, 0, false, 0});
    for (size_t i = 0; i < _fields.size(); ++i) {
        const VxFieldEntry& f = _fields[i];
        if (!f.binary) continue;
        const int first = _first(f.id);
        _targets[i] = Target{static_cast<int32_t>(_offset[i]), classCode(f, r), f.kind,
                             _next[static_cast<size_t>(first)] >= 0, static_cast<short>(first)};
    }
    _byId.assign(_dense.size(), Target{0, 0, 0, false, 0});
    for (size_t k = 0; k < _dense.size(); ++k)
        if (_dense[k] >= 0) _byId[k] = _targets[static_cast<size_t>(_dense[k])];
    _byIdCount.store(static_cast<unsigned>(_byId.size()), std::memory_order_release);
    _located.store(true, std::memory_order_release);
}

// ---- the engine ----

// The bytes of every fixed-size field are reserved at once, so each is written without a
// check of its own; a string reserves its bytes with those of the fixed-size fields after
// it, and after a nested record they are reserved again. Should a reservation be refused
// (the output would pass INT32_MAX bytes), the rest is written field by field, each
// whole or not at all, as store() does.
void VxFieldTable::encode(VxPack& r) const {
    _offsets(r);
    const Op* op = _ops.data();
    const Op* end = op + _ops.size();
    if (!r._reserve(_fixed)) return _encodeEach(r, op, end);
    char* base = _base(r);
    for (; op != end; ++op) {
        void* m = base + op->offset;
        switch (op->kind) {
        case VxPack::FieldInt: r._write(op->id, *static_cast<int*>(m)); break;
        case VxPack::FieldChar: r._write(op->id, *static_cast<char*>(m)); break;
        case VxPack::FieldFlag: r._write(op->id, *static_cast<unsigned char*>(m)); break;
        case VxPack::FieldFloat: r._write(op->id, *static_cast<float*>(m)); break;
        case VxPack::FieldInt64: r._write(op->id, *static_cast<long long*>(m)); break;
        case VxPack::FieldString:
            if (!r._putString(op->id, *static_cast<const VxString*>(m), op->fixedAfter))
                return _encodeEach(r, op, end);
            break;
        case VxPack::FieldPack:
            r.store(op->id, *static_cast<VxPack*>(m));
            if (!r._reserve(op->fixedAfter)) return _encodeEach(r, op + 1, end);
            break;
        }
    }
}

void VxFieldTable::_encodeEach(VxPack& r, const Op* op, const Op* end) {
    char* base = _base(r);
    for (; op != end; ++op) {
        void* m = base + op->offset;
        switch (op->kind) {
        case VxPack::FieldInt: r._put(op->id, *static_cast<int*>(m)); break;
        case VxPack::FieldChar: r._put(op->id, *static_cast<char*>(m)); break;
        case VxPack::FieldFlag: r._put(op->id, *static_cast<unsigned char*>(m)); break;
        case VxPack::FieldFloat: r._put(op->id, *static_cast<float*>(m)); break;
        case VxPack::FieldInt64: r._put(op->id, *static_cast<long long*>(m)); break;
        case VxPack::FieldString: r._putString(op->id, *static_cast<const VxString*>(m)); break;
        case VxPack::FieldPack: r.store(op->id, *static_cast<VxPack*>(m)); break;
        }
    }
}

// Among the entries sharing the current field's id: the first whose value type matches;
// among nested records the one whose member's class code is the field's; else the first.
int VxFieldTable::_choose(VxPack& r, int first) const {
    int typed = -1;
    for (int i = first; i >= 0; i = _next[static_cast<size_t>(i)]) {
        const Target& t = _targets[static_cast<size_t>(i)];
        if (t.kind != r._value_type) continue;
        if (t.kind != VxPack::FieldPack) return i;
        if (typed < 0) typed = i;
        if (r._length >= 4 && t.code == _rc_int32(r._buffer)) return i;
    }
    return typed >= 0 ? typed : first;
}

// Fixed-size values are read in place; texts and nested records by a call of their own.
[[gnu::always_inline]] inline void VxFieldTable::_read(VxPack& r, const Target& t) {
    void* m = _base(r) + t.offset;
    switch (t.kind) {
    case VxPack::FieldInt: return r._take(*static_cast<int*>(m));
    case VxPack::FieldChar: return r._take(*static_cast<char*>(m));
    case VxPack::FieldString: return r._take(*static_cast<VxString*>(m));
    case VxPack::FieldPack: return r._takeRecord(*static_cast<VxPack*>(m), t.code);
    case VxPack::FieldFloat: return r._take(*static_cast<float*>(m));
    case VxPack::FieldFlag: return r._take(*static_cast<unsigned char*>(m));
    case VxPack::FieldInt64: return r._take(*static_cast<long long*>(m));
    default: return;
    }
}

// Each field goes straight to its member's reader: the id indexes the dense array of
// targets, and only shared ids, ids beyond the array, tables indexed by hash and the
// first field a table ever reads (its array is empty until the members are located)
// take the longer way.
[[gnu::always_inline]] inline void VxFieldTable::_field(VxPack& r) const {
    const unsigned k = static_cast<unsigned>(r._field_id - _low);
    if (k < _byIdCount.load(std::memory_order_acquire) && !_byId[k].shared) return _read(r, _byId[k]);
    _decodeRare(r);
}

void VxFieldTable::decode(VxPack& r) const { _field(r); }

void VxFieldTable::decodeRange(VxPack& r) const {
    do {
        _field(r);
        r._yank();
    } while (r._readtag());
}

void VxFieldTable::_decodeRare(VxPack& r) const {
    _offsets(r);
    const int first = _first(r._field_id);
    if (first < 0) return;
    _read(r, _targets[static_cast<size_t>(_choose(r, first))]);
}

void VxFieldTable::encodeXML(VxPack& r) const {
    const ptrdiff_t* offset = _offsets(r);
    for (int i : _xml) {
        const VxFieldEntry& f = _fields[static_cast<size_t>(i)];
        void* m = _base(r) + offset[i];
        switch (f.kind) {
        case VxPack::FieldInt: r.storeXML(f.xmlName, *static_cast<int*>(m)); break;
        case VxPack::FieldChar: r.storeXML(f.xmlName, *static_cast<char*>(m)); break;
        case VxPack::FieldString: r.storeXML(f.xmlName, *static_cast<const VxString*>(m)); break;
        case VxPack::FieldPack: r.storeXML(f.xmlName, *static_cast<VxPack*>(m)); break;
        case VxPack::FieldFloat: r.storeXML(f.xmlName, *static_cast<float*>(m)); break;
        case VxPack::FieldFlag: r.storeXML(f.xmlName, *static_cast<unsigned char*>(m)); break;
        case VxPack::FieldInt64: r.storeXML(f.xmlName, *static_cast<long long*>(m)); break;
        }
    }
}

void VxFieldTable::decodeXML(VxPack& r) const {
    const ptrdiff_t* offset = _offsets(r);
    for (int i : _xml) {
        const VxFieldEntry& f = _fields[static_cast<size_t>(i)];
        const char* name = _keys[static_cast<size_t>(i)].value();
        const int n = _keys[static_cast<size_t>(i)].length();
        void* m = _base(r) + offset[i];
        switch (f.kind) {
        case VxPack::FieldInt: r._readXML(name, n, *static_cast<int*>(m)); break;
        case VxPack::FieldChar: r._readXML(name, n, *static_cast<char*>(m)); break;
        case VxPack::FieldString: r._readXML(name, n, *static_cast<VxString*>(m)); break;
        case VxPack::FieldPack: r._readXML(name, n, *static_cast<VxPack*>(m)); break;
        case VxPack::FieldFloat: r._readXML(name, n, *static_cast<float*>(m)); break;
        case VxPack::FieldFlag: r._readXML(name, n, *static_cast<unsigned char*>(m)); break;
        case VxPack::FieldInt64: r._readXML(name, n, *static_cast<long long*>(m)); break;
        }
    }
}
