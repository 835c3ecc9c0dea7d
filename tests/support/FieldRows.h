#ifndef VX_TESTS_SUPPORT_FIELDROWS_H
#define VX_TESTS_SUPPORT_FIELDROWS_H

#include <climits>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/VxFieldTable.h"
#include "core/VxPack.h"
#include "tests/support/VxPackTestPeer.h"

// A record's field table as plain rows, for comparing with the table of its format in
// one assertion: id, XML element name, value type, class code of a nested record.
struct FieldRow {
    static constexpr int XmlOnly = INT_MIN;  // id of an entry in the XML form only

    int id;
    std::string xml;  // "" for an entry in the binary form only
    int kind;
    int code;  // the nested record's class code, 0 for other value types

    bool operator==(const FieldRow& o) const {
        return std::tie(id, xml, kind, code) == std::tie(o.id, o.xml, o.kind, o.code);
    }
};

inline std::ostream& operator<<(std::ostream& out, const FieldRow& r) {
    out << "{";
    if (r.id == FieldRow::XmlOnly) {
        out << "xml only";
    } else {
        out << r.id;
    }
    return out << ", \"" << r.xml << "\", " << r.kind << ", " << r.code << "}";
}

// The rows of record's table in table (binary) order.
inline std::vector<FieldRow> fieldRows(VxPack& record) {
    const VxFieldTable& t = VxPackTestPeer::fieldTable(record);
    std::vector<FieldRow> rows;
    for (int i = 0; i < t.size(); ++i) {
        const VxFieldEntry& f = t[i];
        rows.push_back({f.binary ? f.id : FieldRow::XmlOnly, f.xmlName ? f.xmlName : "", f.kind,
                        VxFieldTable::classCode(f, record)});
    }
    return rows;
}

// The XML element names of record in the order the XML form writes them.
inline std::vector<std::string> xmlOrder(VxPack& record) {
    const VxFieldTable& t = VxPackTestPeer::fieldTable(record);
    std::vector<std::string> names;
    for (int i = 0; i < t.xmlSize(); ++i)
        names.push_back(t.xml(i).xmlName);
    return names;
}

// What is wrong with record's table, "" when nothing: an (id, value type, class code)
// that repeats (the decoder could never tell the two apart), an id that repeats without
// being listed in shared (a slip, unless the format gives the id two members), or an XML
// order that does not name every XML entry once.
inline std::string fieldTableFaults(VxPack& record, std::set<int> shared = {}) {
    std::string faults;
    std::set<std::tuple<int, int, int>> seen;
    std::set<int> ids;
    for (const FieldRow& r : fieldRows(record)) {
        if (r.id == FieldRow::XmlOnly) continue;
        if (!seen.insert({r.id, r.kind, r.code}).second) {
            faults += "field " + std::to_string(r.id) + " of value type " + std::to_string(r.kind) +
                      " and class " + std::to_string(r.code) + " repeats; ";
        } else if (!ids.insert(r.id).second && shared.count(r.id) == 0) {
            faults += "field " + std::to_string(r.id) + " repeats undeclared; ";
        }
    }
    if (!VxPackTestPeer::fieldTable(record).valid())
        faults += "the XML order does not name every element once; ";
    return faults;
}

#endif
