#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <string>

#include "core/VxFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestRecord.h"
#include "tests/support/VxPackTestPeer.h"

namespace {

std::string text(const VxString& s) { return std::string(s.value(), size_t(s.length())); }
VxString vx(const std::string& s) { return VxString(s.data(), int(s.size())); }
// The record's packed bytes: equal for records with equal fields.
std::string packed(VxPack& r) {
    r.pack();
    return std::string(r.packContents(), size_t(r.packSize()));
}

class VxPackArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        // A record worth archiving: a file read from disk.
        record.read(vx(dir.write("scene.txt", contents)));
        ASSERT_EQ(text(record.data()), contents);
    }
    void expectSameAsRecord(const VxFile& back) {
        EXPECT_EQ(text(back.name()), "scene.txt");
        EXPECT_EQ(text(back.source()), text(record.source()));
        EXPECT_EQ(text(back.data()), contents);
    }
    TempDir dir;
    std::string contents = "frames 1-100 <&> 'quoted' \"double\"\nsecond line";
    VxFile record;
};

TEST_F(VxPackArchiveTest, BinaryRoundTrip) {
    std::string p = dir / "a.bin";
    int size = record.archive(vx(p));
    EXPECT_GT(size, 4);
    EXPECT_EQ(record.packSize(), 0);  // no buffer left behind
    EXPECT_EQ(VxFile::size(vx(p)), size);
    record.pack();
    EXPECT_EQ(TempDir::read(p), std::string(record.packContents(), size_t(record.packSize())));

    VxFile back;
    EXPECT_EQ(back.recover(vx(p)), size);
    expectSameAsRecord(back);
    EXPECT_EQ(back.packSize(), 0);
}

TEST_F(VxPackArchiveTest, XmlRoundTrip) {
    std::string p = dir / "a.xml";
    int size = record.archiveXML(vx(p));
    EXPECT_EQ(record.packSize(), 0);
    std::string file = TempDir::read(p);
    EXPECT_EQ(int(file.size()), size);
    EXPECT_EQ(file.compare(0, 21, "<version>1</version>\n"), 0);
    EXPECT_EQ(file.substr(file.size() - 9), "</object>");  // no line feed after it

    VxFile back;
    EXPECT_EQ(back.recoverXML(vx(p)), size + 15);
    expectSameAsRecord(back);
    EXPECT_EQ(back.packSize(), 0);
}

// A record that cannot be packed whole (a write past INT32_MAX bytes, stood for by the
// output buffer seam) is not archived: no file, and 0 as the result.
struct Overfull : VxPack {
    void encode() override {
        refusedWrite([this] { store(2, 2); });
    }
    void encodeXML() override {
        refusedWrite([this] { storeXML("b", 2); });
    }
    template <class F>
    void refusedWrite(F write) {
        const int written = VxPackTestPeer::written(*this);
        VxPackTestPeer::setWritten(*this, INT32_MAX - 4);
        write();
        VxPackTestPeer::setWritten(*this, written);
    }
};

TEST_F(VxPackArchiveTest, IncompleteRecordIsNotArchived) {
    Overfull r;
    EXPECT_EQ(r.archive(vx(dir / "a.bin")), 0);
    EXPECT_EQ(r.archiveXML(vx(dir / "a.xml")), 0);
    EXPECT_FALSE(VxFile::exists(vx(dir / "a.bin")));
    EXPECT_FALSE(VxFile::exists(vx(dir / "a.xml")));
    EXPECT_EQ(r.packSize(), 0);
}

// A record holding a text that no XML reader takes back (Latin-1, a terminal colour
// code) is not archived in XML: 0, no file made, and an archive already at the path keeps
// its bytes. The binary form carries the same text.
TEST_F(VxPackArchiveTest, XmlArchiveOfAnUnreadableTextIsRefused) {
    const std::string old = dir / "old.xml";
    ASSERT_GT(record.archiveXML(vx(old)), 0);
    const std::string before = TempDir::read(old);
    for (const char* given : {"caf\xe9", "red \x1b[31m"}) {
        const std::string bad = given;
        SCOPED_TRACE(bad);
        VxFile holding;
        holding.read(vx(dir.write("bad.txt", bad)));
        ASSERT_EQ(text(holding.data()), bad);
        EXPECT_EQ(holding.archiveXML(vx(old)), 0);
        EXPECT_EQ(TempDir::read(old), before);
        EXPECT_EQ(holding.archiveXML(vx(dir / "new.xml")), 0);
        EXPECT_FALSE(VxFile::exists(vx(dir / "new.xml")));
        EXPECT_EQ(holding.packSize(), 0);

        const std::string binary = dir / "bad.bin";
        ASSERT_GT(holding.archive(vx(binary)), 0);
        VxFile back;
        ASSERT_GT(back.recover(vx(binary)), 0);
        EXPECT_EQ(text(back.data()), bad);
    }
    VxFile back;
    EXPECT_EQ(back.recoverXML(vx(old)), static_cast<int>(before.size()) + 15);
    expectSameAsRecord(back);
}

