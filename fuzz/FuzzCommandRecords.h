#ifndef VX_FUZZ_FUZZCOMMANDRECORDS_H
#define VX_FUZZ_FUZZCOMMANDRECORDS_H

// The request and answer records of commands, queries and orders, picked by a selector
// byte, with what their fuzz targets share: the copy or move of each class into a fresh
// record, and which classes may write the same content in another order.
#include <memory>

#include "core/VxPack.h"
#include "farm/VxAdminOrder.h"
#include "farm/VxAdminResult.h"
#include "farm/VxBumpCommand.h"
#include "farm/VxFault.h"
#include "farm/VxModifyCommand.h"
#include "farm/VxOperation.h"
#include "farm/VxOrder.h"
#include "farm/VxQuery.h"
#include "farm/VxResult.h"

namespace fuzzcommands {

enum Kind { Query, Bump, Modify, Operation, Order, AdminOrder, Result, AdminResult, FaultList, KindCount };

inline std::unique_ptr<VxPack> make(Kind kind) {
    switch (kind) {
    case Query: return std::make_unique<VxQuery>();
    case Bump: return std::make_unique<VxBumpCommand>();
    case Modify: return std::make_unique<VxModifyCommand>();
    case Operation: return std::make_unique<VxOperation>();
    case Order: return std::make_unique<VxOrder>();
    case AdminOrder: return std::make_unique<VxAdminOrder>();
    case Result: return std::make_unique<VxResult>();
    case AdminResult: return std::make_unique<VxAdminResult>();
    default: return std::make_unique<VxFaultList>();
    }
}

// The administration order has no copy of its own: its order part is copied and the
// rest moved member by member. The configurations move section by section (a copied
// section would rebuild an option list that its bytes left empty).
inline void moveAdminOrder(VxAdminOrder& to, VxAdminOrder& from) {
    to.VxOrder::copy(from);
    to.value(from.value());
    to.username(from.username());
    to.userdomain(from.userdomain());
    to.userlist().steal(from.userlist());
    to.method(from.method());
    to.group(from.group());
    VxBaseList<VxString> keys;
    VxBaseList<VxConfig> sections;
    from.config().keys(keys);
    from.config().values(sections);
    for (int i = 0; i < keys.length(); ++i)
        if (!to.config().set(sections.get(i), *keys.get(i))) delete sections.get(i);
    keys.release();
    sections.release();
    from.config().release();
    to.password(from.password());
    to.workers().steal(from.workers());
}

// A fresh record holding what r holds, made the way callers make one: copies for the
// requests (a bump by the command's copy, its own two members set after; an
// administration order moved), results by steal (an administration result's users moved by themselves), a
// fault list fault by fault.
inline std::unique_ptr<VxPack> duplicate(Kind kind, VxPack& r) {
    std::unique_ptr<VxPack> out = make(kind);
    switch (kind) {
    case Query: static_cast<VxQuery&>(*out).copy(static_cast<VxQuery&>(r)); break;
    case Bump: {
        const VxBumpCommand& from = static_cast<VxBumpCommand&>(r);
        VxBumpCommand& to = static_cast<VxBumpCommand&>(*out);
        to.VxCommand::copy(from);
        to.diff(from.diff());
        to.direction(from.direction());
        break;
    }
    case Modify: static_cast<VxModifyCommand&>(*out).copy(static_cast<VxModifyCommand&>(r)); break;
    case Operation: static_cast<VxOperation&>(*out).copy(static_cast<VxOperation&>(r)); break;
    case Order: static_cast<VxOrder&>(*out).copy(static_cast<VxOrder&>(r)); break;
    case AdminOrder: moveAdminOrder(static_cast<VxAdminOrder&>(*out), static_cast<VxAdminOrder&>(r)); break;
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

// Records holding a hash may write the same content in another slot order after a
// decode, so only the length stays: results and faults (an error's values), the modify
// command (its job's path map), the administration order (its configurations).
inline bool hashed(Kind kind) {
    return kind == Modify || kind == AdminOrder || kind == Result || kind == AdminResult || kind == FaultList;
}

// Orders write their lock under the element name "2", which no XML reader takes: their
// own XML text never reads back.
inline bool lockedInXML(Kind kind) { return kind == Order || kind == AdminOrder; }

// A char the XML form cannot carry (a lone byte of 0x80 or above, a control byte).
inline void xmlSafe(char& c) {
    if (static_cast<unsigned char>(c) >= 0x80 || (c > 0 && c < 0x20)) c = 'x';
}

inline void xmlSafe(VxFieldList& fields) {
    for (int i = 0; i < fields.length(); ++i) {
        char sign = fields.get(i)->sign();
        xmlSafe(sign);
        fields.get(i)->sign(sign);
    }
}

inline void xmlSafe(VxFilterList& filters) {
    for (int i = 0; i < filters.length(); ++i) {
        VxFilter& f = *filters.get(i);
        char sign = f.sign();
        xmlSafe(sign);
        f.sign(sign);
        xmlSafe(f.fields());
    }
}

// Replaces the char members (the signs of fields and filters) that the XML form cannot
// carry, so that a second XML round can be compared with the first.
inline void xmlSafe(Kind kind, VxPack& r) {
    switch (kind) {
    case Query:
        xmlSafe(static_cast<VxQuery&>(r).fields());
        xmlSafe(static_cast<VxQuery&>(r).filters());
        break;
    case Bump:
    case Modify:
        xmlSafe(static_cast<VxCommand&>(r).filters());
        if (kind == Modify) xmlSafe(static_cast<VxModifyCommand&>(r).fields());
        break;
    case Operation: xmlSafe(static_cast<VxOperation&>(r).filters()); break;
    case Order:
    case AdminOrder: xmlSafe(static_cast<VxOrder&>(r).filters()); break;
    default: break;
    }
}

}  // namespace fuzzcommands

#endif
