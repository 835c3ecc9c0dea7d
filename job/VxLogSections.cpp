/*
 * Copies the lines of wanted work items from a log stream into the callers' strings. feed puts
 * lines together from the pieces, _line lets a marker move _inside to another item, and _append
 * and _endLine then serve each unfinished want of that item. _open counts the unfinished wants and
 * ends the work early at zero. Call want before feeding, since lines already passed are not
 * replayed.
 */
#include "job/VxLogSections.h"

#include <climits>
#include <cstring>

#include "core/VxFile.h"
#include "core/VxLimits.h"
#include "core/VxStringList.h"

namespace {

constexpr char kMarker[] = "got work:";
constexpr size_t kMarkerLength = sizeof kMarker - 1;
// The most bytes a string holds: its int32 size also counts the closing NUL.
constexpr long long kLongestString = INT_MAX - 1;

bool holdsMarker(const char* p, size_t n) { return memmem(p, n, kMarker, kMarkerLength) != nullptr; }

}  // namespace

VxLogSections::VxLogSections() : _marker(VxString("got work:\\s*\\d+:(.+)\\s+-")) {}

void VxLogSections::want(const VxString& workname, int count, VxString& out) {
    _wants.push_back({&out, count, 0, false});
    // Indexes stay valid when _wants reallocates, which pointers would not; a name asked for twice
    // gets two, each with its own count and output.
    _byName[std::string(workname.value(), static_cast<size_t>(workname.length()))].push_back(
        static_cast<int>(_wants.size() - 1));
    ++_open;
}

void VxLogSections::_append(const char* p, size_t n) {
    if (_inside == nullptr) return;
    for (int i : *_inside) {
        Want& w = _wants[static_cast<size_t>(i)];
        if (w.done) continue;
        // Text already in out counts against the room, because sections are appended to it.
        const long long room = kLongestString - w.out->length();
        if (static_cast<long long>(n) > room) {
            // The text holds no more: the section ends here, cut at what fits.
            w.out->append(p, static_cast<int>(room));
            w.done = true;
            --_open;
            continue;
        }
        w.out->append(p, static_cast<int>(n));
    }
}

void VxLogSections::_endLine() {
    if (_inside == nullptr) return;
    for (int i : *_inside) {
        Want& w = _wants[static_cast<size_t>(i)];
        if (w.done) continue;
        ++w.taken;
        // The marker line counts too: a count of 3 gives the marker and two more lines. With a
        // count of 0 or less only a full string completes the want, so the log is read to its end.
        if (w.count > 0 && w.taken >= w.count) {
            w.done = true;
            --_open;
        }
    }
}

void VxLogSections::_line(const char* p, size_t n) {
    // A line that arrived whole in one piece was not measured by feed, so the bound is tested here
    // as well.
    if (static_cast<long long>(n) <= vxlimit::LogMarkerLineBytes && holdsMarker(p, n)) {
        VxStringList groups;
        if (_marker.match(VxString(p, static_cast<int>(n)), groups)) {
            const VxString* name = groups.get(0);
            // Cleared before the lookup, so a marker naming an item nobody asked for still closes
            // the current section.
            _inside = nullptr;
            if (name != nullptr && name->length() > 0) {
                auto it = _byName.find(std::string(name->value(), static_cast<size_t>(name->length())));
                if (it != _byName.end()) _inside = &it->second;
            }
        }
    }
    // Appending after the switch puts the marker into its own section, and counting after
    // appending delivers the last wanted line before its want is done.
    _append(p, n);
    _endLine();
}

void VxLogSections::feed(const char* p, size_t n) {
    const char* end = p + n;
    while (p < end && _open > 0) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = lf ? lf + 1 : end;
        const size_t piece = static_cast<size_t>(stop - p);
        if (_overlong) {
            // Past the bound: no marker; the bytes go straight to the open sections.
            _append(p, piece);
            if (lf) {
                _endLine();
                _overlong = false;
            }
        } else if (lf && _partial.empty()) {
            // A line complete within the piece is used in place, without a copy through _partial.
            _line(p, piece);
        } else if (static_cast<long long>(_partial.size() + piece) <= vxlimit::LogMarkerLineBytes) {
            _partial.append(p, piece);
            if (lf) {
                _line(_partial.data(), _partial.size());
                _partial.clear();
            }
        } else {
            _overlong = true;
            // The held start of the line must go out before the current piece to keep the bytes in
            // order; _overlong then sends the rest of the line the same way.
            _append(_partial.data(), _partial.size());
            _partial.clear();
            _partial.shrink_to_fit();
            _append(p, piece);
            if (lf) {
                _endLine();
                _overlong = false;
            }
        }
        p = stop;
    }
}

void VxLogSections::finish() {
    // The bytes of an overlong line are already delivered and only its count is due, while a held
    // line still needs the marker test.
    if (_overlong) {
        _endLine();
        _overlong = false;
    } else if (!_partial.empty() && _open > 0) {
        _line(_partial.data(), _partial.size());
    }
    _partial.clear();
}

long long VxLogSections::read(const VxString& root, const VxString& path) {
    const long long size = VxFile::streamBelow(root, path, [this](const char* p, size_t n) {
        if (complete()) return false;
        feed(p, n);
        return !complete();
    });
    if (size >= 0) finish();
    return size;
}
