#ifndef VX_CORE_VXPACKAGEWALK_H
#define VX_CORE_VXPACKAGEWALK_H

// What the writers of VxPackage, of the plain package functions and of the readable
// forms share: the depth-first walk, the escaping of the compact form and the output
// budget. Internal to the library.
//
// Trees built with push can be deeper than any reader builds them, so the walk never
// recurses: it keeps each open node with the index of its next child on a heap stack.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/VxLimits.h"
#include "core/VxString.h"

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

// Hands text to append(pointer, length) in runs, with a backslash before each "\", "(",
// ")" and "=": the characters the compact form gives a meaning.
template <class Append>
void filter(const char* text, int n, Append append) {
    if (!text) return;
    int run = 0;
    for (int i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '\\' || c == '(' || c == ')' || c == '=') {
            append(text + run, i - run);
            append("\\", 1);
            run = i;
        }
    }
    append(text + run, n - run);
}

// The text one writer builds, held to vxlimit::PackageTextBytes. A piece that would pass
// the budget empties the text for good: a writer must fail rather than hand out a cut
// text that reads as a complete one. Writers end their walk once full() is true.
//
// A measuring text only counts, so a writer run on one first learns whether its text
// fits, without building any of it (see writeBounded).
class BoundedText {
public:
    explicit BoundedText(bool measuring = false) : _measuring(measuring) {}

    void append(const char* p, int n) {
        if (_fits(n) && !_measuring) _text.append(p, n);
    }
    void append(const char* p) {
        if (p) append(p, static_cast<int>(std::char_traits<char>::length(p)));
    }
    void append(const VxString& s) { append(s.value(), s.length()); }
    // Appends n copies of the unit (at most 64 bytes long), in blocks.
    void repeat(const char* unit, int unitLength, long long n) {
        if (n <= 0 || unitLength <= 0 || unitLength > 64 || !_fits(n * unitLength) || _measuring) return;
        char block[256];
        const long long perBlock = std::min<long long>(n, static_cast<long long>(sizeof block) / unitLength);
        for (long long i = 0; i < perBlock; ++i)
            std::memcpy(block + i * unitLength, unit, static_cast<size_t>(unitLength));
        while (n > 0) {
            const long long k = std::min(n, perBlock);
            _text.append(block, static_cast<int>(k * unitLength));
            n -= k;
        }
    }
    bool full() const { return _full; }
    // The text, or empty once the budget was passed (and always when measuring).
    VxString take() { return std::move(_text); }

private:
    bool _fits(long long n) {
        if (_full) return false;
        if (n <= vxlimit::PackageTextBytes - _length) {
            _length += n;
            return true;
        }
        _full = true;
        _text = VxString();
        return false;
    }

    VxString _text;
    long long _length = 0;
    bool _measuring;
    bool _full = false;
};

// Runs write(out) on a measuring text and, when that stays within the budget, again on a
// real one: a text past the budget costs a walk, not gigabytes. The text, or empty with
// fits false.
template <class Write>
VxString writeBounded(Write write, bool& fits) {
    BoundedText measure(true);
    write(measure);
    fits = !measure.full();
    if (!fits) return VxString();
    BoundedText out;
    write(out);
    return out.take();
}

}  // namespace vxpackage

#endif
