#ifndef VX_JOB_VXLOGMAPREADER_H
#define VX_JOB_VXLOGMAPREADER_H

#include <cstddef>
#include <string>
#include <unordered_map>

#include "core/VxString.h"

// The first line of a work name in a job's work map.
struct VxLogMapEntry {
    bool found = false;
    int subid = -1;  // -1 while not found
};
// The names asked for, each with what the map records for it.
typedef std::unordered_map<std::string, VxLogMapEntry> VxLogMapIndex;

// Finds the first line of each name asked for in a work map fed to it piece by piece,
// all of them in one pass.
//
// A line ends at a line feed or the end of the map, carriage returns are dropped wherever
// they stand, fields are TAB-separated (an empty last field does not count). A line of at
// least four fields whose fourth equals a name exactly records that name's instance in its
// second field (read as VxString::integervalue reads it).
//
// A line is never held whole: only its second field's value and its fourth field, the
// latter no further than the longest name asked for, so a map of any shape is read in
// memory of the size of the names.
class VxLogMapReader {
public:
    explicit VxLogMapReader(VxLogMapIndex& wanted);
    VxLogMapReader(const VxLogMapReader&) = delete;
    VxLogMapReader& operator=(const VxLogMapReader&) = delete;

    // Takes the next bytes of the map; false once every name has been found, when reading
    // further changes nothing.
    bool feed(const char* p, size_t n);
    // Ends the map: a last line without a line feed is taken.
    void finish();

    // The work map at path below root, opened as every file of the tree is
    // (VxFile::openBelow: regular files only, never through a link) and read as a stream
    // no further than the size it had when opened. A map longer than vxlimit::LogMapBytes
    // is no map any writer made and is read as a missing one: nothing is found.
    static void read(const VxString& root, const VxString& path, VxLogMapIndex& wanted);

private:
    void _field(const char* p, size_t n);  // bytes of the current field, no TAB or line feed
    void _endLine();

    VxLogMapIndex& _wanted;
    size_t _left;     // names not found yet
    size_t _longest;  // the longest name asked for

    // The line being read.
    int _tabs = 0;
    // Its second field's value, accumulated as a negative number (which has room for
    // INT_MIN) while its digits come.
    enum Number { Leading, Digits, Done };
    Number _number = Leading;
    bool _negative = false;
    bool _clamped = false;
    long long _value = 0;
    // Its fourth field, up to one byte past the longest name (then it names none).
    std::string _fourth;
};

#endif
