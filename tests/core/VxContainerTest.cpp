/*
 * Checks the record containers through the interface their users see: type code and XML name,
 * ownership of elements, deep copies and the binary codec. SampleItem is a minimal record that
 * SampleList, an instance of the container template, holds in place of real data. The round trips
 * share one path: fill a container, pack it, copy the bytes out by size, then unpack them into a
 * fresh container and compare. The rules on copying and on base classes are static assertions, so
 * breaking one stops the build rather than failing a test.
 */
#include "core/VxContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "core/VxFile.h"
#include "core/VxIntHash.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxPackObjHash.h"
#include "core/VxPackObjList.h"
#include "core/VxPackageList.h"
#include "core/VxStringHash.h"

namespace {

// Copies by length, not up to the first NUL, so a comparison covers the whole string.
std::string text(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

// A small element record that counts its live instances.
class SampleItem : public VxPack {
public:
    // Shared by the whole process, so a test that checks it has to reset it first.
    static int live;
    SampleItem() { ++live; }
    explicit SampleItem(int id) : _id(id) { ++live; }
    ~SampleItem() override { --live; }
    // Takes over the id alone; no instance is made or destroyed, so the live count stays as it is.
    void copy(const SampleItem& other) { _id = other._id; }
    int id() const { return _id; }

    int type() override { return 9001; }
    VxString typeXML() override { return VxString("sample"); }
    void encode() override { store(1, _id); }
    // Field 1 must keep the number and type that encode() stores. Other field numbers are ignored
    // and leave _id unchanged.
    void decode() override {
        switch (_field_id) {
        case 1: restore(1, _id); break;
        default: break;
        }
    }
    // The tests here use the item in binary form only, so the XML side has nothing to write or
    // read.
    void encodeXML() override {}
    void decodeXML() override {}

private:
    int _id = 0;
};
int SampleItem::live = 0;

// A named array, because a string literal cannot be a template argument; the address of this one
// can.
constexpr char kSampleListXml[] = "sample_list";
class SampleList : public VxContainer<VxList<SampleItem>, 9002, kSampleListXml> {};

static_assert(!std::is_copy_constructible<SampleList>::value, "containers are not copied unless listed");
static_assert(!std::is_copy_assignable<SampleList>::value, "containers are not assigned unless listed");
static_assert(!std::is_copy_constructible<VxIntHash>::value, "VxIntHash is not copied");
static_assert(!std::is_copy_assignable<VxIntHash>::value, "VxIntHash is not assigned");
static_assert(!std::is_copy_constructible<VxFileList>::value, "VxFileList is not copied");
static_assert(!std::is_copy_assignable<VxFileList>::value, "VxFileList is not assigned");
static_assert(std::is_copy_constructible<VxStringHash>::value, "VxStringHash is copied");
static_assert(std::is_copy_assignable<VxStringHash>::value, "VxStringHash is assigned");
// The reader's node stack and child table and the package children are storage only:
// they have no code and cannot be a message's content or a record's field.
static_assert(!std::is_base_of<VxPack, VxPackObjList>::value, "VxPackObjList is not a record");
static_assert(!std::is_base_of<VxPack, VxPackObjHash>::value, "VxPackObjHash is not a record");
static_assert(!std::is_base_of<VxPack, VxPackageList>::value, "VxPackageList is not a record");

// The code and XML name answer also through the record base, where messages and nested
// fields reach them.
TEST(VxContainerTest, CodeAndNameThroughRecordBase) {
    SampleList samples;
    VxStringHash strings;
    VxIntHash ints;
    // Holding VxPack pointers makes the calls below go through virtual dispatch, which is what a
    // concrete class that fails to override would break.
    const struct {
        VxPack* record;
        int code;
        const char* xml;
    } rows[] = {
        {&samples, 9002, "sample_list"},
        {&strings, 56, "string_hash"},
        {&ints, 176, "int_hash"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.record->type(), r.code);
        EXPECT_EQ(text(r.record->typeXML()), r.xml);
    }
    EXPECT_EQ(samples.length(), 0);
    EXPECT_EQ(strings.length(), 0);
}

TEST(VxContainerTest, DestructionDeletesElements) {
    SampleItem::live = 0;
    {
        // The inner scope ends the list's life before the last check: three items live inside it,
        // none after.
        SampleList list;
        for (int i = 1; i <= 3; ++i)
            list.pushOwned(new SampleItem(i));
        EXPECT_EQ(SampleItem::live, 3);
    }
    EXPECT_EQ(SampleItem::live, 0);
}

// The template's codec runs behind the concrete class: the list is tagged with its own
// code, and its elements come back as new objects.
TEST(VxContainerTest, ListRoundTripThroughRecordBase) {
    SampleList list;
    list.pushOwned(new SampleItem(7));
    list.pushOwned(new SampleItem(-3));
    VxPack& asRecord = list;
    asRecord.pack();
    // The size must be passed along, since packed data holds zero bytes that would end a C string
    // early.
    std::string bytes(asRecord.packContents(), static_cast<size_t>(asRecord.packSize()));

    SampleList back;
    ASSERT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    ASSERT_EQ(back.length(), 2);
    EXPECT_EQ(back.get(0)->id(), 7);
    EXPECT_EQ(back.get(1)->id(), -3);
}

TEST(VxContainerTest, StringHashCopiesAreDeep) {
    VxStringHash source;
    // The value comes first and the key second: this stores "1" under "a".
    source.set(new VxString("1"), VxString("a"));
    source.set(new VxString("2"), VxString("b"));

    VxStringHash copied(source);
    ASSERT_EQ(copied.length(), 2);
    EXPECT_EQ(text(*copied.get("a")), "1");
    EXPECT_EQ(text(*copied.get("b")), "2");
    // Equal text is not enough here: two hashes sharing one string object would also pass the
    // checks above.
    EXPECT_NE(copied.get("a"), source.get("a"));
    copied.set(new VxString("3"), VxString("c"));
    *copied.get("a") = "changed";
    EXPECT_EQ(source.length(), 2);
    EXPECT_EQ(text(*source.get("a")), "1");

    VxStringHash assigned;
    // The entry "z" tells replacement from merging: after a merge the length would be 3 and "z"
    // would still be found.
    assigned.set(new VxString("old"), VxString("z"));
    assigned = source;
    EXPECT_EQ(assigned.length(), 2);
    EXPECT_EQ(assigned.get("z"), nullptr);
    EXPECT_EQ(text(*assigned.get("b")), "2");

    // Self-assignment: an operator that emptied its target before reading the source would lose
    // both entries here.
    VxStringHash& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.length(), 2);
    EXPECT_EQ(text(*assigned.get("a")), "1");
}

TEST(VxContainerTest, IntHashHoldsPlainIntegers) {
    VxIntHash h;
    h.set(5, VxString("five"));
    h.set(-1, VxString("minus"));
    h.pack();
    std::string bytes(h.packContents(), static_cast<size_t>(h.packSize()));
    VxIntHash back;
    ASSERT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(back.get("five"), 5);
    EXPECT_EQ(back.get("minus"), -1);
    // An absent key reads as 0, so get() alone cannot tell it from a stored 0.
    EXPECT_EQ(back.get("absent"), 0);
}

}  // namespace
