#ifndef VX_TESTS_SUPPORT_DEEPPACKAGE_H
#define VX_TESTS_SUPPORT_DEEPPACKAGE_H

#include <string>

// Compact package text of a chain of depth nodes with leaves scalar children (empty by
// default) under its deepest node: every form that indents by depth repeats the
// indentation of the bottom once per leaf. (4095, 100000) is 312 KB of text.
inline std::string deepPackageText(int depth, int leaves, const std::string& leaf = "(=)") {
    std::string text;
    text.reserve(static_cast<size_t>(depth) * 3 + static_cast<size_t>(leaves) * leaf.size());
    for (int i = 0; i < depth; ++i)
        text += "(=";
    for (int i = 0; i < leaves; ++i)
        text += leaf;
    text.append(static_cast<size_t>(depth), ')');
    return text;
}

#endif
