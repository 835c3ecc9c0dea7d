#ifndef VX_CORE_VXPACKOBJLIST_H
#define VX_CORE_VXPACKOBJLIST_H

#include <deque>
#include <string>
#include <vector>

#include "core/VxPackObj.h"
#include "core/VxPackObjHash.h"

// One parsed XML record document: its nodes (the root first, then each object in the
// order it opened), the members they hold, and while the document is read the stack of
// open nodes, the last of which is being filled. The reader calls the building functions
// as it meets elements; nodes are held flat, so a document of any depth is freed without
// recursion.
//
// The building rules: an object opens a new node; any other element names the node being
// filled and starts its text afresh; text goes to the node being filled; a closing object
// is filed in its parent under the parent's current name (the element enclosing it); a
// closing text element files the node's text under its current name, after which the
// name is "undef_obj". The root is never closed, and its name starts empty.
class VxPackObjList {
public:
    // inputBytes: the document's size, to make room for its members at once. Throws
    // std::bad_alloc.
    explicit VxPackObjList(size_t inputBytes = 0);
    VxPackObjList(const VxPackObjList&) = delete;
    VxPackObjList& operator=(const VxPackObjList&) = delete;

    VxPackObj* root() { return &_nodes.front(); }
    VxPackObj* node(int number) { return &_nodes[static_cast<size_t>(number)]; }
    const VxPackObjHash& members() const { return _members; }
    // Nodes open, the root included.
    int depth() const { return static_cast<int>(_depth); }

    // Building; each throws std::bad_alloc when memory runs out.
    void openObject();
    void startMember(const char* name);
    void characters(const char* p, int n);
    void closeObject();  // the root stays open
    void closeMember();

private:
    struct Open {
        int node;
        std::string name;
        std::string text;
    };
    Open& _top() { return _open[_depth - 1]; }

    std::deque<VxPackObj> _nodes;
    VxPackObjHash _members;
    std::vector<Open> _open;  // only the first _depth are open; the rest keep their buffers
    size_t _depth = 0;
};

template <class F>
void VxPackObj::forEach(F f) const {
    if (_document == nullptr) return;
    const VxPackObjHash& members = _document->members();
    for (const VxPackObjHash::Member& m : members.members()) {
        if (m.node != _number) continue;
        const char* key = members.bytes(m.keyAt);
        const int keyLength = static_cast<int>(m.keyLength);
        if (m.object) {
            f(key, keyLength, _document->node(static_cast<int>(m.valueAt)), nullptr, 0);
        } else {
            f(key, keyLength, nullptr, members.bytes(m.valueAt), static_cast<int>(m.valueLength));
        }
    }
}

#endif
