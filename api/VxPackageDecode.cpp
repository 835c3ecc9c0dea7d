#include "api/VxPackageDecode.h"

#include <vector>

VxString _pack(_vx_package_pack* node, int level) {
    VxString out;
    // Each entry is a node with children, its level and the index of its next child.
    struct Open {
        _vx_package_pack* node;
        int level;
        int next;
    };
    std::vector<Open> open;
    _vx_package_pack* current = node;
    int currentLevel = level;
    for (;;) {
        if (vx_package_list_len(current) == 0) {
            // A scalar, or no node at all: its value ends the line.
            if (vx_package_get_value(current))
                out.append(vx_package_get_value(current), vx_package_value_len(current));
            out.append('\n');
        } else {
            out.append('\n');
            open.push_back({current, currentLevel, 0});
        }
        // The next child to label, from the innermost node that has one left.
        while (!open.empty() && open.back().next >= vx_package_list_len(open.back().node))
            open.pop_back();
        if (open.empty()) return out;
        Open& parent = open.back();
        int i = parent.next++;
        for (int b = 0; b < parent.level; ++b)
            out.append("   ", 3);
        _vx_package_pack* child = vx_package_list_get(parent.node, i);
        if (vx_package_name_len(vx_package_list_get(parent.node, 0)) != 0) {
            if (vx_package_get_name(child))
                out.append(vx_package_get_name(child), vx_package_name_len(child));
        } else {
            out += i;
        }
        out.append(": ", 2);
        current = child;
        currentLevel = parent.level + 1;
    }
}

VxString vxdecodepackage(const VxString& text) {
    _vx_package_pack* tree = vx_package_expand(text.value());
    VxString out = _pack(tree, 0);
    vx_package_destroy(tree);
    return out;
}

VxString vxdecodepackagexml(const VxString& text) {
    _vx_package_pack* tree = vx_package_expand(text.value());
    VxString out;
    const char* xml = vx_package_xml_compact(tree);
    if (xml) out = xml;
    vx_package_destroy(tree);
    return out;
}
