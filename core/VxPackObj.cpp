#include "core/VxPackObj.h"

#include "core/VxTypeCodes.h"

VxPackObj::~VxPackObj() {
    std::vector<VxPackObj*> pending;
    _detachChildren(pending);
    while (!pending.empty()) {
        VxPackObj* node = pending.back();
        pending.pop_back();
        node->_detachChildren(pending);
        delete node;  // childless now: no recursion
    }
}

int VxPackObj::type() { return vxtype::VxPackObj; }

void VxPackObj::_detachChildren(std::vector<VxPackObj*>& out) {
    _elements.forEach([&out](VxString*, VxPackObj* child) {
        if (child != nullptr) out.push_back(child);
    });
    _elements.release();
}

// The key a new entry of base gets: base itself when free, else base followed by the
// first free decimal suffix from 1 on. Keys are never removed while a document is read,
// so every suffix below the remembered one is taken and the search may start there; each
// candidate is still checked, since an element may carry a suffixed name of its own.
template <class Table>
VxString* VxPackObj::_freeKey(const Table& table, Suffixes& next, const VxString& base) {
    std::string b(base.value(), static_cast<size_t>(base.length()));
    auto it = next.find(b);
    int n = 1;
    if (it == next.end()) {
        if (table.get(base) == nullptr) {
            next.emplace(b, 1);
            return new VxString(base);
        }
    } else {
        n = it->second;
    }
    VxString* key = new VxString();
    for (;; ++n) {
        key->copy(base);
        *key += n;
        if (table.get(*key) == nullptr) break;
    }
    next[b] = n + 1;
    return key;
}

void VxPackObj::_addElement(VxPackObj* child) {
    if (child == nullptr) return;
    _elements.set(child, _freeKey(_elements, _elementSuffix, _name));
}

void VxPackObj::_addVariable() {
    _variables.set(new VxString(_cache), _freeKey(_variables, _variableSuffix, _name));
    _cache.clear();
    _name = "undef_obj";
}
