#ifndef VX_FARM_VXDBFIELD_H
#define VX_FARM_VXDBFIELD_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;

// One column of a row the supervisor answers from its database (a preferences lookup):
// the column name, its type as a MySQL field type code (3 a 32-bit integer, 253 a
// variable-length string, ...) and the value as text. The values come from the
// constructor, copy() or a decoder; there are no setters.
//
// The binary form leaves a member as it was when it carries an empty text, so a value
// sent empty reads back "0" there, while the XML form reads it back empty.
class VxDbField : public VxPack {
public:
    VxDbField() : _datatype(0), _data("0") {}
    VxDbField(const VxString& name, int datatype, const VxString& data)
        : _name(name), _datatype(datatype), _data(data) {}
    VxDbField(const VxDbField& other) : VxPack() { copy(other); }
    VxDbField& operator=(const VxDbField& other) { return copy(other); }
    VxDbField& copy(const VxDbField& other);

    VxString name() const { return _name; }
    int datatype() const { return _datatype; }
    VxString data() const { return _data; }
    // The value read as a decimal number (leading blanks and a sign allowed, clamped to
    // the 32-bit range); 0 for a text without digits.
    int integer() const { return _data.integervalue(); }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _name;
    int _datatype;
    VxString _data;
};

// A database row: its fields in column order.
VX_CONTAINER(VxDbRow, VxList, VxDbField){};
// The rows of one answer.
VX_CONTAINER(VxDbRows, VxList, VxDbRow){};

#endif