TEST_F(VxPackArchiveTest, FailuresGiveZero) {
    ASSERT_EQ(access("/dev/full", W_OK), 0) << "needs /dev/full";
    std::string nowhere = dir / "no/such/dir/a";
    EXPECT_EQ(record.archive(vx(nowhere)), 0);
    EXPECT_EQ(record.archiveXML(vx(nowhere)), 0);
    EXPECT_EQ(record.archive("/dev/full"), 0);  // opened, but the write fails
    EXPECT_EQ(record.archiveXML("/dev/full"), 0);
    EXPECT_EQ(record.packSize(), 0);

    struct Row {
        const char* label;
        std::string path;
    } rows[] = {
        {"missing", dir / "none"},
        {"directory", dir.path()},
        {"shorter than a format word", dir.write("short", std::string("\0\0\1", 3))},
        {"empty", dir.write("empty", "")},
        {"wrong format word", dir.write("word", std::string("\0\0\0\2\0\0\0\3\0\0\0\0", 12))},
        {"not XML", dir.write("junk", "<version>1</version><object")},
        {"XML without a version", dir.write("nover", "<object type = 'file'></object>")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        VxFile back;
        EXPECT_EQ(back.recover(vx(r.path)), 0);
        EXPECT_EQ(back.recoverXML(vx(r.path)), 0);
        EXPECT_EQ(text(back.data()), "");
    }
}

TEST_F(VxPackArchiveTest, PartialDecodeKeepsWhatItTook) {
    // A name field followed by a field cut short: the name is taken, then decoding ends,
    // and the file is refused, as it cannot be whole.
    std::string bytes = std::string(
        "\0\0\0\1"
        "\0\0\0\3\0\0\0\1"
        "x"
        "\0\1\0\3\0\0\0\x09"
        "ab",
        19);
    VxFile back;
    EXPECT_EQ(back.recover(vx(dir.write("cut", bytes))), 0);
    EXPECT_EQ(text(back.name()), "x");
    EXPECT_EQ(text(back.data()), "");
}

// A binary archive cut at every length. A cut inside a value (a field header of 1 to 3
// bytes, a text or nested record shorter than its length says, a number missing bytes)
// cannot be a whole file and is refused. A cut at a field boundary of the record cannot
// be told from a shorter record an older writer made: it reads as a message reads the
// same bytes.
TEST_F(VxPackArchiveTest, BinaryArchiveCutShortIsRefusedUnlessAtAFieldBoundary) {
    TestRecord record;
    fillEveryField(record);
    const std::string p = dir / "whole";
    const int size = record.archive(vx(p));
    const std::string bytes = TempDir::read(p);
    // The format word, then the fields: int 8 bytes, char 5, text 8 + 13, nested record
    // 12 + 63 (its own int, text, record of 12 + 24 and flag), float 8, flag 5, int64 12,
    // text 8 + 4.
    ASSERT_EQ(size, 150);
    const std::set<int> boundaries = {12, 17, 38, 113, 121, 126, 138, 150};
    for (int length = 0; length <= size; ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        const std::string cut = dir.write("cut", bytes.substr(0, size_t(length)));
        TestRecord back;
        const int got = back.recover(vx(cut));
        if (boundaries.count(length) == 0) {
            EXPECT_EQ(got, 0);
            continue;
        }
        EXPECT_EQ(got, length);
        TestRecord message;
        ASSERT_EQ(message.unpack(const_cast<char*>(bytes.data()), length), int(VxPack::Unpacked));
        EXPECT_EQ(packed(back), packed(message));
    }
}

// An XML archive cut at any length fails, also where what is left is a whole document
// that holds no record (the version element alone).
TEST_F(VxPackArchiveTest, XmlArchiveCutShortOrWithoutARecordIsRefused) {
    const std::string p = dir / "whole.xml";
    const int size = record.archiveXML(vx(p));
    const std::string file = TempDir::read(p);
    ASSERT_EQ(int(file.size()), size);
    for (int length = 0; length < size; ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        VxFile back;
        EXPECT_EQ(back.recoverXML(vx(dir.write("cut.xml", file.substr(0, size_t(length))))), 0);
    }
    for (const char* noRecord :
         {"<version>1</version>", "<version>1</version>\n", "<version>1</version>\n<note/>"}) {
        SCOPED_TRACE(noRecord);
        VxFile back;
        EXPECT_EQ(back.recoverXML(vx(dir.write("empty.xml", noRecord))), 0);
    }
    VxFile back;
    EXPECT_EQ(back.recoverXML(vx(p)), size + 15);
    expectSameAsRecord(back);
}

// Whatever the file holds, a recovering record gives up the bytes of its last pack.
TEST_F(VxPackArchiveTest, RecoveringLeavesNoBuffer) {
    std::string bin = dir / "r.bin";
    std::string xml = dir / "r.xml";
    ASSERT_GT(record.archive(vx(bin)), 0);
    ASSERT_GT(record.archiveXML(vx(xml)), 0);
    struct Row {
        const char* label;
        std::string path;
        bool xml;
    } rows[] = {
        {"binary", bin, false},
        {"XML", xml, true},
        {"missing", dir / "none", false},
        {"missing XML", dir / "none", true},
        {"shorter than a format word", dir.write("short2", std::string("\0\0\1", 3)), false},
        {"not XML", dir.write("junk2", "<version>1</version><object"), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        VxFile back;
        back.pack();
        ASSERT_GT(back.packSize(), 0);
        if (r.xml)
            back.recoverXML(vx(r.path));
        else
            back.recover(vx(r.path));
        EXPECT_EQ(back.packContents(), nullptr);
        EXPECT_EQ(back.packSize(), 0);
    }
}

}  // namespace
