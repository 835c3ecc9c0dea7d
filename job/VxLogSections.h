#ifndef VX_JOB_VXLOGSECTIONS_H
#define VX_JOB_VXLOGSECTIONS_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/VxString.h"
#include "expr/VxRegEx.h"

// Cuts the sections of work items out of an instance log in one pass, for any number of
// work items at once.
//
// A marker line "got work: <n>:<name> - ..." (matched by "got work:\s*\d+:(.+)\s+-"
// anywhere in the line) opens the section of the item it names and closes any other; the
// marker belongs to its section, lines before the first marker to none, and a later
// marker of the same item opens it again. The name is the greedy capture: on
// "got work: 7:frame_1 - started - ok" it is "frame_1 - started".
//
// Only lines holding "got work:" are matched (no other line can match), so a large log
// costs one byte search per line. A line longer than vxlimit::LogMarkerLineBytes is
// never taken for a marker; it is still part of the open section.
class VxLogSections {
public:
    VxLogSections();
    VxLogSections(const VxLogSections&) = delete;
    VxLogSections& operator=(const VxLogSections&) = delete;

    // Appends the lines of workname's sections to out, whole lines with their line feeds,
    // up to count lines when count is positive. out must outlive the scan; it grows no
    // further than a string can hold.
    void want(const VxString& workname, int count, VxString& out);

    // Feeds the next bytes of the log.
    void feed(const char* p, size_t n);
    // Ends the log: a last line without a line feed is taken.
    void finish();
    // True when every section asked for has all its lines: reading further adds nothing.
    bool complete() const { return _open == 0; }

    // Feeds the log at path below root (opened as VxFile::openBelow opens it: regular
    // files only, never through a link; read no further than the size it had when
    // opened) and finishes. That size, or -1 with nothing fed when it cannot be opened so.
    long long read(const VxString& root, const VxString& path);

private:
    struct Want {
        VxString* out;
        int count;
        int taken;
        bool done;
    };

    void _line(const char* p, size_t n);    // a whole line, its line feed included
    void _append(const char* p, size_t n);  // to every open section inside
    void _endLine();                        // counts the line ended for those sections

    VxRegEx _marker;
    std::vector<Want> _wants;
    std::unordered_map<std::string, std::vector<int>> _byName;
    const std::vector<int>* _inside = nullptr;  // the sections the current line belongs to
    int _open = 0;                              // sections not yet complete
    std::string _partial;                       // a line begun and not yet ended
    bool _overlong = false;                     // the current line passed the marker bound
};

#endif
