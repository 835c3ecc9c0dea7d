#ifndef VX_EXPR_VXRANGE_H
#define VX_EXPR_VXRANGE_H

#include "core/VxBase.h"
#include "core/VxLimits.h"
#include "core/VxString.h"

class VxStringList;

// A list of frame numbers read from range texts such as "1-100x5,200".
//
// Grammar of a range text: elements joined by ","; an element is a number, "a-b"
// (every frame from a to b, descending when b < a), "a-bxn" (every n-th frame) or
// "a-bXn" (every frame except every n-th). Blanks (space, tab, line feed) may stand
// before numbers and separators. Reading stops silently at the first element that
// is not well formed and keeps what was read before it. Reading also stops at an
// element that would take one text past MAX_FRAMES frames; add() and parse() keep the
// frames before it, count() says that it stopped there.
//
// Frames keep the order in which they were added; nothing keeps them sorted or
// unique until value() or chunk() sorts and de-duplicates them.
class VxRange : public VxBase {
public:
    // Most frames that one add()/parse() call may generate, and most names one
    // pattern expansion may produce.
    static constexpr int MAX_FRAMES = vxlimit::RangeFrames;

    VxRange();
    explicit VxRange(const VxString& text);
    ~VxRange() override;
    VxRange(const VxRange&) = delete;
    VxRange& operator=(const VxRange&) = delete;

    int type() override;

    int length() const { return _count; }
    // The frame at a position; 0 outside the list.
    int get(int position) const;
    bool has(int frame) const;
    // True when every frame of the text's range is present here (an empty or
    // unreadable text counts as present). A text with an element past MAX_FRAMES is
    // never present: its frames cannot all be read.
    bool has(const VxString& text) const;
    void clear();
    // Digit count of the first number of the text most recently added.
    int padding() const { return _padding; }

    void add(int frame);
    void add(const VxString& text);
    void parse(const VxString& text);
    // How many frames add(text) would make, without making them, into frames. False when
    // the text holds an element that add() refuses because it would take the text past
    // MAX_FRAMES; frames then holds those of the elements before it.
    static bool count(const VxString& text, long long& frames);

    void sort();
    void reverse();
    // Bisection order: first, last, then successive midpoints.
    void binary();

    // Sorts and de-duplicates the frames, then returns the most compact range text,
    // run starts zero-padded to padding() (unpadded when the padding of all runs would
    // pass vxlimit::RangePaddingBytes).
    VxString value();
    // Sorts and de-duplicates, then appends range texts of at most n frames each.
    void chunk(int n, VxStringList& chunks);
    // chunk() into about k pieces.
    void partition(int k, VxStringList& chunks);

    // Whether a text is a bare range expression (no names, no brackets).
    static bool isrange(const VxString& text);
    // Reads one element "a[-b[xn]]" into its numbers, each defaulting to 1.
    static void patternsplit(const VxString& text, int& start, int& end, int& step);
    // Expands a bare range, or a comma list of name patterns such as
    // "shot[001-120].exr", into one text per frame, in the given order
    // (1 bisection, 2 sorted, 3 sorted descending, 4 bisection unsorted,
    // 5 reversed, anything else as read).
    static void patternsplit(int order, const VxString& pattern, VxStringList& names);
    // The same with at most limit names in all. The item that would pass the limit (or
    // the name-byte bound) ends the expansion; false says the expansion stopped there,
    // the names before that item having been appended. Memory running out ends it the
    // same way, and sets *starved (when given) so that the caller can tell the two apart.
    static bool _patternsplit(int order, const VxString& pattern, VxStringList& names, long long limit,
                              bool* starved = nullptr);

private:
    bool _add(const VxString& text, long long limit, long long* counted = nullptr);
    bool _reserve(long long total);
    void _unique();
    void _runs(unsigned char* marks) const;
    void _order(int order);

    int* _frames = nullptr;
    int _count = 0;
    int _padding = 0;
    int _capacity = 0;
    // Set when an add() stopped because the frames could not be held, not at its limit.
    bool _starved = false;
};

#endif
