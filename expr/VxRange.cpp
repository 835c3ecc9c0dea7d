#include "expr/VxRange.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "expr/VxExpression.h"

namespace {

// Marks of run detection: a run goes from a START to the first END after it.
enum : unsigned char { NONE = 0, START = 1, INSIDE = 2, END = 3 };

// Range texts skip space, tab and line feed, but not carriage return.
inline bool isRangeBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline bool fitsInt(long long v) { return v >= INT_MIN && v <= INT_MAX; }

inline int clampInt(long long v) {
    return v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : static_cast<int>(v));
}

// Reads the numbers and separators of a range text from left to right.
struct RangeReader {
    const char* p;
    int n;
    int i = 0;

    explicit RangeReader(const VxString& text) : p(text.value()), n(text.length()) {}

    // Skips blanks and consumes c when it follows; false (nothing consumed but the
    // blanks) otherwise.
    bool accept(char c) {
        while (i < n && isRangeBlank(p[i]))
            ++i;
        if (i < n && p[i] == c) {
            ++i;
            return true;
        }
        return false;
    }

    // Skips blanks and consumes an "x" or "X" marker; returns it, or 0.
    char marker() {
        while (i < n && isRangeBlank(p[i]))
            ++i;
        if (i < n && (p[i] == 'x' || p[i] == 'X')) return p[i++];
        return 0;
    }

    // Blanks, an optional "-", then at least one digit. The value saturates at the
    // 64-bit limits instead of wrapping; digits receives the count of digits read.
    // On failure the cursor does not move past the blanks.
    bool number(long long& value, int& digits) {
        int j = i;
        while (j < n && isRangeBlank(p[j]))
            ++j;
        const bool negative = j < n && p[j] == '-';
        if (negative) ++j;
        const int first = j;
        long long magnitude = 0;
        while (j < n && isDigit(p[j])) {
            const int d = p[j] - '0';
            magnitude = magnitude > (LLONG_MAX - d) / 10 ? LLONG_MAX : magnitude * 10 + d;
            ++j;
        }
        if (j == first) return false;
        i = j;
        digits = j - first;
        value = negative ? -magnitude : magnitude;
        return true;
    }

    bool number(long long& value) {
        int digits = 0;
        return number(value, digits);
    }
};

// Appends "a-b", with "x" and the step when it is above 1, or just "a" when the piece
// holds one frame.
void appendPiece(VxString& out, int first, int last, long long step) {
    out += first;
    if (first == last) return;
    out.append('-');
    out += last;
    if (step > 1) {
        out.append('x');
        out += step;
    }
}

}  // namespace

VxRange::VxRange() = default;

VxRange::VxRange(const VxString& text) { parse(text); }

VxRange::~VxRange() { clear(); }

int VxRange::type() { return vxtype::VxRange; }

int VxRange::get(int position) const { return (position >= 0 && position < _count) ? _frames[position] : 0; }

bool VxRange::has(int frame) const { return std::find(_frames, _frames + _count, frame) != _frames + _count; }

bool VxRange::has(const VxString& text) const {
    VxRange wanted;
    if (!wanted._add(text, MAX_FRAMES)) return false;
    if (wanted._count == 0) return true;
    if (_count == 0) return false;
    // A few frames are looked up by scanning; more through a sorted copy, so that two
    // large ranges do not cost count x count.
    std::unique_ptr<int[]> sorted;
    if (wanted._count > 16) sorted.reset(new (std::nothrow) int[_count]);
    if (!sorted) {
        for (int i = 0; i < wanted._count; ++i) {
            if (!has(wanted._frames[i])) return false;
        }
        return true;
    }
    std::copy(_frames, _frames + _count, sorted.get());
    std::sort(sorted.get(), sorted.get() + _count);
    for (int i = 0; i < wanted._count; ++i) {
        if (!std::binary_search(sorted.get(), sorted.get() + _count, wanted._frames[i])) return false;
    }
    return true;
}

void VxRange::clear() {
    std::free(_frames);
    _frames = nullptr;
    _count = 0;
    _capacity = 0;
    _starved = false;
}

