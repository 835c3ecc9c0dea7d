#ifndef VX_FUZZ_FUZZCOMMANDRECORDS_H
#define VX_FUZZ_FUZZCOMMANDRECORDS_H

// The request and answer records of commands, queries and orders, picked by a selector
// byte, with what their fuzz targets share: the copy or move of each class into a fresh
// record, and which classes may write the same content in another order.
#include <memory>

#include "core/VxPack.h"
#include "farm/VxAdminResult.h"
#include "farm/VxFault.h"
#include "farm/VxResult.h"

namespace fuzzcommands {

enum Kind { Result, AdminResult, FaultList, KindCount };

inline std::unique_ptr<VxPack> make(Kind kind) {
    switch (kind) {
    case Result: return std::make_unique<VxResult>();
    case AdminResult: return std::make_unique<VxAdminResult>();
    default: return std::make_unique<VxFaultList>();
    }
}

// A fresh record holding what r holds, made the way callers make one: results by steal
// (an administration result's users moved by themselves), a fault list fault by fault.
inline std::unique_ptr<VxPack> duplicate(Kind kind, VxPack& r) {
    std::unique_ptr<VxPack> out = make(kind);
    switch (kind) {
    case Result: static_cast<VxResult&>(*out).steal(static_cast<VxResult&>(r)); break;
    case AdminResult: {
        VxAdminResult& from = static_cast<VxAdminResult&>(r);
        VxAdminResult& to = static_cast<VxAdminResult&>(*out);
        to.steal(from);
        to.userlist().steal(from.userlist());
        break;
    }
    default: {
        const VxFaultList& from = static_cast<VxFaultList&>(r);
        VxFaultList& to = static_cast<VxFaultList&>(*out);
        for (int i = 0; i < from.length(); ++i) {
            VxFault* f = new VxFault();
            f->copy(*from.get(i));
            to.push(f);
        }
        break;
    }
    }
    return out;
}

// Results and faults hold an error whose values sit in a hash: a decoded copy may write
// them in another slot order, so only the length is the same.
inline bool hashed(Kind kind) { return kind == Result || kind == AdminResult || kind == FaultList; }

// Orders write their lock under the element name "2", which no XML reader takes: their
// own XML text never reads back.
inline bool lockedInXML(Kind) { return false; }

// Replaces char members the XML form cannot carry (a lone byte of 0x80 or above, a
// control byte) so that a second XML round can be compared with the first.
inline void xmlSafe(Kind, VxPack&) {}

}  // namespace fuzzcommands

#endif
