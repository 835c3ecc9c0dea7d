#ifndef VX_CONFIG_VXPATHMAPTEXT_H
#define VX_CONFIG_VXPATHMAPTEXT_H

#include "core/VxPathMap.h"
#include "core/VxString.h"

// The text form of a path map: the pairs of the section "direct" of a configuration file
// (VxConfigFile), as the "client_path_map" and "worker_path_map" settings and a worker's
// reply write them:
//
//   [direct]
//   /mnt/proj=P:/proj
//   "/mnt/My Projects"="P:/My Projects"
//
// A from-path is one word of the file grammar unless it is double-quoted (inside the
// quotes a backslash escapes a double quote or a backslash); an unquoted to-path is the
// rest of its line with the blanks removed, and a "$" in a to-path starts a reference.
// The map lives in core with the records; its text goes through the configuration-file
// reader, so reading and writing it live here, beside that reader.
class VxPathMapText {
public:
    // Adds the pairs of the section "direct" of the file; without a "[direct]" header the
    // file adds nothing. A pair whose from-path is in the map already replaces its to-path
    // in place, so reading a second text lists no key twice.
    static void load(VxPathMap& map, const VxString& path);
    // A new map read by load().
    static VxPathMap load(const VxString& path);
    // Adds the pairs of a text in which lines before any header belong to "direct" too,
    // so a bare list of pairs is accepted.
    static void parse(VxPathMap& map, const VxString& text);
    static void revert(VxPathMap& map, const VxString& text) { parse(map, text); }
    // parse() of length bytes; nothing for a null or negative count.
    static void revert(VxPathMap& map, const char* bytes, int length);

    // "[direct]" and one "from=to" line per key that has a to-path, in key order. A path
    // that would not read back as itself is written in double quotes, a backslash before
    // each backslash and double quote inside; other paths keep their bytes. A pair that
    // no form carries (a path holding a control byte, a to-path holding "$" or being one
    // double quote) is written unquoted as it always was.
    static VxString convert(const VxPathMap& map);
};

#endif
