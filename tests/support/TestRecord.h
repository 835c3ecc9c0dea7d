#ifndef VX_TESTS_SUPPORT_TESTRECORD_H
#define VX_TESTS_SUPPORT_TESTRECORD_H

#include "core/VxFieldTable.h"
#include "core/VxPack.h"
#include "core/VxString.h"

// Test records holding every value type of the binary record format, with records nested
// two levels deep: TestRecord holds a TestMiddle, which holds a TestLeaf. Shared by the
// record tests and the unpack fuzz target.

class TestLeaf : public VxPack {
public:
    static constexpr int Code = 1001;
    long long serial = 0;
    VxString label;

    int type() override { return Code; }

protected:
    const VxFieldTable& fieldTable() const override {
        static const VxFieldTable table = {
            vxfield<&TestLeaf::serial>(1, "serial"),
            vxfield<&TestLeaf::label>(2, "label"),
        };
        return table;
    }
};

class TestMiddle : public VxPack {
public:
    static constexpr int Code = 1002;
    int count = 0;
    VxString name;
    TestLeaf leaf;
    unsigned char flag = 0;

    int type() override { return Code; }

protected:
    const VxFieldTable& fieldTable() const override {
        static const VxFieldTable table = {
            vxfield<&TestMiddle::count>(1, "count"),
            vxfield<&TestMiddle::name>(2, "name"),
            vxfield<&TestMiddle::leaf>(3, "leaf"),
            vxfield<&TestMiddle::flag>(4, "flag"),
        };
        return table;
    }
};

class TestRecord : public VxPack {
public:
    static constexpr int Code = 1003;
    int number = 0;          // field 1
    char letter = 0;         // field 2
    VxString text;           // field 3
    TestMiddle middle;       // field 4
    float ratio = 0;         // field 5
    unsigned char flag = 0;  // field 6
    long long big = 0;       // field 7
    VxString note;           // field 8

    int type() override { return Code; }

protected:
    const VxFieldTable& fieldTable() const override {
        static const VxFieldTable table = {
            vxfield<&TestRecord::number>(1, "number"), vxfield<&TestRecord::letter>(2, "letter"),
            vxfield<&TestRecord::text>(3, "text"),     vxfield<&TestRecord::middle>(4, "middle"),
            vxfield<&TestRecord::ratio>(5, "ratio"),   vxfield<&TestRecord::flag>(6, "flag"),
            vxfield<&TestRecord::big>(7, "big"),       vxfield<&TestRecord::note>(8, "note"),
        };
        return table;
    }
};

// Every field of r set apart from its default, the text holding a NUL byte.
inline void fillEveryField(TestRecord& r) {
    r.number = -5;
    r.letter = 'x';
    r.text = VxString("text with\0nul", 13);
    r.middle.count = 3;
    r.middle.name = "middle";
    r.middle.leaf.serial = 99;
    r.middle.leaf.label = "leaf";
    r.middle.flag = 1;
    r.ratio = 1.25f;
    r.flag = 1;
    r.big = -(1LL << 50);
    r.note = "note";
}

// TestRecord with fields that share an id, as some records of the farm have: field 9
// carries an int and a string, field 10 a TestLeaf and a TestMiddle; the decoder tells
// them apart by value type and by nested class code.
class TestSharedRecord : public TestRecord {
public:
    static constexpr int Code = 1004;
    int lock = 0;
    VxString user;
    TestLeaf sharedLeaf;
    TestMiddle sharedMiddle;

    int type() override { return Code; }

protected:
    const VxFieldTable& fieldTable() const override {
        static const VxFieldTable table(TestRecord::fieldTable(),
                                        {
                                            vxfield<&TestSharedRecord::lock>(9, "lock"),
                                            vxfield<&TestSharedRecord::user>(9, "user"),
                                            vxfield<&TestSharedRecord::sharedLeaf>(10, "shared_leaf"),
                                            vxfield<&TestSharedRecord::sharedMiddle>(10, "shared_middle"),
                                        });
        return table;
    }
};

#endif
