#ifndef VX_TESTS_SUPPORT_TESTCONTAINERS_H
#define VX_TESTS_SUPPORT_TESTCONTAINERS_H

#include "core/VxDataHash.h"
#include "core/VxFieldTable.h"
#include "core/VxHash.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"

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

protected:
    const VxFieldTable& fieldTable() const override {
        static const VxFieldTable table = {
            vxfield<&TestItem::id>(1, "id"),
            vxfield<&TestItem::name>(2, "name"),
        };
        return table;
    }
};

// A record of another class, for class-mismatch cases.
class TestOther : public VxPack {
public:
    static constexpr int Code = 2002;
    int value = 0;
    int type() override { return Code; }
    VxString typeXML() override { return VxString("test_other"); }

protected:
    const VxFieldTable& fieldTable() const override {
        static const VxFieldTable table = {vxfield<&TestOther::value>(1, "value")};
        return table;
    }
};

class TestItemList : public VxList<TestItem> {
public:
    static constexpr int Code = 2010;
    int type() override { return Code; }
    VxString typeXML() override { return VxString("test_item_list"); }
};

class TestItemHash : public VxHash<TestItem> {
public:
    static constexpr int Code = 2011;
    int type() override { return Code; }
    VxString typeXML() override { return VxString("test_item_hash"); }
};

// Stand-ins for the library's string and integer hashes, with their codes and names.
class TestStringHash : public VxHash<VxString> {
public:
    int type() override { return vxtype::VxStringHash; }
    VxString typeXML() override { return VxString(vxxml::VxStringHash); }
};

class TestIntHash : public VxDataHash<int> {
public:
    int type() override { return vxtype::VxIntHash; }
    VxString typeXML() override { return VxString(vxxml::VxIntHash); }
};

// A record holding a member of every kind and one container of each codec, for the
// container fuzz targets.
class TestContainerRecord : public VxPack {
public:
    static constexpr int Code = 2020;
    VxString text;
    int number = 0;
    long long big = 0;
    float ratio = 0;
    char letter = 0;
    unsigned char flag = 0;
    TestItem item;
    TestItemList items;
    VxStringList strings;
    TestStringHash stringHash;
    TestIntHash intHash;
    TestItemHash itemHash;

    int type() override { return Code; }
    VxString typeXML() override { return VxString("test_container_record"); }

protected:
    const VxFieldTable& fieldTable() const override {
        static const VxFieldTable table = {
            vxfield<&TestContainerRecord::text>(1, "text"),
            vxfield<&TestContainerRecord::number>(2, "number"),
            vxfield<&TestContainerRecord::big>(3, "big"),
            vxfield<&TestContainerRecord::ratio>(4, "ratio"),
            vxfield<&TestContainerRecord::letter>(5, "letter"),
            vxfield<&TestContainerRecord::flag>(6, "flag"),
            vxfield<&TestContainerRecord::item>(7, "item"),
            vxfield<&TestContainerRecord::items>(8, "items"),
            vxfield<&TestContainerRecord::strings>(9, "strings"),
            vxfield<&TestContainerRecord::stringHash>(10, "string_hash"),
            vxfield<&TestContainerRecord::intHash>(11, "int_hash"),
            vxfield<&TestContainerRecord::itemHash>(12, "item_hash"),
        };
        return table;
    }
};

#endif
