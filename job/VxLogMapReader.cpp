/*
 * Streams a work map once and fills the caller's index with instance numbers. feed cuts the bytes
 * at line feeds and TABs, _field gathers what matters of the second and fourth fields, and
 * _endLine judges the line, records a match and resets the line state. That state lives in
 * members, so a piece may end anywhere, even inside a number.
 */
#include "job/VxLogMapReader.h"

#include <climits>
#include <cstring>

#include "core/VxFile.h"
#include "core/VxLimits.h"

VxLogMapReader::VxLogMapReader(VxLogMapIndex& wanted) : _wanted(wanted), _left(0), _longest(0) {
    for (const auto& name : wanted) {
        // An entry already found keeps its subid and is not counted; with none left, read returns
        // before opening the map.
        if (name.second.found) continue;
        ++_left;
        if (name.first.size() > _longest) _longest = name.first.size();
    }
}

bool VxLogMapReader::feed(const char* p, size_t n) {
    const char* end = p + n;
    while (p < end && _left > 0) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = lf != nullptr ? lf : end;
        // Past the fourth TAB nothing more of the line is read.
        while (p < stop && _tabs < 4) {
            const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<size_t>(stop - p)));
            const char* fieldEnd = tab != nullptr ? tab : stop;
            // A field split between pieces arrives in several calls, as _tabs moves on only at a
            // TAB: "12" then "3" still reads as 123.
            _field(p, static_cast<size_t>(fieldEnd - p));
            if (tab == nullptr) {
                p = stop;
            } else {
                ++_tabs;
                p = tab + 1;
            }
        }
        p = stop;
        if (lf != nullptr) {
            _endLine();
            p = lf + 1;
        }
    }
    return _left > 0;
}

void VxLogMapReader::finish() { _endLine(); }

void VxLogMapReader::_field(const char* p, size_t n) {
    if (_tabs == 3) {
        // Storing one byte more than _longest makes a longer field fail the size test: with
        // "frame_1" as longest name, "frame_123" is held as "frame_12" and matches nothing.
        for (size_t i = 0; i < n && _fourth.size() <= _longest; ++i)
            if (p[i] != '\r') _fourth += p[i];
        return;
    }
    if (_tabs != 1) return;
    // The second field, read as VxString::integervalue reads a text: blanks, a sign, then
    // decimal digits up to the first other byte, clamped to the int range.
    for (size_t i = 0; i < n && _number != Done; ++i) {
        const char c = p[i];
        if (c == '\r') continue;
        if (_number == Leading) {
            if (c == ' ' || c == '\v' || c == '\f') continue;
            _number = Digits;
            if (c == '-' || c == '+') {
                _negative = c == '-';
                continue;
            }
        }
        if (c < '0' || c > '9') {
            _number = Done;
        } else {
            _value = _value * 10 - (c - '0');
            // Testing after each digit stops the sum just past INT_MIN, long before a long long
            // could overflow.
            if (_value < -static_cast<long long>(INT_MAX) - 1) {
                _clamped = true;
                _number = Done;
            }
        }
    }
}

void VxLogMapReader::_endLine() {
    // Four fields at least, the fourth not an empty last one, and no longer than a name.
    const bool named = _tabs >= 4 || (_tabs == 3 && !_fourth.empty());
    if (named && _left > 0 && _fourth.size() <= _longest) {
        auto it = _wanted.find(_fourth);
        if (it != _wanted.end() && !it->second.found) {
            int value;
            // Without a sign, 2147483648 passed the digit test but does not fit an int, so it
            // becomes INT_MAX; a field without digits gives 0.
            if (_clamped)
                value = _negative ? INT_MIN : INT_MAX;
            else if (_negative)
                value = static_cast<int>(_value);
            else
                value = _value < -static_cast<long long>(INT_MAX) ? INT_MAX : static_cast<int>(-_value);
            it->second.found = true;
            it->second.subid = value;
            --_left;
        }
    }
    _tabs = 0;
    _number = Leading;
    _negative = false;
    _clamped = false;
    _value = 0;
    _fourth.clear();
}

void VxLogMapReader::read(const VxString& root, const VxString& path, VxLogMapIndex& wanted) {
    VxLogMapReader reader(wanted);
    if (reader._left == 0) return;
    const long long size = VxFile::streamBelow(
        root, path, [&reader](const char* p, size_t n) { return reader.feed(p, n); }, vxlimit::LogMapBytes);
    // After a failed read, finish is skipped and a begun line records nothing.
    if (size >= 0) reader.finish();
}
