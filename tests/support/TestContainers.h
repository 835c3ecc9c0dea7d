#ifndef VX_TESTS_SUPPORT_TESTCONTAINERS_H
#define VX_TESTS_SUPPORT_TESTCONTAINERS_H

#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

// Test-only element records and concrete containers over the list and hash codecs,
// shared by the container tests and the container fuzz targets.

// A small record: an int under field 1 / "id", a string under field 2 / "name".
class TestItem : public VxPack {
public:
    static constexpr int Code = 2001;
    int id = 0;
    VxString name;

    TestItem() = default;
    TestItem(int i, const char* n) : id(i), name(n) {}
    void copy(const TestItem& o) {
        id = o.id;
        name = o.name;
    }

    int type() override { return Code; }
    VxString typeXML() override { return VxString("test_item"); }
    void encode() override {
        store(1, id);
        store(2, name);
    }
    void decode() override {
        switch (_field_id) {
        case 1: restore(1, id); break;
        case 2: restore(2, name); break;
        }
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

// A record of another class, for class-mismatch cases.
class TestOther : public VxPack {
public:
    static constexpr int Code = 2002;
    int value = 0;
    int type() override { return Code; }
    void encode() override { store(1, value); }
    void decode() override {
        if (_field_id == 1) restore(1, value);
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

class TestItemList : public VxList<TestItem> {
public:
    static constexpr int Code = 2010;
    int type() override { return Code; }
    VxString typeXML() override { return VxString("test_item_list"); }
};

#endif