// Makes room for total frames; false when that many cannot be held.
bool VxRange::_reserve(long long total) {
    if (total <= _capacity) return true;
    if (total > INT_MAX) return false;
    long long capacity = std::max<long long>({total, 2LL * _capacity, 16});
    if (capacity > INT_MAX) capacity = INT_MAX;
    void* grown = std::realloc(_frames, static_cast<size_t>(capacity) * sizeof(int));
    if (!grown) return false;
    _frames = static_cast<int*>(grown);
    _capacity = static_cast<int>(capacity);
    return true;
}

void VxRange::add(int frame) {
    if (_reserve(static_cast<long long>(_count) + 1)) _frames[_count++] = frame;
}

void VxRange::add(const VxString& text) { _add(text, MAX_FRAMES); }

bool VxRange::count(const VxString& text, long long& frames) {
    VxRange none;
    frames = 0;
    return none._add(text, MAX_FRAMES, &frames);
}

// Reads a range text generating at most limit frames; false when an element was
// refused because it would pass that limit (or could not be held). With counted, the
// frames are only counted there, not made.
bool VxRange::_add(const VxString& text, long long limit, long long* counted) {
    RangeReader r(text);
    long long generated = 0;
    bool first = true;
    for (;;) {
        long long a = 0;
        int digits = 0;
        if (!r.number(a, digits)) return true;
        if (first) {
            _padding = digits;
            first = false;
        }
        long long b = a;
        long long step = 1;
        char mark = 0;
        if (r.accept('-')) {
            if (!r.number(b)) return true;
            mark = r.marker();
            if (mark) {
                if (!r.number(step)) return true;
                if (step < 0) step = -step;
                if (step == 0) step = 1;
            }
        }
        if (!fitsInt(a) || !fitsInt(b)) return true;

        // All arithmetic in 64 bits: distance and count of frames first, then the
        // frames as a +/- k * step with k * step never past the distance.
        const long long distance = b >= a ? b - a : a - b;
        const long long sign = b >= a ? 1 : -1;
        long long frames = distance + 1;
        if (mark == 'x') frames = distance / step + 1;
        if (mark == 'X') frames = distance - distance / step;
        if (generated + frames > limit) return false;
        if (counted != nullptr) {
            generated += frames;
            *counted = generated;
            if (!r.accept(',')) return true;
            continue;
        }
        if (!_reserve(static_cast<long long>(_count) + frames)) {
            _starved = true;
            return false;
        }
        generated += frames;

        if (mark == 'x') {
            for (long long k = 0; k <= distance; k += step) {
                _frames[_count++] = static_cast<int>(a + sign * k);
            }
        } else if (mark == 'X') {
            // A step of 1 leaves no frame at all; with a larger step at least every
            // other distance is kept, so the walk is at most twice the frames it makes.
            for (long long k = 1; frames > 0 && k <= distance; ++k) {
                if (k % step != 0) _frames[_count++] = static_cast<int>(a + sign * k);
            }
        } else {
            for (long long k = 0; k <= distance; ++k) {
                _frames[_count++] = static_cast<int>(a + sign * k);
            }
        }
        if (!r.accept(',')) return true;
    }
}

void VxRange::parse(const VxString& text) {
    clear();
    add(text);
}

void VxRange::sort() { std::sort(_frames, _frames + _count); }

void VxRange::reverse() { std::reverse(_frames, _frames + _count); }

void VxRange::binary() {
    const int c = _count;
    if (c < 4) return;
    // Every interval taken from the queue that is wider than 1 outputs one interior
    // position and queues two, so fewer than 2c intervals are ever queued.
    std::unique_ptr<int[]> out(new (std::nothrow) int[c]);
    std::unique_ptr<int[]> queue(new (std::nothrow) int[4LL * c]);
    if (!out || !queue) return;
    int o = 0;
    out[o++] = _frames[0];
    out[o++] = _frames[c - 1];
    int head = 0;
    int tail = 0;
    queue[tail++] = 0;
    queue[tail++] = c - 1;
    while (head < tail) {
        const int lo = queue[head++];
        const int hi = queue[head++];
        if (hi - lo <= 1) continue;
        const int mid = lo + (hi - lo) / 2;
        out[o++] = _frames[mid];
        queue[tail++] = lo;
        queue[tail++] = mid;
        queue[tail++] = mid;
        queue[tail++] = hi;
    }
    std::copy(out.get(), out.get() + c, _frames);
}

