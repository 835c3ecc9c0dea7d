#ifndef VX_TESTS_SUPPORT_TESTRECORD_H
#define VX_TESTS_SUPPORT_TESTRECORD_H

#include "core/VxPack.h"
#include "core/VxString.h"

// Test records holding every value type of the binary record format, with records nested
// two levels deep: TestRecord holds a TestMiddle, which holds a TestLeaf. Shared by the
// record tests, the unpack fuzz target and the record benchmark.

class TestLeaf : public VxPack {
public:
    static constexpr int Code = 1001;
    long long serial = 0;
    VxString label;

    int type() override { return Code; }
    void encode() override {
        store(1, serial);
        store(2, label);
    }
    void decode() override {
        switch (_field_id) {
        case 1: restore(1, serial); break;
        case 2: restore(2, label); break;
        }
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

class TestMiddle : public VxPack {
public:
    static constexpr int Code = 1002;
    int count = 0;
    VxString name;
    TestLeaf leaf;
    unsigned char flag = 0;

    int type() override { return Code; }
    void encode() override {
        store(1, count);
        store(2, name);
        store(3, leaf);
        store(4, flag);
    }
    void decode() override {
        switch (_field_id) {
        case 1: restore(1, count); break;
        case 2: restore(2, name); break;
        case 3: restore(3, leaf); break;
        case 4: restore(4, flag); break;
        }
    }
    void encodeXML() override {}
    void decodeXML() override {}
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
    void encode() override {
        store(1, number);
        store(2, letter);
        store(3, text);
        store(4, middle);
        store(5, ratio);
        store(6, flag);
        store(7, big);
        store(8, note);
    }
    void decode() override {
        switch (_field_id) {
        case 1: restore(1, number); break;
        case 2: restore(2, letter); break;
        case 3: restore(3, text); break;
        case 4: restore(4, middle); break;
        case 5: restore(5, ratio); break;
        case 6: restore(6, flag); break;
        case 7: restore(7, big); break;
        case 8: restore(8, note); break;
        }
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

#endif
