#include "api/VxPackageDecode.h"

#include <vector>

#include "core/VxPackageWalk.h"

VxString _pack(_vx_package_pack* node, int level) {
    // Every line is indented by its depth, so a deep tree with many leaves could make a
    // small text into gigabytes: past the budget the outline is empty.
    auto write = [node, level](vxpackage::BoundedText& out) {
        // Each entry is a node with children, its level and the index of its next child.
        struct Open {
            _vx_package_pack* node;
            long long level;
            int next;
        };
        std::vector<Open> open;
        _vx_package_pack* current = node;
        long long currentLevel = level;
        for (;;) {
            if (vx_package_list_len(current) == 0) {
                // A scalar, or no node at all: its value ends the line.
                if (vx_package_get_value(current))
                    out.append(vx_package_get_value(current), vx_package_value_len(current));
                out.append("\n", 1);
            } else {
                out.append("\n", 1);
                open.push_back({current, currentLevel, 0});
            }
            // The next child to label, from the innermost node that has one left.
            while (!open.empty() && open.back().next >= vx_package_list_len(open.back().node))
                open.pop_back();
            if (open.empty() || out.full()) return;
            Open& parent = open.back();
            int i = parent.next++;
            out.repeat("   ", 3, parent.level);
            _vx_package_pack* child = vx_package_list_get(parent.node, i);
            if (vx_package_name_len(vx_package_list_get(parent.node, 0)) != 0) {
                if (vx_package_get_name(child))
                    out.append(vx_package_get_name(child), vx_package_name_len(child));
            } else {
                out.append(VxString(i));
            }
            out.append(": ", 2);
            current = child;
            currentLevel = parent.level + 1;
        }
    };
    bool fits = false;
    return vxpackage::writeBounded(write, fits);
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
