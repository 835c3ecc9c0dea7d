#include "core/VxDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "core/VxStringList.h"
#include "tests/support/SmallStack.h"
#include "tests/support/TempDir.h"

namespace {

std::string text(const VxString& s) { return std::string(s.value(), size_t(s.length())); }
VxString vx(const std::string& s) { return VxString(s.data(), int(s.size())); }

bool present(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

unsigned permissions(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// What the system's own tools say the tree below dir weighs, links left out.
unsigned long long findSize(const std::string& dir) {
    std::string cmd = "find '" + dir + "' -mindepth 1 ! -type l -printf '%s\\n'";
    FILE* f = popen(cmd.c_str(), "r");
    if (f == nullptr) return ~0ULL;
    unsigned long long total = 0, n = 0;
    while (fscanf(f, "%llu", &n) == 1)
        total += n;
    pclose(f);
    return total;
}

class VxDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(outside.ok());
    }
    void mkdirs(std::initializer_list<const char*> names) {
        for (const char* n : names)
            ASSERT_EQ(::mkdir((dir / n).c_str(), 0755), 0) << n;
    }
    void link(const std::string& target, const char* name) {
        ASSERT_EQ(::symlink(target.c_str(), (dir / name).c_str()), 0) << name;
    }
    TempDir dir;
    TempDir outside;  // what links point to; must survive every remove
};

TEST_F(VxDirTest, Listing) {
    mkdirs({"sub"});
    dir.write("a", "1");
    dir.write("b", "22");
    link(outside.path(), "ln");
    VxDir d(vx(dir.path()));
    EXPECT_EQ(d.type(), 78);
    EXPECT_EQ(text(d.dir()), dir.path());
    std::multiset<std::string> names;
    for (int i = 0; i < d.length(); ++i)
        names.insert(text(*d.get(i)));
    EXPECT_EQ(names, (std::multiset<std::string>{".", "..", "a", "b", "ln", "sub"}));
    EXPECT_EQ(d.get(-1), nullptr);
    EXPECT_EQ(d.get(d.length()), nullptr);

    EXPECT_EQ(VxDir(vx(dir / "sub")).length(), 2);  // "." and ".."
    EXPECT_EQ(VxDir(vx(dir / "none")).length(), 0);
    EXPECT_EQ(VxDir(vx(dir / "a")).length(), 0);  // a file
}

TEST_F(VxDirTest, PathTests) {
    mkdirs({"sub"});
    dir.write("file", "x");
    link(dir / "sub", "to_dir");
    link(dir / "file", "to_file");
    link(dir / "gone", "dangling");
    ASSERT_EQ(::chmod((dir / "file").c_str(), 0777), 0);
    ASSERT_EQ(::chmod((dir / "sub").c_str(), 0775), 0);
    struct Row {
        const char* name;
        bool isdir, isfile, islink, fullaccess;
    } rows[] = {
        {"sub", true, false, false, false},      {"file", false, true, false, true},
        {"to_dir", true, false, true, false},    {"to_file", false, true, true, true},
        {"dangling", false, false, true, false}, {"none", false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        VxString p = vx(dir / r.name);
        EXPECT_EQ(VxDir::isdir(p), r.isdir);
        EXPECT_EQ(VxDir::isfile(p), r.isfile);
        EXPECT_EQ(VxDir::islink(p), r.islink);
        EXPECT_EQ(VxDir::fullaccess(p), r.fullaccess);
    }
}

TEST_F(VxDirTest, SizeMatchesFindAndSkipsLinks) {
    mkdirs({"a", "a/b", "a/b/c", "empty"});
    dir.write("top", std::string(1000, 't'));
    dir.write("a/one", std::string(3, 'x'));
    dir.write("a/b/c/deep", std::string(70000, 'd'));
    outside.write("huge", std::string(500000, 'h'));
    link(outside / "huge", "a/to_huge");
    link(outside.path(), "a/b/to_outside");
    unsigned long long expected = findSize(dir.path());
    ASSERT_NE(expected, ~0ULL);
    EXPECT_EQ(VxDir::size(vx(dir.path())), expected);
    EXPECT_GE(expected, 71003ULL);
    EXPECT_LT(expected, 500000ULL);
    EXPECT_EQ(VxDir::size(vx(dir / "empty")), 0u);
    EXPECT_EQ(VxDir::size(vx(dir / "none")), 0u);
}

TEST_F(VxDirTest, RemoveDeletesLinksWithoutFollowingThem) {
    outside.write("precious", "keep");
    mkdirs({"t", "t/sub", "t/sub/deeper"});
    dir.write("t/f", "1");
    dir.write("t/sub/deeper/g", "2");
    link(outside.path(), "t/sub/to_outside_dir");
    link(outside / "precious", "t/to_outside_file");
    link(outside / "gone", "t/dangling");
    VxDir t(vx(dir / "t"));
    EXPECT_EQ(t.remove(), 1);
    EXPECT_FALSE(present(dir / "t"));
    EXPECT_EQ(TempDir::read(outside / "precious"), "keep");
}

TEST_F(VxDirTest, RemoveDoesNotEnterADirectorySwappedForALink) {
    outside.write("precious", "keep");
    mkdirs({"t", "t/sub"});
    dir.write("t/sub/f", "1");
    VxDir t(vx(dir / "t"));  // lists "sub" as a directory
    ASSERT_EQ(::unlink((dir / "t/sub/f").c_str()), 0);
    ASSERT_EQ(::rmdir((dir / "t/sub").c_str()), 0);
    link(outside.path(), "t/sub");
    EXPECT_EQ(t.remove(), 1);
    EXPECT_FALSE(present(dir / "t"));
    EXPECT_EQ(TempDir::read(outside / "precious"), "keep");

    // A VxDir named through a link removes nothing behind it, however the name ends.
    link(outside.path(), "alias");
    for (const char* name : {"alias", "alias/", "alias//", "alias/.", "alias/./"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(VxDir(vx(dir / name)).remove(), 1);
        EXPECT_EQ(TempDir::read(outside / "precious"), "keep");
        EXPECT_TRUE(VxDir::islink(vx(dir / "alias")));
    }

    // A real directory named with a trailing "/" goes as a whole.
    mkdirs({"u"});
    dir.write("u/f", "1");
    EXPECT_EQ(VxDir(vx(dir / "u/")).remove(), 1);
    EXPECT_FALSE(present(dir / "u"));
}

TEST_F(VxDirTest, RemoveSeesOnlyTheListingAndGoesDeep) {
    runOnSmallStack([&] {
        mkdirs({"t"});
        dir.write("t/old", "1");
        VxDir t(vx(dir / "t"));
        dir.write("t/new", "2");  // made after the listing: not seen
        EXPECT_EQ(t.remove(), 1);
        EXPECT_FALSE(present(dir / "t/old"));
        EXPECT_TRUE(present(dir / "t/new"));

        // A chain far deeper than any sensible recursion budget.
        std::string p = dir / "deep";
        ASSERT_EQ(::mkdir(p.c_str(), 0755), 0);
        std::string rel = "deep";
        for (int i = 0; i < 300; ++i) {
            rel += "/d";
            ASSERT_EQ(::mkdir((dir / rel).c_str(), 0755), 0);
        }
        dir.write(rel + "/leaf", "x");
        EXPECT_EQ(VxDir(vx(p)).remove(), 1);
        EXPECT_FALSE(present(p));
        EXPECT_EQ(VxDir(vx(dir / "none")).remove(), 1);
    });
}

TEST_F(VxDirTest, MakeOpensEveryPermissionBit) {
    mode_t old = umask(022);
    VxDir d(vx(dir / "m"));
    EXPECT_TRUE(d.make(0700));
    EXPECT_EQ(permissions(dir / "m"), 0777u);
    ASSERT_EQ(::chmod((dir / "m").c_str(), 0700), 0);
    EXPECT_FALSE(d.make(0777));  // already there; the bits are opened all the same
    EXPECT_EQ(permissions(dir / "m"), 0777u);

    // Never through a link: the directory behind it keeps its bits.
    ASSERT_EQ(::chmod(outside.path().c_str(), 0700), 0);
    link(outside.path(), "alias");
    for (const char* name : {"alias", "alias/", "alias/."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(VxDir(vx(dir / name)).make(0777));
        EXPECT_EQ(permissions(outside.path()), 0700u);
    }

    // A real directory named with a trailing "/" is opened up as usual.
    ASSERT_EQ(::chmod((dir / "m").c_str(), 0700), 0);
    EXPECT_FALSE(VxDir(vx(dir / "m/")).make(0777));
    EXPECT_EQ(permissions(dir / "m"), 0777u);
    umask(old);
}

TEST_F(VxDirTest, StaticMakeCreatesEveryMissingComponent) {
    mode_t old = umask(022);
    dir.write("file", "x");
    struct Row {
        std::string path;
        int result;
        std::string created;  // checked to be a 0777 directory, empty for none
    } rows[] = {
        {dir / "x/y/z", 1, dir / "x/y/z"},
        {dir / "x//y/w/", 1, dir / "x/y/w"},
        {dir / "p\\q", 1, dir / "p/q"},  // a backslash separates too
        {dir / "file/sub", 1, ""},
        {"", 0, ""},
        {"///", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(VxDir::make(vx(r.path), 0), r.result);
        if (!r.created.empty()) {
            EXPECT_TRUE(VxDir::isdir(vx(r.created)));
            EXPECT_EQ(permissions(r.created), 0777u);
            EXPECT_EQ(permissions(r.created.substr(0, r.created.rfind('/'))), 0777u);
        }
    }

    // A relative path is created below the working directory.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    int made = VxDir::make("rel/a", 0);
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(VxDir::isdir(vx(dir / "rel/a")));
    umask(old);
}

// openBelow walks from the root's descriptor one level at a time: a link at any level
// below the root ends the walk, whatever it points to.
TEST_F(VxDirTest, OpenBelowNeverFollowsALinkBelowTheRoot) {
    mode_t old = umask(022);
    mkdirs({"root", "root/a", "root/a/b"});
    dir.write("root/file", "x");
    link(outside.path(), "root/ln");
    link("a", "root/rel");
    ::mkdir((outside / "b").c_str(), 0755);
    link(dir / "root", "alias");  // the root itself may be a link
    const std::string root = dir / "root";
    struct Row {
        std::string root, path;
        bool opens;
    } rows[] = {
        {root, root, true},
        {root, root + "/a/b", true},
        {root, root + "//a/./b", false},  // "." is no level of the tree
        {root, root + "//a//b/", true},
        {dir / "alias", dir / "alias/a/b", true},
        {root, root + "/ln", false},
        {root, root + "/ln/b", false},
        {root, root + "/rel/b", false},
        {root, root + "/a/../ln", false},
        {root, root + "/file", false},
        {root, root + "/missing", false},
        {root, root + "x/a", false},       // beside the root, not below it
        {root, dir / "other/a", false},    // elsewhere
        {root, root.substr(0, 3), false},  // shorter than the root
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        int fd = VxDir::openBelow(vx(r.root), vx(r.path), false);
        EXPECT_EQ(fd >= 0, r.opens);
        if (fd >= 0) ::close(fd);
    }

    // With make, missing levels are created open to all, existing ones opened up; a link
    // stops the walk and nothing is made or changed behind it.
    ASSERT_EQ(::chmod((dir / "root/a").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(outside.path().c_str(), 0700), 0);
    int fd = VxDir::openBelow(vx(root), vx(root + "/a/n1/n2"), true);
    EXPECT_GE(fd, 0);
    ::close(fd);
    for (const char* level : {"root/a", "root/a/n1", "root/a/n1/n2"})
        EXPECT_EQ(permissions(dir / level), 0777u) << level;
    EXPECT_EQ(permissions(dir / "root"), 0755u);  // the root is never touched
    EXPECT_EQ(VxDir::openBelow(vx(root), vx(root + "/ln/new"), true), -1);
    EXPECT_EQ(VxDir::openBelow(vx(root), vx(root + "/ln"), true), -1);
    EXPECT_FALSE(present(outside / "new"));
    EXPECT_EQ(permissions(outside.path()), 0700u);
    umask(old);
}

}  // namespace
