#ifndef VX_CORE_VXPACKAGEPARSE_H
#define VX_CORE_VXPACKAGEPARSE_H

// The compact package reader shared by VxPackage and the plain package functions.
// Internal to the library.
//
// Compact form of one node: "(" name "=" value child... ")". A backslash makes the next
// byte literal. The name runs to the first unescaped "=" (so "(" and ")" are ordinary
// name bytes); the value runs to the first unescaped "(" or ")". Between children, bytes
// that do not start a node are skipped one at a time. A text that ends early is read as
// far as it goes: every step that would read past the end reads nothing.
//
// Package text arrives from peers, so the reader never recurses: it keeps the open nodes
// on a stack of at most vxlimit::PackageDepth entries. Deeper nodes are read by the same
// rules with a counter only, and nothing is built from them.

#include <vector>

#include "core/VxLimits.h"
#include "core/VxString.h"

namespace vxpackage {

// Reads one field from pos: the name (value == false) or the value. Unescaped bytes are
// appended in runs. pos never passes len.
inline void scanField(const char* text, int len, int& pos, bool value, VxString* out) {
    while (pos < len) {
        int run = pos;
        while (run < len) {
            char c = text[run];
            if (c == '\\' || (value ? (c == '(' || c == ')') : c == '=')) break;
            ++run;
        }
        if (out && run > pos) out->append(text + pos, run - pos);
        pos = run;
        if (pos >= len || text[pos] != '\\') return;
        ++pos;  // the backslash; a backslash that ends the text is dropped
        if (pos < len) {
            if (out) out->append(text[pos]);
            ++pos;
        }
    }
}

inline void step(int& pos, int len) {
    if (pos < len) ++pos;
}

// Reads the node that starts at pos into top. Returns false, consuming nothing, when the
// byte at pos is not "(".
//
// Tree supplies: Node* child(Node* parent) (a new child appended to parent, or null when
// none could be made), void name(Node*, VxString&), void value(Node*, VxString&), and
// void skipped() (called for each byte skipped between children).
template <class Tree, class Node>
bool readCompact(Tree& tree, Node* top, const char* text, int len, int& pos) {
    if (pos < 0 || pos >= len || text[pos] != '(') return false;
    ++pos;
    std::vector<Node*> open;
    open.push_back(top);
    long long hidden = 0;  // open levels below the depth cap, read without nodes
    VxString field;
    for (;;) {
        // The name and the value of the node just opened.
        Node* node = hidden ? nullptr : open.back();
        field.clear();
        scanField(text, len, pos, false, node ? &field : nullptr);
        if (node) tree.name(node, field);
        step(pos, len);
        field.clear();
        scanField(text, len, pos, true, node ? &field : nullptr);
        if (node) tree.value(node, field);

        // Its children, and the ends of the nodes that close here.
        bool opened = false;
        while (!opened) {
            if (pos < len && text[pos] != ')') {
                if (text[pos] != '(') {
                    ++pos;
                    tree.skipped();
                    continue;
                }
                ++pos;
                if (hidden || static_cast<int>(open.size()) >= vxlimit::PackageDepth) {
                    ++hidden;
                } else {
                    Node* child = tree.child(open.back());
                    if (child)
                        open.push_back(child);
                    else
                        ++hidden;
                }
                opened = true;
                continue;
            }
            step(pos, len);
            if (hidden) {
                --hidden;
            } else {
                open.pop_back();
                if (open.empty()) return true;
            }
        }
    }
}

}  // namespace vxpackage

#endif
