#include "core/VxFieldTable.h"

#include <cstring>

VxFieldTable::VxFieldTable(std::initializer_list<VxField> fields) {
    _append(fields);
    _index();
}

VxFieldTable::VxFieldTable(std::initializer_list<VxField> fields,
                           std::initializer_list<const char*> xmlOrder) {
    _append(fields);
    _orderXML(xmlOrder);
    _index();
}

VxFieldTable::VxFieldTable(const VxFieldTable& base, std::initializer_list<VxField> fields)
    : _fields(base._fields), _keys(base._keys), _xml(base._xml), _valid(base._valid) {
    _append(fields);
    _index();
}

VxFieldTable::VxFieldTable(const VxFieldTable& base, std::initializer_list<VxField> fields,
                           std::initializer_list<const char*> xmlOrder)
    : _fields(base._fields), _keys(base._keys) {
    _append(fields);
    _orderXML(xmlOrder);
    _index();
}

// Appends entries in table order; XML entries follow in the same order.
void VxFieldTable::_append(std::initializer_list<VxField> fields) {
    for (const VxField& f : fields) {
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
    for (const VxField& f : _fields) {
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
        const VxField& f = _fields[static_cast<size_t>(i)];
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

int VxFieldTable::classCode(const VxField& f, VxPack& record) {
    return f.kind == VxPack::FieldPack ? static_cast<VxPack*>(f.member(record))->type() : 0;
}

// ---- the engine ----

void VxFieldTable::encode(VxPack& r) const {
    for (const VxField& f : _fields) {
        if (!f.binary) continue;
        void* m = f.member(r);
        switch (f.kind) {
        case VxPack::FieldInt: r.store(f.id, *static_cast<int*>(m)); break;
        case VxPack::FieldChar: r.store(f.id, *static_cast<char*>(m)); break;
        case VxPack::FieldString: r.store(f.id, *static_cast<const VxString*>(m)); break;
        case VxPack::FieldPack: r.store(f.id, *static_cast<VxPack*>(m)); break;
        case VxPack::FieldFloat: r.store(f.id, *static_cast<float*>(m)); break;
        case VxPack::FieldFlag: r.store(f.id, *static_cast<unsigned char*>(m)); break;
        case VxPack::FieldInt64: r.store(f.id, *static_cast<long long*>(m)); break;
        }
    }
}

// Among the entries sharing the current field's id: the first whose value type matches;
// among nested records the one whose member's class code is the field's; else the first.
int VxFieldTable::_choose(VxPack& r, int first) const {
    int typed = -1;
    for (int i = first; i >= 0; i = _next[static_cast<size_t>(i)]) {
        const VxField& f = _fields[static_cast<size_t>(i)];
        if (f.kind != r._value_type) continue;
        if (f.kind != VxPack::FieldPack) return i;
        if (typed < 0) typed = i;
        if (r._length >= 4 && classCode(f, r) == _rc_int32(r._buffer)) return i;
    }
    return typed >= 0 ? typed : first;
}

void VxFieldTable::decode(VxPack& r) const {
    int i = _first(r._field_id);
    if (i < 0) return;
    if (_next[static_cast<size_t>(i)] >= 0) i = _choose(r, i);
    const VxField& f = _fields[static_cast<size_t>(i)];
    void* m = f.member(r);
    switch (f.kind) {
    case VxPack::FieldInt: r.restore(f.id, *static_cast<int*>(m)); break;
    case VxPack::FieldChar: r.restore(f.id, *static_cast<char*>(m)); break;
    case VxPack::FieldString: r.restore(f.id, *static_cast<VxString*>(m)); break;
    case VxPack::FieldPack: r.restore(f.id, *static_cast<VxPack*>(m)); break;
    case VxPack::FieldFloat: r.restore(f.id, *static_cast<float*>(m)); break;
    case VxPack::FieldFlag: r.restore(f.id, *static_cast<unsigned char*>(m)); break;
    case VxPack::FieldInt64: r.restore(f.id, *static_cast<long long*>(m)); break;
    }
}

void VxFieldTable::encodeXML(VxPack& r) const {
    for (int i : _xml) {
        const VxField& f = _fields[static_cast<size_t>(i)];
        void* m = f.member(r);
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
    for (int i : _xml) {
        const VxField& f = _fields[static_cast<size_t>(i)];
        const VxString& name = _keys[static_cast<size_t>(i)];
        void* m = f.member(r);
        switch (f.kind) {
        case VxPack::FieldInt: r.restoreXML(name, *static_cast<int*>(m)); break;
        case VxPack::FieldChar: r.restoreXML(name, *static_cast<char*>(m)); break;
        case VxPack::FieldString: r.restoreXML(name, *static_cast<VxString*>(m)); break;
        case VxPack::FieldPack: r.restoreXML(name, *static_cast<VxPack*>(m)); break;
        case VxPack::FieldFloat: r.restoreXML(name, *static_cast<float*>(m)); break;
        case VxPack::FieldFlag: r.restoreXML(name, *static_cast<unsigned char*>(m)); break;
        case VxPack::FieldInt64: r.restoreXML(name, *static_cast<long long*>(m)); break;
        }
    }
}
