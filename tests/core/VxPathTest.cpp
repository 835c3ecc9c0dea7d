/*
 * Exercises path handling over DOS, UNC, Unix and NFS spellings: telling the kind, joining to a
 * directory, cutting, splitting, comparing and translating. Most tests run a table of rows, with
 * SCOPED_TRACE naming the row that fails. The kind follows from the text, and the static helpers
 * work on plain strings. The last tests translate through a VxPathMap, first with ordinary maps,
 * then with packed ones whose key list repeats keys or names one the table lacks, to check the
 * limits on output size and work.
 */
#include "core/VxPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VxPathMap.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"

namespace {

std::string text(const VxString& s) { return std::string(s.value(), size_t(s.length())); }

// Small differences change the kind: "C:" alone is Unknown, "C:/dir" is Dos, and "C:x" is Nfs. For
// Nfs the colon must come before the first slash, so "a/b:c" stays Unknown.
TEST(VxPathTest, AnalyseKinds) {
    struct Row {
        const char* path;
        int kind;
        const char* name;
    } rows[] = {
        {"", VxPath::Unknown, "unknown"},
        {"\\\\host\\share", VxPath::Unc, "unc"},
        {"\\\\", VxPath::Dos, "dos"},  // two backslashes alone are too short for a share
        {"C:\\dir", VxPath::Dos, "dos"},
        {"dir\\file", VxPath::Dos, "dos"},
        {"/a\\b", VxPath::Dos, "dos"},  // a backslash outranks the leading "/"
        {"/usr/local", VxPath::Unix, "unix"},
        {"/", VxPath::Unix, "unix"},
        {"C:/dir", VxPath::Dos, "dos"},
        {"z:/", VxPath::Dos, "dos"},
        {"ab", VxPath::Unknown, "unknown"},
        {"C:", VxPath::Unknown, "unknown"},
        {"host:/export", VxPath::Nfs, "nfs"},
        {"a/b:c", VxPath::Unknown, "unknown"},
        {"dir/file", VxPath::Unknown, "unknown"},
        {"C:x", VxPath::Nfs, "nfs"},
        {"1:/x", VxPath::Nfs, "nfs"},  // a digit is no drive letter
        {"plainname", VxPath::Unknown, "unknown"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(VxPath::analyse(r.path), r.kind);
        VxPath p{VxString(r.path)};
        EXPECT_EQ(p.pathtype(), r.kind);
        EXPECT_EQ(text(p.pathtypestring()), r.name);
        EXPECT_EQ(text(p.value()), r.path);
    }
    EXPECT_EQ(VxPath().pathtype(), VxPath::Unknown);
    EXPECT_EQ(VxPath().type(), 77);
}

// The answer goes with the kind: "C:x" is full because it counts as Nfs, while "dir\file" is Dos
// but has no drive.
TEST(VxPathTest, IsFullPath) {
    struct Row {
        const char* path;
        bool full;
    } rows[] = {
        {"C:/dir", true},  {"C:\\dir", true}, {"/usr", true},       {"\\\\h\\s", true},
        {"host:/x", true}, {"C:x", true},     {"dir\\file", false}, {"dir/file", false},
        {"", false},       {"/a\\b", false},  // a dos path without a drive is relative
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(VxPath(VxString(r.path)).isFullPath(), r.full);
    }
}

// A relative path is joined to the directory by one "/", whether or not the directory ends in one;
// a full path is left alone. An empty path still gets the separator, giving "/opt/".
TEST(VxPathTest, Root) {
    struct Row {
        const char* path;
        const char* dir;
        const char* result;
        int kind;
    } rows[] = {
        {"jobs/x", "/opt/types", "/opt/types/jobs/x", VxPath::Unix},
        {"jobs/x", "/opt/types/", "/opt/types/jobs/x", VxPath::Unix},
        {"/abs", "/opt", "/abs", VxPath::Unix},
        {"C:/abs", "/opt", "C:/abs", VxPath::Dos},
        {"", "/opt", "/opt/", VxPath::Unix},
        {"x", "", "/x", VxPath::Unix},
        {"x", "host:", "host:/x", VxPath::Nfs},
        {"a\\b", "C:/base", "C:/base/a\\b", VxPath::Dos},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " in " + r.dir);
        VxPath p{VxString(r.path)};
        p.root(r.dir);
        EXPECT_EQ(text(p.value()), r.result);
        // The kind is taken anew from the joined text: "x" alone is Unknown, but "host:/x" is Nfs.
        EXPECT_EQ(p.pathtype(), r.kind);
    }
}

// Cuts count components off the end and closes the result with "/". Slash runs go too: "x//y///"
// less one component is "x/". With count 0 nothing is trimmed first, so "a/" becomes "a//".
// Backslashes do not separate here, so "a\b\c" is one component and leaves "/".
TEST(VxPathTest, Chomp) {
    struct Row {
        const char* path;
        int count;
        const char* result;
    } rows[] = {
        {"/a/b/c", 1, "/a/b/"}, {"/a/b/c/", 1, "/a/b/"}, {"/a/b/c", 2, "/a/"}, {"/a/b/c/", 2, "/a/"},
        {"/a/b/c", 3, "/"},     {"/a/b/c", 9, "/"},      {"a//b", 1, "a/"},    {"c", 1, "/"},
        {"", 1, "/"},           {"a/", 0, "a//"},        {"/a", 0, "/a/"},     {"a\\b\\c", 1, "/"},
        {"x//y///", 1, "x/"},   {"///", 1, "/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " x" + std::to_string(r.count));
        EXPECT_EQ(text(VxPath::chomp(r.path, r.count)), r.result);
    }
    EXPECT_EQ(text(VxPath::chomp("/a/b/c")), "/a/b/");
}

// Only the separator character changes: the leading pair of a share stays a pair, as in "//h/s".
TEST(VxPathTest, Normalize) {
    struct Row {
        const char* path;
        const char* result;
    } rows[] = {
        {"C:\\x\\y", "C:/x/y"},
        {"\\\\h\\s", "//h/s"},
        {"/a/b", "/a/b"},
        {"", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(text(VxPath::normalize(r.path)), r.result);
    }
}

// Both slash kinds separate and empty parts are dropped, so a text of separators alone adds
// nothing.
TEST(VxPathTest, Split) {
    struct Row {
        const char* path;
        std::vector<std::string> parts;
    } rows[] = {
        {"//a\\b/", {"a", "b"}},
        {"/a//b\\c/", {"a", "b", "c"}},
        {"C:\\x\\y", {"C:", "x", "y"}},
        {"plain", {"plain"}},
        {"/\\//", {}},
        {"", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        VxStringList out;
        out.pushOwned(new VxString("kept"));  // appended to, never cleared
        VxPath::split(r.path, out);
        std::vector<std::string> got;
        for (int i = 1; i < out.length(); ++i)
            got.push_back(text(*out.get(i)));
        EXPECT_EQ(text(*out.get(0)), "kept");
        EXPECT_EQ(got, r.parts);
    }
}

// Counts the positions at which whole components agree. A prefix with more components than the
// path gives 0 even where they agree, as "/a/b/c" against "/a/b" shows.
TEST(VxPathTest, Match) {
    struct Row {
        const char* prefix;
        const char* path;
        int result;
    } rows[] = {
        {"/a/b", "/a/b/c", 2}, {"/a/b/c", "/a/b", 0},
        {"/a/b", "a\\b", 2},    // separators of either kind, leading ones ignored
        {"/x/b", "/a/b/c", 1},  // positions are counted, not a leading run
        {"/A/b", "/a/b", 1},    // exact comparison
        {"", "/a", 0},         {"/a", "", 0},
        {"/ab", "/a", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.prefix) + " | " + r.path);
        EXPECT_EQ(VxPath::match(r.prefix, r.path), r.result);
    }
}

// Dots are refused only as the whole name. The last row passes its length, because as a C string
// it would end at the zero byte and arrive as the valid name "a".
TEST(VxPathTest, ComponentRejectsNamesThatLeaveTheTree) {
    struct Row {
        VxString name;
        bool ok;
    } rows[] = {
        {"render01", true},
        {"..x", true},
        {".hidden", true},
        {"a b", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/", false},
        {"../x", false},
        {VxString("a\0b", 3), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name.value(), static_cast<size_t>(r.name.length())));
        EXPECT_EQ(VxPath::component(r.name), r.ok);
    }
}

// The kind picks the separator that rebuilds the remaining components: "/" for 0, 3 and 4, "\" for
// 1 and 2, none for 7 and -1, so "c" and "d" run together. The prefix is compared by component, so
// "C:/proj" strips a path spelled with backslashes; a path that does not match comes back whole.
TEST(VxPathTest, Strip) {
    struct Row {
        const char* path;
        const char* prefix;
        int kind;
        const char* result;
    } rows[] = {
        {"/a/b/c/d", "/a/b", 3, "/c/d"},
        {"/a/b/c/d", "/a/b", 2, "\\c\\d"},
        {"/a/b/c/d", "/a/b", 1, "\\c\\d"},
        {"/a/b/c/d", "/a/b", 0, "/c/d"},
        {"/a/b/c/d", "/a/b", 4, "/c/d"},
        {"/a/b/c/d", "/a/b", 7, "cd"},
        {"/a/b/c/d", "/a/b", -1, "cd"},
        {"/a/b/c/d", "/x/y/z/w/v", 3, "/a/b/c/d"},
        {"/a/b/c/d", "/q", 3, "/a/b/c/d"},
        {"/a/b", "/a/b", 3, ""},
        {"C:\\proj\\shot\\f.exr", "C:/proj", 3, "/shot/f.exr"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " - " + r.prefix + " kind " + std::to_string(r.kind));
        EXPECT_EQ(text(VxPath(VxString(r.path)).strip(r.prefix, r.kind)), r.result);
    }
}

// A path map as a peer could send it: the table and the key list travel as two separate
// fields, so nothing ties them together.
class ForgedPathMap : public VxPack {
public:
    // Filled directly, so the list can repeat a key or name one the table lacks, which
    // addToDirectMap() does not produce.
    VxStringHash table;
    VxStringList keys;
    int type() override { return vxtype::VxPathMap; }
    void encode() override {
        // The field ids are those of VxPathMap, 1 for the table and 2 for the key order, so its
        // unpack() reads these bytes.
        store(1, table);
        store(2, keys);
    }
    void decode() override {}
    void encodeXML() override {}
    void decodeXML() override {}
};

// Keys run one after another over the whole text: "/PROJ" turns "/proj/x" into "P:/x", then "P:"
// makes it "Q:/x". Separators are not unified, so a result can mix both kinds.
TEST(VxPathTest, Translate) {
    struct Row {
        const char* path;
        std::vector<std::pair<const char*, const char*>> map;  // in key order
        const char* result;
    } rows[] = {
        {"/proj/x", {{"/PROJ", "P:"}, {"P:", "Q:"}}, "Q:/x"},  // later keys see earlier output
        {"/proj/x", {{"P:", "Q:"}, {"/PROJ", "P:"}}, "P:/x"},  // order matters
        {"/proj/x", {}, "/proj/x"},
        {"cabcAB", {{"ab", "X"}}, "cXcX"},  // anywhere, any case
        {"aa", {{"a", "aa"}}, "aaaa"},      // inserted text is not searched again
        {"/a/b", {{"/nothing", "/x"}}, "/a/b"},
        {"/Shows/s1", {{"/shows", "\\\\srv\\shows"}}, "\\\\srv\\shows/s1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        VxPathMap map;
        for (const auto& kv : r.map)
            map.addToDirectMap(kv.first, kv.second);
        VxPath p{VxString(r.path)};
        int kind = p.pathtype();
        EXPECT_EQ(text(p.translate(map)), r.result);
        EXPECT_EQ(text(p.value()), r.path);  // the object itself is unchanged
        EXPECT_EQ(p.pathtype(), kind);
    }
}

TEST(VxPathTest, TranslateSurvivesForgedMaps) {
    // A key listed without a value in the table is passed over.
    ForgedPathMap forged;
    // set() takes the value first and the key second, so this entry maps "/b" to "B:".
    forged.table.set(new VxString("B:"), VxString("/b"));
    forged.keys.pushOwned(new VxString("/a"));
    forged.keys.pushOwned(new VxString("/b"));
    forged.pack();
    VxPathMap map;
    ASSERT_EQ(map.unpack(forged.packContents(), forged.packSize()), 0);
    // Unpacking keeps the key that has no value, so translate() itself has to skip "/a".
    ASSERT_EQ(map.directmap_keys().length(), 2);
    EXPECT_EQ(text(VxPath(VxString("/a/b/c")).translate(map)), "/aB:/c");

    // A key whose value holds it, listed again and again, doubles the text each time:
    // a few rounds are fine, but growth past 1 MiB gives the path back unchanged.
    struct Row {
        // Three rounds give 8 bytes and 20 give 1048576, exactly the limit and still allowed; 21
        // would double that, so "x" comes back with length 1.
        int repeats;
        int length;  // of the result
    } rows[] = {{3, 8}, {20, 1 << 20}, {21, 1}, {64, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.repeats);
        ForgedPathMap doubling;
        doubling.table.set(new VxString("xx"), VxString("x"));
        for (int i = 0; i < r.repeats; ++i)
            doubling.keys.pushOwned(new VxString("x"));
        doubling.pack();
        VxPathMap m;
        ASSERT_EQ(m.unpack(doubling.packContents(), doubling.packSize()), 0);
        VxString out = VxPath(VxString("x")).translate(m);
        EXPECT_EQ(out.length(), r.length);
    }

    // Every key is a pass over the whole text: once the text is large, a key listed again
    // and again is refused when the passes together would scan more than 64 MiB.
    struct Passes {
        // Twenty "x" keys grow the text to 1 MiB and scan about 1 MiB in all. Each "y" key then
        // scans 1 MiB more: 40 of them make about 41 MiB and pass, 100 make about 101 MiB and are
        // refused.
        int repeats;
        int length;  // of the result
    } passes[] = {{40, 1 << 20}, {100, 1}};
    for (const Passes& r : passes) {
        SCOPED_TRACE(r.repeats);
        ForgedPathMap scanning;
        scanning.table.set(new VxString("xx"), VxString("x"));
        // "y" does not occur in the text, so its keys cost a scan without changing the length.
        scanning.table.set(new VxString("y"), VxString("y"));
        for (int i = 0; i < 20; ++i)
            scanning.keys.pushOwned(new VxString("x"));
        for (int i = 0; i < r.repeats; ++i)
            scanning.keys.pushOwned(new VxString("y"));
        scanning.pack();
        VxPathMap m;
        ASSERT_EQ(m.unpack(scanning.packContents(), scanning.packSize()), 0);
        EXPECT_EQ(VxPath(VxString("x")).translate(m).length(), r.length);
    }

    // One pass with a long value over a long path is refused before it is built.
    VxPathMap wide;
    // 1000 matches of 4096 bytes each would make 4096000 bytes, well over 1 MiB, from a single
    // key.
    wide.addToDirectMap("a", VxString(std::string(4096, 'v').c_str()));
    VxString path(std::string(1000, 'a').c_str());
    EXPECT_EQ(text(VxPath(path).translate(wide)), text(path));
}

}  // namespace
