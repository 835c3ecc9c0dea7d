/*
 * Keeps a table of text cells in three hashes, one for cells and one for each kind of label.
 * Writing a new cell is what registers its labels, so the label hashes grow along with the cells.
 * Adding a number goes through the same lookup and store as plain text, and copying or listing
 * hands out separate strings.
 */
#include "farm/VxDataTable.h"

#include <climits>
#include <cstdint>

#include "core/VxFieldTable.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"

namespace {

// Row "a" and column "b" give "a:b"; reads and writes both build the key here, so they must keep
// to one form.
VxString cellKey(const VxString& row, const VxString& col) {
    VxString key(row);
    key += ':';
    key += col;
    return key;
}

// Stores a copy of text under key; the copy is dropped when the hash cannot take it.
void put(VxStringHash& hash, const VxString& key, const VxString& text) {
    VxString* copy = new VxString(text);
    if (!hash.set(copy, key)) delete copy;
}

void addLabel(VxStringHash& labels, const VxString& label) {
    // A label already present is left alone, so many cells in one row still yield a single row
    // label.
    if (labels.get(label) == nullptr) put(labels, label, label);
}

void appendLabels(const VxStringHash& labels, VxStringList& list) {
    // The list takes ownership of a fresh string, so it does not depend on the table's lifetime.
    labels.forEach([&list](const VxString* key, const VxString*) { list.pushOwned(new VxString(*key)); });
}

}  // namespace

VxDataTable& VxDataTable::copy(const VxDataTable& other) {
    if (this == &other) return *this;
    _collabels.copy(other._collabels);
    _rowlabels.copy(other._rowlabels);
    _data.copy(other._data);
    _title = other._title;
    return *this;
}

const VxString& VxDataTable::data(const VxString& row, const VxString& col) const {
    const VxString* cell = _data.get(cellKey(row, col));
    return cell != nullptr ? *cell : _empty;
}

void VxDataTable::data(const VxString& row, const VxString& col, const VxString& value) {
    const VxString key = cellKey(row, col);
    // An existing cell is overwritten in place; its labels were entered when it was first stored,
    // so they need no second look.
    if (VxString* cell = _data.get(key)) {
        *cell = value;
        return;
    }
    addLabel(_collabels, col);
    addLabel(_rowlabels, row);
    put(_data, key, value);
}

void VxDataTable::add(const VxString& row, const VxString& col, int n) {
    // Cells from the supervisor may already hold the largest 32-bit number.
    int64_t sum = static_cast<int64_t>(data(row, col).integervalue()) + n;
    // The sum is formed in 64 bits, so 2147483647 plus 5 is held at 2147483647 instead of
    // overflowing.
    if (sum > INT_MAX) sum = INT_MAX;
    if (sum < INT_MIN) sum = INT_MIN;
    data(row, col, VxString(static_cast<int>(sum)));
}

void VxDataTable::collabels(VxStringList& list) const { appendLabels(_collabels, list); }

void VxDataTable::rowlabels(VxStringList& list) const { appendLabels(_rowlabels, list); }

int VxDataTable::type() { return vxtype::VxDataTable; }

VxString VxDataTable::typeXML() { return VxString(vxxml::VxDataTable); }

const VxFieldTable& VxDataTable::fieldTable() const {
    // Built on the first call and never deleted, so the reference stays valid until the program
    // ends.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxDataTable::_collabels>(1, "col_labels"),
        vxfield<&VxDataTable::_rowlabels>(3, "row_labels"),
        vxfield<&VxDataTable::_data>(4, "data"),
        vxfield<&VxDataTable::_title>(7, "title"),
    };
    return table;
}