void VxRange::_unique() {
    if (_count == 0) return;
    // Frames read from ascending range texts are usually in order already.
    if (!std::is_sorted(_frames, _frames + _count)) sort();
    _count = static_cast<int>(std::unique(_frames, _frames + _count) - _frames);
}

// Marks runs of at least three equally spaced frames on the sorted unique frames.
// Overlapping triples merge into one run; a frame that ends a run never starts one.
void VxRange::_runs(unsigned char* marks) const {
    std::fill(marks, marks + _count, NONE);
    for (int j = 0; j + 2 < _count; ++j) {
        const long long d1 = static_cast<long long>(_frames[j + 1]) - _frames[j];
        const long long d2 = static_cast<long long>(_frames[j + 2]) - _frames[j + 1];
        if (d1 == d2 && marks[j] != END) {
            marks[j] = START;
            marks[j + 1] = INSIDE;
            marks[j + 2] = END;
        }
    }
}

VxString VxRange::value() {
    _unique();
    VxString out;
    if (_count == 0) return out;
    if (_count <= 2) {
        out += _frames[0];
        if (_count == 2) {
            out.append(',');
            out += _frames[1];
        }
        return out;
    }
    std::unique_ptr<unsigned char[]> marks(new (std::nothrow) unsigned char[_count]);
    if (!marks) return out;
    _runs(marks.get());
    // Only the start of a run carries the padding of the text, and only while the
    // padding of all runs stays within its budget.
    long long runs = 0;
    for (int i = 0; i < _count; ++i)
        runs += marks[i] == START ? 1 : 0;
    const int width = runs * _padding > vxlimit::RangePaddingBytes ? 0 : _padding;
    for (int i = 0; i < _count;) {
        if (i > 0) out.append(',');
        if (marks[i] != START) {
            out += _frames[i++];
            continue;
        }
        int e = i + 1;
        while (marks[e] != END)
            ++e;
        out.integervalue(_frames[i], width);
        out.append('-');
        out += _frames[e];
        const long long step = static_cast<long long>(_frames[e]) - _frames[e - 1];
        if (step > 1) {
            out.append('x');
            out += step;
        }
        i = e + 1;
    }
    return out;
}

void VxRange::chunk(int n, VxStringList& chunks) {
    if (n < 1 || _count == 0) return;
    _unique();
    if (_count == 1) {
        chunks.pushOwned(new VxString(_frames[0]));
        return;
    }
    if (_count == 2) {
        if (n == 1) {
            chunks.pushOwned(new VxString(_frames[0]));
            chunks.pushOwned(new VxString(_frames[1]));
        } else {
            VxString* piece = new VxString();
            appendPiece(*piece, _frames[0], _frames[1], static_cast<long long>(_frames[1]) - _frames[0]);
            chunks.pushOwned(piece);
        }
        return;
    }
    std::unique_ptr<unsigned char[]> marks(new (std::nothrow) unsigned char[_count]);
    if (!marks) return;
    _runs(marks.get());
    for (int i = 0; i < _count;) {
        if (marks[i] != START) {
            chunks.pushOwned(new VxString(_frames[i++]));
            continue;
        }
        int e = i + 1;
        while (marks[e] != END)
            ++e;
        const long long step = static_cast<long long>(_frames[e]) - _frames[e - 1];
        // Pieces of n frames over positions i .. e-1, then the rest up to e.
        int first = i;
        int inPiece = 0;
        for (int k = i; k < e; ++k) {
            if (++inPiece == n) {
                VxString* piece = new VxString();
                appendPiece(*piece, _frames[first], _frames[k], step);
                chunks.pushOwned(piece);
                first = k + 1;
                inPiece = 0;
            }
        }
        VxString* piece = new VxString();
        appendPiece(*piece, _frames[first], _frames[e], step);
        chunks.pushOwned(piece);
        i = e + 1;
    }
}

