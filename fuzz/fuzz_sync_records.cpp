// Decodes arbitrary bytes as one of the records a supervisor answers with (supervisor
// lists, data tables, database rows, options, preferences, synchronisation bundles), in
// the binary or the XML form. What was read is packed, read back and packed again;
// records without hashes must give the same bytes each time, records with hashes as
// many. Tables and bundles are also copied into fresh ones: a table copy packs exactly
// as its source (a copy keeps the hashes' layout), a bundle copy to as many bytes. Tables'
// labels and cells are read as a caller would.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/VxStringList.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzRecords.h"
#include "fuzz/FuzzSyncRecords.h"

namespace {

using fuzzcheck::check;

std::string packed(VxPack& r) { return fuzzrecords::written(r, false); }

std::unique_ptr<VxPack> copied(fuzzsync::Kind kind, VxPack& r) {
    std::unique_ptr<VxPack> c = fuzzsync::make(kind);
    if (kind == fuzzsync::DataTableList) {
        static_cast<VxDataTableList&>(*c).copy(static_cast<VxDataTableList&>(r));
    } else if (kind == fuzzsync::Sync) {
        static_cast<VxSync&>(*c).copy(static_cast<VxSync&>(r));
    }
    return c;
}

// Reads a few labels and cells of each table; every labelled cell a table has reads back
// through the labels, and reading adds nothing.
void useTables(VxDataTableList& tables) {
    for (int t = 0; t < tables.length() && t < 4; ++t) {
        const VxDataTable& table = *tables.get(t);
        VxStringList rows, cols;
        table.rowlabels(rows);
        table.collabels(cols);
        for (int r = 0; r < rows.length() && r < 4; ++r)
            for (int c = 0; c < cols.length() && c < 4; ++c)
                (void)table.data(*rows.get(r), *cols.get(c));
        VxStringList after;
        table.rowlabels(after);
        check(after.length() == rows.length());
    }
}

// Packed bytes read into a fresh record, which must take them, and packed again.
std::string repacked(fuzzsync::Kind kind, std::string bytes) {
    std::unique_ptr<VxPack> r = fuzzsync::make(kind);
    check(fuzzrecords::read(*r, bytes, false) == 0);
    return packed(*r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzzsync;
    if (size < 1 || size > (1u << 20)) return 0;
    const Kind kind = kindOf(data[0]);
    const bool xml = xmlOf(data[0]);
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::unique_ptr<VxPack> r = make(kind);
    fuzzrecords::read(*r, bytes, xml);
    const std::string first = packed(*r);
    if (kind == DataTableList) {
        check(packed(*copied(kind, *r)) == first);
        useTables(static_cast<VxDataTableList&>(*r));
    } else if (kind == Sync) {
        // A configuration section read without its key order takes its keys' order when
        // copied; once that is settled, a copy writes as many bytes as its source.
        VxConfigList& configs = static_cast<VxSync&>(*r).hostconfigs();
        for (int i = 0; i < configs.length(); ++i) {
            VxConfig settled;
            settled.copy(*configs.get(i));
            configs.get(i)->copy(settled);
        }
        check(packed(*copied(kind, *r)).size() == packed(*r).size());
    }

    const std::string second = repacked(kind, first);
    const std::string last = repacked(kind, second);

    if (hashed(kind)) {
        check(second.size() == first.size() && last.size() == first.size());
    } else {
        check(last == second);
        // An empty database value read from XML stays empty, while the binary reader
        // leaves the field's "0" in place of an empty text: one round settles it.
        if (!(xml && kind == DbRows)) check(second == first);
    }
    fuzzrecords::written(*r, !xml);
    return 0;
}
