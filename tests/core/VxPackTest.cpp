#include "core/VxPack.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "core/VxLimits.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TestRecord.h"
#include "tests/support/VxPackTestPeer.h"

namespace {

// The record of the worked example: an int, a string, a nested record of class 1000
// holding a flag, and a 64-bit value.
struct ExampleInner : VxPack {
    unsigned char flag = 0;
    int type() override { return 1000; }
    void encode() override { store(1, flag); }
    void decode() override {
        if (_field_id == 1) restore(1, flag);
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

struct ExampleOuter : VxPack {
    int number = 0;
    VxString text;
    ExampleInner inner;
    long long big = 0;
    int type() override { return 1001; }
    void encode() override {
        store(1, number);
        store(2, text);
        store(3, inner);
        store(4, big);
    }
    void decode() override {
        switch (_field_id) {
        case 1: restore(1, number); break;
        case 2: restore(2, text); break;
        case 3: restore(3, inner); break;
        case 4: restore(4, big); break;
        }
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

struct FloatRecord : VxPack {
    float value = 0;
    void encode() override { store(1, value); }
    void decode() override {
        if (_field_id == 1) restore(1, value);
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

TEST(VxPackTest, WorkedExamplePacksToExactBytesAndBack) {
    ExampleOuter out;
    out.number = 7;
    out.text = "ab";
    out.inner.flag = 1;
    out.big = -2;
    out.pack();
    const std::string expected =
        "00 00 00 01 00 01 00 01 00 00 00 07 00 02 00 03 00 00 00 02 61 62 "
        "00 03 00 04 00 00 03 E8 00 00 00 05 00 01 00 06 01 00 04 00 07 FF FF FF FF FF FF FF FE";
    ASSERT_EQ(out.packSize(), 51);
    EXPECT_EQ(hexBytes(out.packContents(), out.packSize()), expected);
    std::string first(out.packContents(), 51);
    out.pack();  // the buffer is reused and gives the same bytes
    EXPECT_EQ(std::string(out.packContents(), static_cast<size_t>(out.packSize())), first);

    ExampleOuter in;
    EXPECT_EQ(in.unpack(&first[0], 51), 0);
    EXPECT_EQ(in.number, 7);
    EXPECT_EQ(str(in.text), "ab");
    EXPECT_EQ(in.inner.flag, 1);
    EXPECT_EQ(in.big, -2);
    EXPECT_EQ(in.packContents(), nullptr);
    EXPECT_EQ(in.packSize(), 0);
}

TEST(VxPackTest, FloatsTravelAsTheirBitPattern) {
    FloatRecord r;
    r.value = 1.5f;
    r.pack();
    EXPECT_EQ(hexBytes(r.packContents() + 4, r.packSize() - 4), "00 01 00 05 3F C0 00 00");

    // A NaN payload and a negative zero survive: no conversion through a number.
    for (uint32_t bits : {0x7FC00001u, 0x80000000u, 0x00000001u}) {
        float f;
        std::memcpy(&f, &bits, 4);
        FloatRecord w, back;
        w.value = f;
        w.pack();
        back.unpack(w.packContents(), w.packSize());
        uint32_t got;
        std::memcpy(&got, &back.value, 4);
        EXPECT_EQ(got, bits);
    }
    EXPECT_EQ(r.type(), 71);
    EXPECT_EQ(str(r.typeXML()), "pack");
}

TEST(VxPackTest, EveryValueTypeRoundTrips) {
    TestRecord out;
    out.number = INT_MIN;
    out.letter = '\xE9';
    out.text.copy(std::string("a\0b\xff", 4).data(), 4);
    out.middle.count = -5;
    out.middle.name = "middle";
    out.middle.leaf.serial = LLONG_MIN;
    out.middle.leaf.label = "leaf";
    out.middle.flag = 200;
    out.ratio = -0.25f;
    out.flag = 1;
    out.big = 0x0102030405060708LL;
    out.pack();
    EXPECT_EQ(out.middle.packContents(), nullptr) << "a nested record keeps no buffer";

    TestRecord in;
    ASSERT_EQ(in.unpack(out.packContents(), out.packSize()), 0);
    EXPECT_EQ(in.number, INT_MIN);
    EXPECT_EQ(in.letter, '\xE9');
    EXPECT_EQ(str(in.text), std::string("a\0b\xff", 4));
    EXPECT_EQ(in.middle.count, -5);
    EXPECT_EQ(str(in.middle.name), "middle");
    EXPECT_EQ(in.middle.leaf.serial, LLONG_MIN);
    EXPECT_EQ(str(in.middle.leaf.label), "leaf");
    EXPECT_EQ(in.middle.flag, 200);
    EXPECT_EQ(in.ratio, -0.25f);
    EXPECT_EQ(in.flag, 1);
    EXPECT_EQ(in.big, 0x0102030405060708LL);
    EXPECT_EQ(in.note.length(), 0);

    // Packing the decoded record gives the same bytes again.
    in.pack();
    EXPECT_EQ(std::string(in.packContents(), static_cast<size_t>(in.packSize())),
              std::string(out.packContents(), static_cast<size_t>(out.packSize())));

    // A record may decode its own last pack: the bytes stay valid until the decode ends.
    in.number = 0;
    EXPECT_EQ(in.unpack(in.packContents(), in.packSize()), 0);
    EXPECT_EQ(in.number, INT_MIN);
    EXPECT_EQ(in.packContents(), nullptr);
}

TEST(VxPackTest, UnpackResultCodes) {
    const std::string fields = RecordBytes().tag(1, 1).i32(42).b;
    const struct {
        const char* name;
        std::string bytes;
        int code;
        int number;
    } rows[] = {
        {"no bytes", "", 1, -1},
        {"one byte", std::string(1, '\0'), 1, -1},
        {"three bytes", std::string(3, '\0'), 1, -1},
        {"format word only", RecordBytes().i32(1).b, 2, -1},
        {"format word 2", RecordBytes().i32(2).raw(fields).b, 3, -1},
        {"format word -1", RecordBytes().i32(-1).raw(fields).b, 3, -1},
        {"decoded", RecordBytes().i32(1).raw(fields).b, 0, 42},
    };
    for (const auto& row : rows) {
        TestRecord r;
        r.number = -1;
        r.pack();
        int packed = r.packSize();
        std::string bytes = row.bytes;
        EXPECT_EQ(r.unpack(bytes.empty() ? nullptr : &bytes[0], static_cast<int>(bytes.size())), row.code)
            << row.name;
        EXPECT_EQ(r.number, row.number) << row.name;
        // Fewer than 4 bytes leave the record as it was, its buffer included; every other
        // result leaves it without buffer.
        EXPECT_EQ(r.packSize(), row.code == 1 ? packed : 0) << row.name;
        EXPECT_EQ(r.packContents() == nullptr, row.code != 1) << row.name;
    }
}

// Field 1 (int) comes first and field 6 (flag) last; between them one field that the
// record does not take or that fails a check. Shows which fields were read after it.
TEST(VxPackTest, FieldBetweenTwoKnownFieldsIsPassedOverOrEndsTheDecode) {
    const struct {
        const char* name;
        RecordBytes between;
        bool lastRead;
        std::string text;
        int middleCount;
    } rows[] = {
        {"unknown int", RecordBytes().tag(99, 1).i32(5), true, "keep", -1},
        {"unknown char", RecordBytes().tag(99, 2).i8(5), true, "keep", -1},
        {"unknown string", RecordBytes().text(99, "xyz"), true, "keep", -1},
        {"unknown nested", RecordBytes().nested(99, 12345, RecordBytes().tag(1, 1).i32(5)), true, "keep", -1},
        {"unknown float", RecordBytes().tag(99, 5).i32(5), true, "keep", -1},
        {"unknown flag", RecordBytes().tag(99, 6).i8(5), true, "keep", -1},
        {"unknown int64", RecordBytes().tag(99, 7).i64(5), true, "keep", -1},
        {"known id, other type", RecordBytes().tag(3, 1).i32(5), true, "keep", -1},
        {"value type 9", RecordBytes().tag(99, 9).i32(5), false, "keep", -1},
        {"value type 0", RecordBytes().tag(99, 0).i32(5), false, "keep", -1},
        {"value type -1", RecordBytes().tag(99, -1).i32(5), false, "keep", -1},
        {"string", RecordBytes().text(3, std::string("x\0y", 3)), true, std::string("x\0y", 3), -1},
        {"empty string", RecordBytes().text(3, ""), true, "keep", -1},
        {"string longer than the rest", RecordBytes().tag(3, 3).i32(100).raw("ab"), false, "keep", -1},
        {"string of negative length", RecordBytes().tag(3, 3).i32(-1).raw("ab"), false, "keep", -1},
        {"unknown string too long", RecordBytes().tag(99, 3).i32(100), false, "keep", -1},
        {"nested", RecordBytes().nested(4, TestMiddle::Code, RecordBytes().tag(1, 1).i32(9)), true, "keep",
         9},
        {"nested of other class", RecordBytes().nested(4, 1000, RecordBytes().tag(1, 1).i32(9)), false,
         "keep", -1},
        {"nested longer than the rest",
         RecordBytes().tag(4, 4).i32(TestMiddle::Code).i32(1000).tag(1, 1).i32(9), false, "keep", -1},
        {"nested of negative length", RecordBytes().tag(4, 4).i32(TestMiddle::Code).i32(-8).tag(1, 1).i32(9),
         false, "keep", -1},
        {"unknown nested too long", RecordBytes().tag(99, 4).i32(1).i32(1000), false, "keep", -1},
        // Inside the nested bytes a type-9 field ends only the nested decode.
        {"nested stopped inside",
         RecordBytes().nested(4, TestMiddle::Code,
                              RecordBytes().tag(1, 1).i32(9).tag(7, 9).tag(2, 3).i32(1).raw("n")),
         true, "keep", 9},
    };
    for (const auto& row : rows) {
        RecordBytes bytes;
        bytes.i32(1).tag(1, 1).i32(11).raw(row.between.b).tag(6, 6).i8(1);
        TestRecord r;
        r.text = "keep";
        r.middle.count = -1;
        EXPECT_EQ(r.unpack(bytes.data(), bytes.size()), 0) << row.name;
        EXPECT_EQ(r.number, 11) << row.name;
        EXPECT_EQ(r.flag, row.lastRead ? 1 : 0) << row.name;
        EXPECT_EQ(str(r.text), row.text) << row.name;
        EXPECT_EQ(r.middle.count, row.middleCount) << row.name;
        EXPECT_EQ(r.middle.name.length(), 0) << row.name;
    }
}

// A value cut short by the end of the bytes leaves its member as it was; 1 to 3 bytes
// after the last whole field are ignored.
TEST(VxPackTest, ShortValuesAndTrailingBytes) {
    const struct {
        const char* name;
        RecordBytes tail;
    } rows[] = {
        {"int", RecordBytes().tag(1, 1).raw("abc")},
        {"char", RecordBytes().tag(2, 2)},
        {"string length", RecordBytes().tag(3, 3).raw("abc")},
        {"nested header", RecordBytes().tag(4, 4).i32(TestMiddle::Code).raw("abc")},
        {"float", RecordBytes().tag(5, 5).raw("abc")},
        {"flag", RecordBytes().tag(6, 6)},
        {"int64", RecordBytes().tag(7, 7).raw("abcdefg")},
        {"one trailing byte", RecordBytes().raw("a")},
        {"three trailing bytes", RecordBytes().raw("abc")},
    };
    for (const auto& row : rows) {
        RecordBytes bytes;
        bytes.i32(1).text(8, "first").raw(row.tail.b);
        TestRecord r;
        r.number = 1;
        r.letter = 'c';
        r.text = "t";
        r.middle.count = 4;
        r.ratio = 5;
        r.flag = 6;
        r.big = 7;
        EXPECT_EQ(r.unpack(bytes.data(), bytes.size()), 0) << row.name;
        EXPECT_EQ(str(r.note), "first") << row.name;
        EXPECT_EQ(r.number, 1) << row.name;
        EXPECT_EQ(r.letter, 'c') << row.name;
        EXPECT_EQ(str(r.text), "t") << row.name;
        EXPECT_EQ(r.middle.count, 4) << row.name;
        EXPECT_EQ(r.ratio, 5) << row.name;
        EXPECT_EQ(r.flag, 6) << row.name;
        EXPECT_EQ(r.big, 7) << row.name;
    }
}

// A record that holds a record of its own class: bytes can describe any depth.
struct Chain : VxPack {
    int level = -1;
    Chain* child = nullptr;
    ~Chain() override { delete child; }
    int type() override { return 1100; }
    void encode() override {
        if (child) store(2, *child);
        store(1, level);
    }
    void decode() override {
        switch (_field_id) {
        case 1: restore(1, level); break;
        case 2:
            if (!child) child = new Chain;
            restore(2, *child);
            break;
        }
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

TEST(VxPackTest, NestingDeeperThanTheLimitIsRefused) {
    const int limit = vxlimit::RecordNesting;
    for (int depth : {limit, limit + 1}) {
        Chain top;
        Chain* c = &top;
        for (int level = 0; level <= depth; ++level) {
            c->level = level;
            if (level < depth) c = c->child = new Chain;
        }
        top.pack();

        Chain in;
        ASSERT_EQ(in.unpack(top.packContents(), top.packSize()), 0);
        // Each level stores its child before its own level, so the level whose child
        // is refused also loses its own level: the rest of its bytes are passed over.
        int reached = 0;
        for (Chain* d = &in; d; d = d->child, ++reached) {
            int expected = reached < limit ? reached : (depth == limit ? reached : -1);
            ASSERT_EQ(d->level, expected) << "depth " << depth << " level " << reached;
        }
        EXPECT_EQ(reached, depth + 1) << "depth " << depth;
    }
}

TEST(VxPackTest, CopiesStartWithoutBufferAndNestedBuffersAreFreed) {
    TestRecord a;
    a.number = 3;
    a.pack();
    TestRecord copied(a);
    EXPECT_EQ(copied.packContents(), nullptr);
    EXPECT_EQ(copied.number, 3);
    TestRecord assigned;
    assigned.pack();
    assigned = a;
    EXPECT_EQ(assigned.packContents(), nullptr);
    EXPECT_NE(a.packContents(), nullptr);

    // A member that holds bytes of its own pack gives them up when stored or decoded
    // (the leak checker of the sanitizer build sees a lost buffer).
    TestRecord holder;
    holder.middle.pack();
    holder.pack();
    EXPECT_EQ(holder.middle.packContents(), nullptr);
    holder.middle.pack();
    EXPECT_EQ(holder.unpack(a.packContents(), a.packSize()), 0);
    EXPECT_EQ(holder.middle.packContents(), nullptr);
}

// Storing a record into itself would encode it without end: it writes nothing.
struct SelfStoring : VxPack {
    void encode() override {
        store(1, 5);
        store(2, *this);
    }
    void decode() override {}
    void encodeXML() override {}
    void decodeXML() override {}
};

TEST(VxPackTest, RecordStoredIntoItselfWritesNothing) {
    SelfStoring r;
    r.pack();
    EXPECT_EQ(hexBytes(r.packContents(), r.packSize()), "00 00 00 01 00 01 00 01 00 00 00 05");
    EXPECT_TRUE(r.packIncomplete());  // a field was left out
}

// Binary output grows to 4 x (needed) + 16 bytes, XML text (which keeps a terminator) to
// 4 x (needed + 1) + 16. Sizes are reckoned in 64 bits: a write that would take the
// output past INT32_MAX bytes is refused whole, never wrapped into a short buffer.
TEST(VxPackTest, OutputBufferGrowthAndRefusal) {
    using Peer = VxPackTestPeer;
    const std::string bytes(64, 'x');
    VxPack bin;
    bin.pack();  // the format word
    EXPECT_EQ(Peer::capacity(bin), 4 * 4 + 16);
    Peer::store(bin, bytes.data(), 28);  // exactly fills it
    EXPECT_EQ(Peer::capacity(bin), 32);
    Peer::store(bin, bytes.data(), 1);
    EXPECT_EQ(Peer::capacity(bin), 4 * 33 + 16);
    EXPECT_EQ(bin.packSize(), 33);

    VxPack xml;
    Peer::storeXML(xml, bytes.data(), 3);
    EXPECT_EQ(Peer::capacity(xml), 4 * (3 + 1) + 16);
    Peer::storeXML(xml, bytes.data(), 28);  // 31 bytes and the terminator fill it
    EXPECT_EQ(Peer::capacity(xml), 32);
    Peer::storeXML(xml, bytes.data(), 1);
    EXPECT_EQ(Peer::capacity(xml), 4 * (32 + 1) + 16);
    EXPECT_EQ(std::string(xml.packContents()), bytes.substr(0, 32));

    // Pretend the output is a few bytes short of INT32_MAX: every write below would pass
    // it, so none may touch the (small) buffer or the length.
    VxPack full;
    full.pack();
    const int capacity = Peer::capacity(full);
    Peer::setWritten(full, INT32_MAX - 4);
    full.store(1, 5);
    full.store(2, static_cast<long long>(5));
    full.store(3, VxString("text"));
    Peer::store(full, bytes.data(), 5);
    Peer::storeXML(full, bytes.data(), 4);
    EXPECT_EQ(Peer::written(full), INT32_MAX - 4);
    EXPECT_EQ(Peer::capacity(full), capacity);
    Peer::setWritten(full, 4);
}

// A record whose second field is written while the output stands a few bytes short of
// INT32_MAX (the output buffer seam), so that write is refused.
struct Overfull : VxPack {
    bool overfull = true;
    void encode() override {
        store(1, 1);
        if (overfull) {
            const int written = VxPackTestPeer::written(*this);
            VxPackTestPeer::setWritten(*this, INT32_MAX - 4);
            store(2, 2);
            VxPackTestPeer::setWritten(*this, written);
        }
        store(3, 3);
    }
    void encodeXML() override {
        storeXML("a", 1);
        if (overfull) {
            const int written = VxPackTestPeer::written(*this);
            VxPackTestPeer::setWritten(*this, INT32_MAX - 4);
            storeXML("b", 2);
            VxPackTestPeer::setWritten(*this, written);
        }
        storeXML("c", 3);
    }
};

struct HoldsOverfull : VxPack {
    Overfull inner;
    void encode() override { store(1, inner); }
    void encodeXML() override { storeXML("inner", inner); }
};

// A refused write leaves out its field and marks the pack incomplete, also from inside a
// nested record; the next pack starts afresh.
TEST(VxPackTest, RefusedWriteMarksThePackIncomplete) {
    Overfull r;
    r.pack();
    EXPECT_TRUE(r.packIncomplete());
    EXPECT_EQ(hexBytes(r.packContents(), r.packSize()),
              hexBytes(RecordBytes().integer(1, 1).integer(3, 3).packed().data(), 20));
    r.packXML();
    EXPECT_TRUE(r.packIncomplete());
    r.overfull = false;
    r.pack();
    EXPECT_FALSE(r.packIncomplete());
    r.overfull = true;
    r.packXML();
    EXPECT_TRUE(r.packIncomplete());
    r.overfull = false;
    r.packXML();
    EXPECT_FALSE(r.packIncomplete());

    HoldsOverfull outer;
    outer.pack();
    EXPECT_TRUE(outer.packIncomplete());
    outer.packXML();
    EXPECT_TRUE(outer.packIncomplete());
    outer.inner.overfull = false;
    outer.pack();
    EXPECT_FALSE(outer.packIncomplete());
}

TEST(VxPackTest, ByteOrderHelpers) {
    const char bytes[] = "\xFF\xFE\x80\x00\x00\x00\x00\x01";
    EXPECT_EQ(_rc_int16(bytes), -2);
    EXPECT_EQ(_rc_int32(bytes + 2), INT_MIN);
    EXPECT_EQ(_rc_int64(bytes), static_cast<long long>(0xFFFE800000000001ULL));
    unsigned long long be = htonll(0x0102030405060708ULL);
    EXPECT_EQ(hexBytes(reinterpret_cast<const char*>(&be), 8), "01 02 03 04 05 06 07 08");
}

}  // namespace