void VxRange::partition(int k, VxStringList& chunks) {
    if (k < 1) return;
    chunk(_count / k + (_count % k != 0 ? 1 : 0), chunks);
}

bool VxRange::isrange(const VxString& text) {
    const char* p = text.value();
    const int n = text.length();
    if (n == 0 || p[0] == 'x' || p[0] == 'X' || p[0] == ',') return false;
    bool nonBlank = false;
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        if (isRangeBlank(c)) continue;
        if (!isDigit(c) && c != '-' && c != ',' && c != 'x' && c != 'X') return false;
        nonBlank = true;
    }
    return nonBlank;
}

void VxRange::patternsplit(const VxString& text, int& start, int& end, int& step) {
    start = end = step = 1;
    RangeReader r(text);
    long long v = 0;
    if (!r.number(v)) {
        if (text.length() > 0) start = 0;
        return;
    }
    start = end = clampInt(v);
    if (!r.accept('-') || !r.number(v)) return;
    end = clampInt(v);
    if (!r.marker()) return;
    step = r.number(v) ? clampInt(v) : 0;
}

void VxRange::_order(int order) {
    switch (order) {
    case 1:
        sort();
        binary();
        break;
    case 2: sort(); break;
    case 3:
        sort();
        reverse();
        break;
    case 4: binary(); break;
    case 5: reverse(); break;
    default: break;
    }
}

void VxRange::patternsplit(int order, const VxString& pattern, VxStringList& names) {
    _patternsplit(order, pattern, names, MAX_FRAMES);
}

// Expansion with at most limit names in all; the item that would pass the limit ends
// the expansion, like an element that is not well formed ends a range text.
bool VxRange::_patternsplit(int order, const VxString& pattern, VxStringList& names, long long limit,
                            bool* starved) {
    const auto starve = [starved] {
        if (starved != nullptr) *starved = true;
        return false;
    };
    if (isrange(pattern)) {
        VxRange range;
        const bool whole = range._add(pattern, limit);
        if (range._starved) return starve();
        range._order(order);
        for (int i = 0; i < range._count; ++i)
            if (!names.pushOwned(new VxString(range._frames[i]))) return starve();
        return whole;
    }
    VxStringList items;
    VxExpression::splitcomma(pattern, items);
    long long produced = 0;
    long long bytes = 0;  // text of the names expanded from ranges so far
    for (int i = 0; i < items.length(); ++i) {
        const VxString& item = *items.get(i);
        VxStringList tokens;
        VxExpression::rangetokenize(item, tokens);
        int open = -1;
        for (int t = 0; t < tokens.length(); ++t) {
            const VxString* token = tokens.get(t);
            if (token->length() == 1 && token->value()[0] == '[') {
                open = t;
                break;
            }
        }
        if (open < 0 || open + 1 >= tokens.length()) {
            if (produced + 1 > limit) return false;
            if (!names.pushOwned(new VxString(item))) return starve();
            ++produced;
            continue;
        }
        // The range of this item may make only the names still allowed.
        VxRange range;
        if (!range._add(*tokens.get(open + 1), limit - produced)) return range._starved ? starve() : false;
        // The "[" and the token after the range (normally "]") are left out.
        VxString prefix;
        VxString suffix;
        for (int t = 0; t < open; ++t)
            prefix += *tokens.get(t);
        for (int t = open + 3; t < tokens.length(); ++t)
            suffix += *tokens.get(t);
        // Every name repeats the prefix, the suffix and a number of at least the padding
        // width, so a long prefix or a wide padding multiplies with the count: an item
        // whose names would pass the byte budget is not well formed either.
        const long long perName = static_cast<long long>(prefix.length()) + suffix.length() +
                                  std::max<long long>(range._padding, 11);
        if (perName * range._count > vxlimit::RangeNameBytes - bytes) return false;
        bytes += perName * range._count;
        produced += range._count;
        range._order(order);
        for (int f = 0; f < range._count; ++f) {
            VxString* name = new VxString(prefix);
            name->integervalue(range._frames[f], range._padding);
            *name += suffix;
            if (!names.pushOwned(name)) return starve();
        }
    }
    return true;
}
