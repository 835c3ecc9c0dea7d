/*
 * Turns the reader's open, text and close calls into numbered nodes and filed members. _depth
 * alone marks which slots of _open are live, so a closed slot is reused with its buffers by a
 * later openObject.
 */
#include "core/VxPackObjList.h"

#include <new>

VxPackObjList::VxPackObjList(size_t inputBytes) {
    _members.reserve(inputBytes);
    _nodes.emplace_back(this, 0);
    _open.push_back(Open{0, std::string(), std::string()});
    _depth = 1;
}

void VxPackObjList::openObject() {
    // A node's number is its index in _nodes held in an int, so opening stops before the numbers
    // could overflow.
    if (_nodes.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    const int number = static_cast<int>(_nodes.size());
    if (_depth == _open.size()) _open.push_back(Open{0, std::string(), std::string()});
    _nodes.emplace_back(this, number);
    Open& o = _open[_depth++];
    o.node = number;
    o.name.clear();
    o.text.clear();
}

void VxPackObjList::startMember(const char* name) {
    Open& o = _top();
    o.name.assign(name);
    o.text.clear();
}

void VxPackObjList::characters(const char* p, int n) {
    if (n > 0) _top().text.append(p, static_cast<size_t>(n));
}

void VxPackObjList::closeObject() {
    if (_depth < 2) return;
    // Lowering _depth first makes _top() the parent.
    const int child = _open[--_depth].node;
    const Open& parent = _top();
    _members.fileObject(parent.node, parent.name.data(), parent.name.size(), child);
}

void VxPackObjList::closeMember() {
    Open& o = _top();
    _members.fileText(o.node, o.name.data(), o.name.size(), o.text.data(), o.text.size());
    o.text.clear();
    o.name.assign("undef_obj");
}
