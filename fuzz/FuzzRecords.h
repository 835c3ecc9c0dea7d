#ifndef VX_FUZZ_FUZZRECORDS_H
#define VX_FUZZ_FUZZRECORDS_H

// The concrete records of the library that the record fuzz targets decode, picked by a
// selector byte, and the helpers those targets share: writing a record in either form
// and reading such bytes back.
#include <cstdlib>
#include <memory>
#include <string>

#include "core/VxFile.h"
#include "core/VxMacro.h"
#include "core/VxOldError.h"
#include "core/VxPack.h"
#include "core/VxPathMap.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "core/VxTime.h"

namespace fuzzrecords {

enum Kind { PathMap, Macro, File, FileList, OldError, Time, StringList, StringHash, KindCount };

// A selector byte: the low three bits pick the kind, the next bit the XML form.
inline Kind kindOf(unsigned char selector) { return static_cast<Kind>(selector % KindCount); }
inline bool xmlOf(unsigned char selector) { return (selector / KindCount) & 1; }
inline unsigned char selector(Kind kind, bool xml) {
    return static_cast<unsigned char>(kind + (xml ? KindCount : 0));
}

inline const char* name(Kind kind) {
    static const char* const names[KindCount] = {"pathmap",  "macro", "file",       "filelist",
                                                 "olderror", "time",  "stringlist", "stringhash"};
    return names[kind];
}

inline std::unique_ptr<VxPack> make(Kind kind) {
    switch (kind) {
    case PathMap: return std::make_unique<VxPathMap>();
    case Macro: return std::make_unique<VxMacro>();
    case File: return std::make_unique<VxFile>();
    case FileList: return std::make_unique<VxFileList>();
    case OldError: return std::make_unique<VxOldError>();
    case Time: return std::make_unique<VxTime>();
    case StringList: return std::make_unique<VxStringList>();
    default: return std::make_unique<VxStringHash>();
    }
}

// Records holding a hash write its entries in slot order, and growth sizes are drawn
// at random: two records with the same entries may write them in another order.
inline bool hashed(Kind kind) { return kind == PathMap || kind == Macro || kind == StringHash; }

// The XML form as a document the reader takes: the packed text has two top-level
// elements, so it is wrapped in one more, as archive files are.
inline std::string document(const char* text, int size) {
    return "<pack>\n" + std::string(text, static_cast<size_t>(size)) + "\n</pack>";
}

// The record's bytes in the chosen form, as unpack() or unpackXML() takes them.
inline std::string written(VxPack& r, bool xml) {
    if (!xml) {
        r.pack();
        return std::string(r.packContents(), static_cast<size_t>(r.packSize()));
    }
    r.packXML();
    return document(r.packContents(), r.packSize());
}

// Decodes bytes in the chosen form; the decoder's result.
inline int read(VxPack& r, std::string& bytes, bool xml) {
    char* p = bytes.empty() ? nullptr : &bytes[0];
    const int n = static_cast<int>(bytes.size());
    return xml ? r.unpackXML(p, n) : r.unpack(p, n);
}

// Two records of one kind write the same: the same bytes, or for a hash as many.
inline void checkSame(Kind kind, const std::string& a, const std::string& b) {
    if (hashed(kind) ? a.size() != b.size() : a != b) std::abort();
}

}  // namespace fuzzrecords

#endif
