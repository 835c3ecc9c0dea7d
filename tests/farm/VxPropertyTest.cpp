/*
 * Covers properties, written as class.name=value, and the list and hash that hold them as
 * comma-separated text. The tests go from parsing and printing one property, through the value
 * objects that can supply its value, to the containers and the record forms. A value object
 * belongs to one property: copies take the text it produced and leave the object behind.
 */
#include "farm/VxProperty.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/VxStringHash.h"
#include "expr/VxValue.h"
#include "farm/VxPropertyHash.h"
#include "farm/VxPropertyList.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/TextRoundTrip.h"

namespace {

TEST(VxPropertyTest, ParseAndPrint) {
    // Each row gives the input, the parsed class, name and value, then the full and simple printed
    // forms; a null simple form means it equals the full one. "host" is class 2 and "global" is 3.
    // Any other prefix gives 0, keeps the name and drops the value, so "rack.slot=4" prints as
    // "unknown.slot=". Unquoted values end at a space: "linux x86" gives "linux".
    const struct {
        const char* text;
        int cls;
        const char* name;
        const char* value;
        const char* printed;
        const char* simple;
    } rows[] = {
        {"host.vexo_version=6.10-1", 2, "vexo_version", "6.10-1", "host.vexo_version=6.10-1", nullptr},
        {"global.site='north wing'", 3, "site", "north wing", "global.site='north wing'", nullptr},
        {"host.os=linux x86", 2, "os", "linux", "host.os=linux", nullptr},
        {"host.note={a\tb}", 2, "note", "a\tb", "host.note='a\tb'", nullptr},
        {"host . dotted.name =  v", 2, "dotted.name", "v", "host.dotted.name=v", nullptr},
        {"rack.slot=4", 0, "slot", "", "unknown.slot=", nullptr},
        {"scoped.x=1", 0, "x", "", "unknown.x=", nullptr},
        {"Host.x=1", 0, "x", "", "unknown.x=", nullptr},
        {"host.empty=", 2, "empty", "", "host.empty=", nullptr},
        {"host.os", 0, "", "", "unknown.=", nullptr},  // no "=": nothing read
        {"host.load=value 3", 2, "load", "3", "host.load=value 3", "host.load=3"},
        {"host.load=value 'a b'", 2, "load", "a b", "host.load=value 'a b'", "host.load='a b'"},
        {"host.load=value {a\nb}", 2, "load", "a\nb", "host.load=value {a\nb}", "host.load='a\nb'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        VxProperty p{VxString(row.text)};
        EXPECT_EQ(p.cls(), row.cls);
        EXPECT_EQ(str(p.name()), row.name);
        EXPECT_EQ(str(p.value()), row.value);
        EXPECT_EQ(str(p.fullname()), row.printed);
        // The two forms differ when the value comes from an object. For "host.load=value 3" the
        // full form keeps the expression and the simple form prints its result, "host.load=3".
        EXPECT_EQ(str(p.simplename()), row.simple ? row.simple : row.printed);
        std::ostringstream out;
        out << p;
        EXPECT_EQ(out.str(), row.printed);
    }

    VxProperty gpu(2, VxString("gpu"), VxString("none"));
    EXPECT_EQ(str(gpu.fullname()), "host.gpu=none");
    EXPECT_EQ(str(gpu.simplename()), "host.gpu=none");
    gpu.fullname(VxString("global.other"));  // no "=": nothing changes
    EXPECT_EQ(str(gpu.fullname()), "host.gpu=none");
    // A class number without a name prints as "unknown" but keeps its value, unlike a parsed
    // prefix that isn't known.
    EXPECT_EQ(str(VxProperty(7, VxString("x"), VxString("1")).fullname()), "unknown.x=1");

    // A comma alone is not quoted: the printed list splits there when read back.
    gpu = VxString("a,b");
    EXPECT_EQ(str(gpu.fullname()), "host.gpu=a,b");
    VxPropertyList split;
    split.revert(gpu.fullname());
    // "host.gpu=a,b" is read as "host.gpu=a" and "b", so the first entry keeps half of the value.
    EXPECT_EQ(split.length(), 2);
    EXPECT_EQ(str(split.get(0)->value()), "a");
}

TEST(VxPropertyTest, ValueObjects) {
    VxStringHash state;
    VxProperty plain(2, VxString("a"), VxString("1"));
    // Without a value object there is nothing to refresh, so the result is 0 and the text stays.
    EXPECT_EQ(plain.refresh(state), 0);
    EXPECT_EQ(str(plain.value()), "1");

    VxProperty p{VxString("host.load=value 3")};
    ASSERT_NE(p.objectvalue(), nullptr);
    EXPECT_EQ(p.refresh(state), 0);  // the first reading was taken on attaching
    // Setting a text leaves the object attached. The next refresh finds "old" where the object
    // gives "3", puts "3" back and returns 1 for the change.
    p.value(VxString("old"));
    EXPECT_EQ(p.refresh(state), 1);
    EXPECT_EQ(str(p.value()), "3");

    // A second object releases the first; the same pointer again keeps it.
    VxValue* four = new VxValue(VxString("4"));
    p.value(four);
    // Releasing the held object before comparing pointers would destroy the very one being set.
    p.value(four);
    EXPECT_EQ(p.objectvalue(), four);
    EXPECT_EQ(str(p.value()), "4");

    // A self-copy keeps the object; copies take name, value and class, never it.
    p.copy(p);
    VxProperty& self = p;
    p = self;
    EXPECT_EQ(p.objectvalue(), four);
    VxProperty copied(p);
    EXPECT_EQ(copied.objectvalue(), nullptr);
    EXPECT_EQ(str(copied.fullname()), "host.load=4");
    // The target starts with an object of its own, so the check below shows that assignment drops
    // it too.
    VxProperty assigned{VxString("global.x=value 9")};
    assigned = p;
    EXPECT_EQ(assigned.objectvalue(), nullptr);
    EXPECT_EQ(str(assigned.fullname()), "host.load=4");
    assigned.copy(VxString("5"));
    EXPECT_EQ(str(assigned.fullname()), "host.load=5");

    p.value(static_cast<VxValue*>(nullptr));
    EXPECT_EQ(p.objectvalue(), nullptr);
    // Detaching the object leaves its last result behind as plain text.
    EXPECT_EQ(str(p.fullname()), "host.load=4");
}

TEST(VxPropertyTest, Containers) {
    VxPropertyHash hash;
    // The hash is keyed by class and name together, so the second host.a replaces the first.
    hash.revert(VxString("host.a=1,host.a=2"));
    ASSERT_EQ(hash.length(), 1);
    EXPECT_EQ(str(hash.get(VxString("host.a"))->value()), "2");
    EXPECT_EQ(str(hash.convert()), "host.a=2");

    hash.revert(VxString("host.a=1,global.b='x y',host.c=value 3"));
    VxBaseList<VxProperty> lent;
    hash.values(lent);
    // The expected text is built in the order values() gives, so the test doesn't depend on how
    // the hash arranges its entries.
    std::string expected, simple;
    for (int i = 0; i < lent.length(); ++i) {
        expected += (i ? "," : "") + str(lent.get(i)->fullname());
        simple += (i ? "," : "") + str(lent.get(i)->simplename());
    }
    // The list only borrowed the hash's properties; it has to let go of them before it is
    // destroyed, as the hash is still used below.
    lent.release();
    EXPECT_EQ(str(hash.convert()), expected);
    EXPECT_EQ(str(hash.simpleconvert()), simple);

    // Assignment gives properties of the copy's own, without value objects.
    VxPropertyHash other;
    // An entry the source lacks shows that assignment clears the target first: the length must be
    // 3, not 4.
    other.revert(VxString("host.z=1"));
    other = hash;
    ASSERT_EQ(other.length(), 3);
    VxProperty* mine = other.get(VxString("host.c"));
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, hash.get(VxString("host.c")));
    EXPECT_EQ(mine->objectvalue(), nullptr);
    // Changing the copy must leave the original's value at "3".
    mine->value(VxString("changed"));
    EXPECT_EQ(str(hash.get(VxString("host.c"))->value()), "3");
    VxPropertyHash built(hash);
    EXPECT_EQ(str(built.simpleconvert()), str(hash.simpleconvert()));
    VxPropertyHash& same = other;
    other = same;
    EXPECT_EQ(other.length(), 3);

    VxPropertyList list;
    // Spaces around the commas are ignored, and the unknown class costs rack.b its value.
    list.revert(VxString("host.a=1, rack.b=2 ,global.a=3"));
    EXPECT_EQ(str(list.convert()), "host.a=1,unknown.b=,global.a=3");
    EXPECT_EQ(str(list.simpleconvert()), "host.a=1,unknown.b=,global.a=3");
    // The list searches by bare name, unlike the hash. Two entries are named "a" and the first
    // one, with value 1, is returned; "host.a" finds nothing.
    ASSERT_NE(list.find(VxString("a")), nullptr);
    EXPECT_EQ(str(list.find(VxString("a"))->value()), "1");
    EXPECT_EQ(list.find(VxString("host.a")), nullptr);
    // Reverting from an empty text empties the container instead of leaving the old entries.
    list.revert(VxString(""));
    EXPECT_EQ(str(list.convert()), "");
    hash.revert(VxString(""));
    EXPECT_EQ(str(hash.convert()), "");
}

TEST(VxPropertyTest, RecordForms) {
    VxProperty p(3, VxString("site"), VxString("north"));
    // The value is written before the name although its id is higher, and the packed bytes and the
    // XML elements follow the same order.
    EXPECT_EQ(fieldRows(p), (std::vector<FieldRow>{{2, "value", VxPack::FieldString, 0},
                                                   {1, "name", VxPack::FieldString, 0},
                                                   {3, "cls", VxPack::FieldInt, 0}}));
    EXPECT_EQ(packedBytes(p), RecordBytes().text(2, "north").text(1, "site").integer(3, 3).packed());
    EXPECT_EQ(xmlElementNames(p), (std::vector<std::string>{"value", "name", "cls"}));
    // The class starts at 0, so a default property writes a defined class.
    VxProperty blank;
    EXPECT_EQ(packedBytes(blank), RecordBytes().text(2, "").text(1, "").integer(3, 0).packed());
    EXPECT_EQ(p.type(), 90);
    EXPECT_EQ(str(p.typeXML()), "property");

    // The quotes must survive the trip, or the space in 'x y' would cut the value short when the
    // text is read.
    EXPECT_EQ(textThrough<VxPropertyList>("host.a=1,global.b='x y'", false), "host.a=1,global.b='x y'");
    EXPECT_EQ(textThrough<VxPropertyHash>("host.a=1", true), "host.a=1");
    EXPECT_EQ(VxPropertyList().type(), 91);
    EXPECT_EQ(VxPropertyHash().type(), 92);
}

}  // namespace
