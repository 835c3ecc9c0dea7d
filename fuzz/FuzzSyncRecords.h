#ifndef VX_FUZZ_FUZZSYNCRECORDS_H
#define VX_FUZZ_FUZZSYNCRECORDS_H

// The supervisor-side answer records that the sync-records fuzz target decodes, picked
// by a selector byte; shared with the seed generator, which writes seeds per kind.
#include <memory>

#include "core/VxPack.h"
#include "farm/VxDataTable.h"
#include "farm/VxDbField.h"
#include "farm/VxOption.h"
#include "farm/VxPreference.h"
#include "farm/VxSupe.h"
#include "farm/VxSync.h"

namespace fuzzsync {

enum Kind { SupeList, DataTableList, DbRows, OptionList, Preference, Sync, KindCount };

// A selector byte: modulo KindCount the kind, the next step the XML form.
inline Kind kindOf(unsigned char selector) { return static_cast<Kind>(selector % KindCount); }
inline bool xmlOf(unsigned char selector) { return (selector / KindCount) & 1; }
inline unsigned char selector(Kind kind, bool xml) {
    return static_cast<unsigned char>(kind + (xml ? KindCount : 0));
}

inline const char* name(Kind kind) {
    static const char* const names[KindCount] = {"supes",   "tables",     "dbrows",
                                                 "options", "preference", "sync"};
    return names[kind];
}

inline std::unique_ptr<VxPack> make(Kind kind) {
    switch (kind) {
    case SupeList: return std::make_unique<VxSupeList>();
    case DataTableList: return std::make_unique<VxDataTableList>();
    case DbRows: return std::make_unique<VxDbRows>();
    case OptionList: return std::make_unique<VxOptionList>();
    case Preference: return std::make_unique<VxPreference>();
    default: return std::make_unique<VxSync>();
    }
}

// Records holding hashes write their entries in slot order, which a decode may change.
inline bool hashed(Kind kind) { return kind == DataTableList || kind == Sync; }

}  // namespace fuzzsync

#endif
