#ifndef VX_TESTS_SUPPORT_TESTCONTAINERS_H
#define VX_TESTS_SUPPORT_TESTCONTAINERS_H

#include "core/VxDataHash.h"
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
    void encodeXML() override {
        storeXML("id", id);
        storeXML("name", name);
    }
    void decodeXML() override {
        restoreXML("id", id);
        restoreXML("name", name);
    }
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
    VxString typeXML() override { return VxString("test_other"); }
    void encodeXML() override { storeXML("value", value); }
    void decodeXML() override { restoreXML("value", value); }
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
    void encode() override {
        store(1, text);
        store(2, number);
        store(3, big);
        store(4, ratio);
        store(5, letter);
        store(6, flag);
        store(7, item);
        store(8, items);
        store(9, strings);
        store(10, stringHash);
        store(11, intHash);
        store(12, itemHash);
    }
    void decode() override {
        switch (_field_id) {
        case 1: restore(1, text); break;
        case 2: restore(2, number); break;
        case 3: restore(3, big); break;
        case 4: restore(4, ratio); break;
        case 5: restore(5, letter); break;
        case 6: restore(6, flag); break;
        case 7: restore(7, item); break;
        case 8: restore(8, items); break;
        case 9: restore(9, strings); break;
        case 10: restore(10, stringHash); break;
        case 11: restore(11, intHash); break;
        case 12: restore(12, itemHash); break;
        }
    }
    void encodeXML() override {
        storeXML("text", text);
        storeXML("number", number);
        storeXML("big", big);
        storeXML("ratio", ratio);
        storeXML("letter", letter);
        storeXML("flag", flag);
        storeXML("item", item);
        storeXML("items", items);
        storeXML("strings", strings);
        storeXML("string_hash", stringHash);
        storeXML("int_hash", intHash);
        storeXML("item_hash", itemHash);
    }
    void decodeXML() override {
        restoreXML("text", text);
        restoreXML("number", number);
        restoreXML("big", big);
        restoreXML("ratio", ratio);
        restoreXML("letter", letter);
        restoreXML("flag", flag);
        restoreXML("item", item);
        restoreXML("items", items);
        restoreXML("strings", strings);
        restoreXML("string_hash", stringHash);
        restoreXML("int_hash", intHash);
        restoreXML("item_hash", itemHash);
    }
};

#endif
