#ifndef VX_FARM_VXDATATABLE_H
#define VX_FARM_VXDATATABLE_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxStringHash.h"

class VxFieldTable;
class VxStringList;

// A titled table of text cells addressed by a row label and a column label: the form of
// the supervisor's queue summaries, and a table a program may fill cell by cell.
//
// Each label is kept under itself in its own hash; a cell is kept under the row label,
// ":" and the column label. A row label holding ":" can therefore share a cell with
// another pair ("a:b" with "c" and "a" with "b:c" are one cell); tables built by the
// farm never use such labels, and the key is part of the wire form, so it stays.
class VxDataTable : public VxPack {
public:
    VxDataTable() {}
    // The sizes are hints the table has no use for.
    VxDataTable(int, int) {}
    VxDataTable(const VxDataTable& other) : VxPack() { copy(other); }
    VxDataTable& operator=(const VxDataTable& other) { return copy(other); }
    // Labels and cells become deep copies of other's, and the title is copied.
    VxDataTable& copy(const VxDataTable& other);

    const VxString& title() const { return _title; }
    void title(const VxString& title) { _title = title; }

    // The cell's text, or an empty text when there is no such cell; nothing is added.
    // The reference is valid until the table next changes.
    const VxString& data(const VxString& row, const VxString& col) const;
    // Sets the cell's text; a new cell also adds its labels where they are missing.
    void data(const VxString& row, const VxString& col, const VxString& value);
    // Adds n to the cell's number (0 for an absent or non-numeric cell) and stores the
    // sum as decimal text, held to the range of a 32-bit integer.
    void add(const VxString& row, const VxString& col, int n);

    // Append copies of the labels to list, in the table's storage order (not the order
    // they were added in); what list held stays.
    void collabels(VxStringList& list) const;
    void rowlabels(VxStringList& list) const;

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxStringHash _collabels;
    VxStringHash _rowlabels;
    VxStringHash _data;
    VxString _title;
    VxString _empty;  // what data() answers for a missing cell
};

VX_CONTAINER(VxDataTableList, VxList, VxDataTable){};

#endif
