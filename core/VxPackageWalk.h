#ifndef VX_CORE_VXPACKAGEWALK_H
#define VX_CORE_VXPACKAGEWALK_H

// The depth-first walk shared by the writers of VxPackage and of the plain package
// functions. Internal to the library.
//
// Trees built with push can be deeper than any reader builds them, so the walk never
// recurses: it keeps each open node with the index of its next child on a heap stack.

#include <utility>
#include <vector>

namespace vxpackage {

// Visits the tree under root: enter(node) before the node's children, leave(node) after
// them. count(node) gives a node's number of children and child(node, i) the i-th; null
// children are passed over. The walk ends early once stop() is true.
template <class Node, class Count, class Child, class Enter, class Leave, class Stop>
void walk(Node* root, Count count, Child child, Enter enter, Leave leave, Stop stop) {
    std::vector<std::pair<Node*, int>> open;
    open.emplace_back(root, -1);
    while (!open.empty() && !stop()) {
        auto& top = open.back();
        Node* node = top.first;
        if (top.second < 0) {
            enter(node);
            top.second = 0;
        }
        if (top.second < count(node)) {
            Node* next = child(node, top.second++);
            if (next) open.emplace_back(next, -1);
        } else {
            leave(node);
            open.pop_back();
        }
    }
}

}  // namespace vxpackage

#endif
