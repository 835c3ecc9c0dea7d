/*
 * Checks how a message record and the records it carries are encoded, decoded, copied and cleared.
 * Most tests build bytes by hand with RecordBytes or pack a live record, then read the result back
 * through the small field walker below or through a second message. The content slot gets the
 * closest attention: when its field is written, who frees the record in it, and what a decode
 * leaves there when the bytes are bad. The factory tests tie the class numbers to the records made
 * for them. The last test swaps frames and a datagram with a Python script, so the format is also
 * checked against code that does not share this encoder.
 */
#include "net/VxMessage.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/VxConfigHash.h"
#include "core/VxHostname.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "net/VxConnection.h"
#include "net/VxDomain.h"
#include "net/VxFrame.h"
#include "net/VxIntro.h"
#include "net/VxMessageFactory.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestRecord.h"

namespace {

// The fields of a packed record's top level, in order: id and, for an int, its value.
struct TopField {
    int id;
    // Zero for a field that is not an int, so a zero here does not prove that an int was present.
    int value;
};
// Walks the fields without decoding them, so tests can see order and presence apart from the
// decoder. Nested records are stepped over, not entered. It expects complete, well-formed bytes,
// such as the encoder's own output: only the four-byte field head is checked against the size.
std::vector<TopField> topFields(const std::string& packed) {
    std::vector<TopField> fields;
    // The first four bytes come before any field. After them each field opens with a two-byte id
    // and a two-byte kind.
    size_t pos = 4;
    while (pos + 4 <= packed.size()) {
        const int id = _rc_int16(&packed[pos]);
        const int kind = _rc_int16(&packed[pos + 2]);
        pos += 4;
        fields.push_back({id, kind == 1 ? _rc_int32(&packed[pos]) : 0});
        if (kind == 1) pos += 4;
        // A string is a four-byte length and then its bytes, so "abc" moves pos by 4 + 3 = 7 after
        // the head.
        if (kind == 3) pos += 4 + static_cast<size_t>(_rc_int32(&packed[pos]));
        // A nested record has its class number first and its length second, hence the length is
        // read at pos + 4 and eight bytes are added to it.
        if (kind == 4) pos += 8 + static_cast<size_t>(_rc_int32(&packed[pos + 4]));
    }
    return fields;
}

// Keeps the order of the bytes and any repeated id, so comparing the whole vector also catches a
// field that is moved or written twice.
std::vector<int> fieldIds(const std::string& packed) {
    std::vector<int> ids;
    for (const TopField& f : topFields(packed))
        ids.push_back(f.id);
    return ids;
}

// The value of the int field id (the first of that id).
int intField(const std::string& packed, int id) {
    for (const TopField& f : topFields(packed))
        if (f.id == id) return f.value;
    // No field has this id. INT_MIN keeps that apart from a real 0, which is also what a non-int
    // field gives.
    return INT_MIN;
}

TEST(VxMessage, FieldTablesAreTheFormats) {
    VxMessage m;
    const int pack = VxPack::FieldPack, str = VxPack::FieldString, num = VxPack::FieldInt;
    // Row order is encoding order, not id order: 4 stands before 7 and after 6. Id 3, the content,
    // has no row because the message writes it separately and only when a record is attached.
    EXPECT_EQ(fieldRows(m), (std::vector<FieldRow>{{1, "tag", num, 0},
                                                   {2, "user", str, 0},
                                                   {5, "domain", str, 0},
                                                   {6, "mac_address", pack, vxtype::VxMacAddress},
                                                   {4, "content_type", num, 0},
                                                   {7, "version", num, 0},
                                                   {8, "vexo_domain", str, 0},
                                                   {9, "vexo_region", str, 0}}));
    EXPECT_EQ(fieldTableFaults(m), "");
    VxIntro intro;
    EXPECT_EQ(fieldRows(intro), (std::vector<FieldRow>{{1, "values", str, 0}}));
    VxDomain domain;
    EXPECT_EQ(fieldRows(domain),
              (std::vector<FieldRow>{{1, "name", str, 0}, {2, "id", num, 0}, {3, "region", str, 0}}));
    EXPECT_EQ(m.type(), 7);
    EXPECT_EQ(intro.type(), 170);
    EXPECT_EQ(domain.type(), 62);
}

// Covers the three states of the content slot: never filled, filled, and emptied again. Field 3
// must appear only in the second, directly after field 4.
TEST(VxMessage, EncodesTheContentInItsPlaceOnlyWhenAttached) {
    VxMessage empty(100);
    std::string bytes = packedBytes(empty);
    EXPECT_EQ(fieldIds(bytes), (std::vector<int>{1, 2, 5, 6, 4, 7, 8, 9}));
    EXPECT_EQ(intField(bytes, 1), 100);
    EXPECT_EQ(intField(bytes, 4), 0);
    EXPECT_EQ(intField(bytes, 7), 530);

    // Declared outside the inner block so that it outlives the message and can be inspected once
    // the message is gone.
    VxStringList query;
    query.push(new VxString("a"));
    {
        VxMessage lent(100);
        lent.content(&query);
        EXPECT_EQ(fieldIds(packedBytes(lent)), (std::vector<int>{1, 2, 5, 6, 4, 3, 7, 8, 9}));
        // Detaching drops the record but not its type: the next encoding still names the string
        // list in field 4 while field 3 is absent. A query must be detached like this before the
        // message ends, since it is a local and was not made with new.
        lent.content(nullptr);
        bytes = packedBytes(lent);
        EXPECT_EQ(fieldIds(bytes), (std::vector<int>{1, 2, 5, 6, 4, 7, 8, 9}));
        EXPECT_EQ(intField(bytes, 4), vxtype::VxStringList);
        EXPECT_EQ(lent.contenttype(), vxtype::VxStringList);
    }
    EXPECT_EQ(query.length(), 1);  // the message left the lent record alone

    std::string xml = xmlText(empty);
    const char* order[] = {"<tag>",          "<user>",    "<domain>",      "<mac_address>",
                           "<content_type>", "<version>", "<vexo_domain>", "<vexo_region>"};
    size_t at = 0;
    for (const char* element : order) {
        // Each search starts where the last element was found, so an element that exists but comes
        // too early is reported as missing.
        size_t found = xml.find(element, at);
        ASSERT_NE(found, std::string::npos) << element;
        at = found;
    }
    // The closing bracket matters here, because <content_type> is present and must not count as a
    // match.
    EXPECT_EQ(xml.find("<content>"), std::string::npos);
}

// A reply: the head fields, then contentField, then version 999, farm domain "new" and
// region "newer".
std::string reply(int contentType, const RecordBytes& contentField) {
    // The content field is passed in already encoded and appended as it is, so a caller can supply
    // a broken one and still have good fields after it.
    RecordBytes b;
    b.integer(1, 1).text(2, "bob").text(5, "dom").nested(6, 155, RecordBytes().text(1, "00:11:22:33:44:55"));
    b.integer(4, contentType).raw(contentField.b);
    b.integer(7, 999).text(8, "new").text(9, "newer");
    return b.packed();
}

// Each row spoils the content field in one way and states what survives. Once a nested record's
// class number has been read, the old content is gone, even if the length then proves bad or cut
// short. If the field is not a record, or its class number is incomplete, the old content stays.
// The read reports Unpacked in every row, so a caller cannot detect these cases from the return
// value.
TEST(VxMessage, ContentFieldsThatCannotBeReadEndTheDecode) {
    const RecordBytes intro = RecordBytes().text(1, "hi");
    // The stated length is independent of the bytes that follow, which lets a row claim -1 or 1000
    // for the same short introduction.
    auto content = [&](int code, int64_t length) {
        return RecordBytes().tag(3, 4).i32(code).i32(length).raw(intro.b);
    };
    struct Row {
        const char* name;
        std::string bytes;
        bool oldContentKept;
        bool newContent;
        bool laterFieldsRead;
        const char* log;
    } rows[] = {
        {"Good", reply(170, content(170, intro.size())), false, true, true, ""},
        {"Unregistered", reply(170, content(9999, intro.size())), false, false, false,
         "trying to decode unregistered class: 9999\n"},
        {"NegativeLength", reply(170, content(170, -1)), false, false, false, ""},
        {"Overlong", reply(170, content(170, 1000)), false, false, false, ""},
        {"NotARecord", reply(170, RecordBytes().integer(3, 170)), true, false, true, ""},
        {"ClassCut", RecordBytes().integer(1, 1).tag(3, 4).i16(0).packed(), true, false, false, ""},
        {"LengthCut", RecordBytes().integer(1, 1).tag(3, 4).i32(170).i16(0).packed(), false, false, false,
         ""},
    };
    for (const Row& r : rows) {
        LogCapture log;
        VxMessage m;
        // 350 and "keep" differ from the reply's 999 and "new", so they show whether the fields
        // after the content were reached.
        m.version(350);
        m.vexodomain(VxString("keep"));
        VxIntro* old = new VxIntro(VxString("old"));
        m.content(old);
        EXPECT_EQ(readPacked(m, r.bytes), VxPack::Unpacked) << r.name;
        if (r.oldContentKept) {
            // The old pointer is only compared, not followed, since in the other rows the message
            // no longer holds that record.
            EXPECT_EQ(m.content(), old) << r.name;
        } else if (r.newContent) {
            ASSERT_NE(m.content(), nullptr) << r.name;
            EXPECT_EQ(static_cast<VxIntro*>(m.content())->value(), VxString("hi")) << r.name;
        } else {
            EXPECT_EQ(m.content(), nullptr) << r.name;
        }
        EXPECT_EQ(m.version(), r.laterFieldsRead ? 999 : 350) << r.name;
        EXPECT_EQ(m.vexodomain(), VxString(r.laterFieldsRead ? "new" : "keep")) << r.name;
        std::string text = log.text();
        // Only the end of the log is compared, so text ahead of the message does not matter. A row
        // with an empty log text skips the check; it does not claim that nothing was logged.
        if (*r.log != 0) {
            ASSERT_GE(text.size(), std::strlen(r.log)) << r.name;
            EXPECT_EQ(text.substr(text.size() - std::strlen(r.log)), r.log) << r.name;
        }
    }
}

// Decoding updates a message in place and does not reset it first, so a reused message carries old
// values into the next read wherever the data has no field for them.
TEST(VxMessage, DecodingKeepsWhatTheDataDoesNotCarry) {
    VxMessage m;
    m.version(350);
    m.user(VxString("me"));
    VxIntro* old = new VxIntro(VxString("old"));
    m.content(old);
    EXPECT_EQ(readPacked(m, RecordBytes().integer(1, 4).text(2, "").packed()), VxPack::Unpacked);
    EXPECT_EQ(m.tag(), 4);
    EXPECT_EQ(m.version(), 350);
    EXPECT_EQ(m.user(), VxString("me"));
    EXPECT_EQ(m.content(), old);  // no content field: the content stays

    // A reply naming a host to ask instead.
    RecordBytes host = RecordBytes().text(1, "supe2");
    EXPECT_EQ(readPacked(m, reply(63, RecordBytes().nested(3, 63, host))), VxPack::Unpacked);
    // From here on the old introduction has been replaced, so the pointer to it must not be used
    // again.
    ASSERT_NE(m.content(), nullptr);
    EXPECT_EQ(m.content()->type(), 63);
    EXPECT_EQ(m.contenttype(), 63);
    EXPECT_NE(dynamic_cast<VxHostname*>(m.content()), nullptr);
}

// The content type must follow the class number inside the content field, whatever field 4 claims.
// Code that chooses a cast by contenttype() depends on this: trusting the 63 would treat an
// introduction as a host name.
TEST(VxMessage, AForgedContentTypeNeverNamesAnotherClass) {
    RecordBytes intro = RecordBytes().text(1, "not a host");
    // Field 4 says host name (63); the content is an introduction (170), before and after.
    std::string before = reply(63, RecordBytes().nested(3, 170, intro));
    // Puts field 4 after the content, so a late value could overwrite the type already taken from
    // the record itself. The result must still be 170.
    RecordBytes after;
    after.integer(1, 1).nested(3, 170, intro).integer(4, 63);
    for (const std::string& bytes : {before, after.packed()}) {
        VxMessage m;
        EXPECT_EQ(readPacked(m, bytes), VxPack::Unpacked);
        ASSERT_NE(m.content(), nullptr);
        EXPECT_EQ(m.contenttype(), 170);
        // Encoding the message again writes the corrected type, so the false 63 is not passed on.
        EXPECT_EQ(intField(packedBytes(m), 4), 170);
        EXPECT_NE(dynamic_cast<VxIntro*>(m.content()), nullptr);
    }
}

// Copying a message is a lossy operation that logs an error. The user and version come across, the
// address turns blank, and the content is a fresh record of the same class without its data: three
// strings in, length 0 out.
TEST(VxMessage, CopyGivesAnEmptyRecordOfTheSameClass) {
    LogCapture log;
    VxMessage m(1);
    m.user(VxString("u"));
    m.address(VxAddress(VxString("10.0.0.1")));
    m.version(600);
    VxStringList* three = new VxStringList;
    for (const char* s : {"a", "b", "c"})
        three->push(new VxString(s));
    m.content(three);

    VxMessage copy(m);
    ASSERT_NE(copy.content(), nullptr);
    EXPECT_NE(copy.content(), three);
    EXPECT_EQ(copy.content()->type(), vxtype::VxStringList);
    EXPECT_EQ(static_cast<VxStringList*>(copy.content())->length(), 0);
    EXPECT_EQ(copy.user(), VxString("u"));
    EXPECT_EQ(copy.version(), 600);
    EXPECT_TRUE(copy.address().blank());
    EXPECT_NE(log.text().find("ERROR: using message copy\n"), std::string::npos);

    VxMessage& self = m;
    // Self-assignment has to leave the message as it was. If it behaved like the copy above, the
    // list would be emptied and the address lost.
    m = self;
    EXPECT_EQ(m.content(), three);
    EXPECT_EQ(three->length(), 3);
    EXPECT_EQ(m.address().stringvalue(), VxString("10.0.0.1"));
}

// Counts destructor runs of the two types below. It is shared between them, so a test resets it
// before use.
int g_deleted = 0;
struct CountedConfigHash : VxConfigHash {
    ~CountedConfigHash() override { ++g_deleted; }
};
struct CountedTestRecord : TestRecord {
    ~CountedTestRecord() override { ++g_deleted; }
};

// Clearing frees the content only if the factory has its class number. Any other record is
// detached and logged as a possible leak, and its owner remains responsible for it. The content
// type outlives the record, so a non-zero type does not mean that content is present.
TEST(VxMessage, ClearDeletesOnlyClassesTheFactoryKnows) {
    LogCapture log;
    g_deleted = 0;
    VxMessage m;
    m.content(new CountedConfigHash);  // says 51, as a configuration list does
    m.clear();
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(m.content(), nullptr);
    EXPECT_EQ(m.contenttype(), 51);

    // A local object with number 1003, which the factory does not have. Deleting it would be an
    // error in itself, so the count must stay at 1 after the clear.
    CountedTestRecord own;
    m.content(&own);
    m.clear();
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(m.content(), nullptr);
    EXPECT_NE(log.text().find("ERROR: possible memory leak in message module; content-type[1003]\n"),
              std::string::npos);
}

// Unlike the packed decoder, the XML reader does not create the content record. The caller has to
// attach one of the right class beforehand, or the content is dropped while its type, 170, is
// still recorded.
TEST(VxMessage, XmlContentGoesOnlyIntoAnAttachedRecord) {
    VxMessage source(5);
    source.content(new VxIntro(VxString("hello")));
    source.vexoregion(VxString("west"));
    std::string xml = xmlText(source);
    EXPECT_NE(xml.find("<content>"), std::string::npos);

    VxMessage fresh;
    EXPECT_EQ(readXML(fresh, xml), VxPack::UnpackedXML);
    EXPECT_EQ(fresh.tag(), 5);
    EXPECT_EQ(fresh.vexoregion(), VxString("west"));
    EXPECT_EQ(fresh.content(), nullptr);
    EXPECT_EQ(fresh.contenttype(), 170);

    VxMessage ready;
    ready.content(new VxIntro);
    EXPECT_EQ(readXML(ready, xml), VxPack::UnpackedXML);
    EXPECT_EQ(static_cast<VxIntro*>(ready.content())->value(), VxString("hello"));
}

// The classes a message may carry: 41 of the lower layers and messaging, 37 farm records
// and the farm domain, and the job graph (a graph submission's answer).
const std::set<int> allClasses = {
    1,   4,  5,  14, 15,  16,  17,  18,  19,  25,  26,  32,  33,  34,  35,  36,  37,  43,  45,  47,
    50,  51, 52, 55, 56,  59,  105, 119, 120, 121, 130, 133, 134, 152, 153, 155, 170, 175, 176, 197,
    200, 9,  12, 63, 64,  181, 11,  28,  67,  93,  94,  91,  92,  21,  24,  38,  39,  169, 189, 190,
    30,  48, 60, 69, 132, 198, 188, 95,  96,  54,  201, 202, 203, 204, 171, 172, 173, 62,  113};

TEST(VxMessage, TheFactoryMakesExactlyItsClasses) {
    // A number listed twice would vanish in the set, so the size check guards the list above
    // against a slip when a class is added.
    ASSERT_EQ(allClasses.size(), 79u);
    std::vector<int> numbers = vxfactory::numbers();
    std::set<int> table(numbers.begin(), numbers.end());
    EXPECT_EQ(table.size(), numbers.size());  // no number twice
    EXPECT_EQ(table, allClasses);
    // Mixes gaps between known numbers with the extremes of int; the loop below then adds the
    // whole range from 0 to 210, past the highest known number, 204.
    std::vector<int> probe = {INT_MIN, -1, 0,  2,   3,   6,   7,   8,      13,     20,
                              22,      65, 71, 112, 177, 199, 205, 200000, INT_MAX};
    for (int n = 0; n <= 210; ++n)
        probe.push_back(n);
    LogCapture log;
    for (int n : probe) {
        const bool expected = allClasses.count(n) == 1;
        EXPECT_EQ(vxfactory::registered(n), expected) << n;
        // The caller owns what mapobj returns, and gets null for an unknown number. registered()
        // and mapobj() must agree on each number, or a class could be announced as known and then
        // fail to be made.
        VxPack* record = VxMessage::mapobj(n);
        EXPECT_EQ(record != nullptr, expected) << n;
        if (record != nullptr) {
            EXPECT_EQ(record->type(), n);
        }
        delete record;
    }
    EXPECT_NE(log.text().find("trying to decode unregistered class: -1\n"), std::string::npos);
    // A VxConfigHash also reports 51, so the number alone does not identify one class. What the
    // factory makes for it must be usable as a VxConfigList.
    VxPack* list = VxMessage::mapobj(51);
    EXPECT_NE(dynamic_cast<VxConfigList*>(list), nullptr);
    delete list;
}

// Sends a default-made record of each class through a full encode and decode. Comparing the bytes
// of both messages covers the fields without the test knowing any class in detail, and a newly
// registered class is included automatically.
TEST(VxMessage, EveryRegisteredClassTravelsAsContent) {
    for (int n : vxfactory::numbers()) {
        VxMessage out(1);
        // The message takes over the new record, so it is not deleted here.
        out.content(VxMessage::mapobj(n));
        std::string bytes = packedBytes(out);
        VxMessage in;
        EXPECT_EQ(readPacked(in, bytes), VxPack::Unpacked) << n;
        ASSERT_NE(in.content(), nullptr) << n;
        EXPECT_EQ(in.contenttype(), n);
        EXPECT_EQ(packedBytes(in), bytes) << n;
    }
}

TEST(VxMessage, IntroAndDomainRecords) {
    VxIntro intro(VxString("abc"));
    EXPECT_EQ(packedBytes(intro), RecordBytes().text(1, "abc").packed());
    EXPECT_EQ(xmlText(intro),
              "<version>1</version>\n<object type = 'intro'>\n\t<values>abc</values>\n</object>");
    VxDomain domain;
    // A domain without an id carries -1, and the field is still written.
    EXPECT_EQ(packedBytes(domain), RecordBytes().text(1, "").integer(2, -1).text(3, "").packed());
    // The constructor takes name, region, id, while the encoded order is name, id, region. Reading
    // the record back shows that the two orders are not confused.
    VxDomain full(VxString("farm"), VxString("east"), 7), back;
    EXPECT_EQ(readPacked(back, packedBytes(full)), VxPack::Unpacked);
    EXPECT_EQ(back.value(), VxString("farm"));
    EXPECT_EQ(back.region(), VxString("east"));
    EXPECT_EQ(back.id(), 7);
    EXPECT_EQ(VxDomain(VxString("x"), VxString("y")).id(), -1);
}

// ---- with an independent peer ----

std::string python3() {
    // Looks only in these fixed directories, not in PATH. An empty result makes the peer test skip
    // itself.
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        std::string path = std::string(dir) + "python3";
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// Returns what the command wrote to standard output. A command that cannot start or ends with a
// non-zero status gives text beginning with "<failed>", so a plain comparison with the expected
// output fails and shows the partial output too.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return "<failed>";
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    if (pclose(p) != 0) return "<failed>" + out;
    return out;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Works in both directions: the script first reads a frame and a datagram built here, then writes
// a frame that goes through a real connection and the decoder. It needs VX_TEST_SOURCE_DIR to
// locate the script.
TEST(VxMessage, APeerWrittenWithZlibAndStructReadsAndWritesFrames) {
    const std::string py = python3();
    if (py.empty()) GTEST_SKIP() << "no python3";
    const char* root = std::getenv("VX_TEST_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string script = py + " " + root + "/tests/net/wire_fixture.py ";
    TempDir dir;
    ASSERT_TRUE(dir.ok());

    VxMessage out(100);
    out.user(VxString("alice"));
    out.content(new VxIntro(VxString("x")));
    out.pack();
    // The size is passed explicitly because packed bytes contain zeros, at which a plain C string
    // would end.
    std::string packed(out.packContents(), static_cast<size_t>(out.packSize()));
    std::string frame = frameOf(packed);
    ASSERT_FALSE(frame.empty());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the script opens it.
    std::ofstream(dir / "frame", std::ios::binary) << frame;
    int err;
    EXPECT_EQ(run(script + "check-frame " + (dir / "frame")), "1,2,5,6,4,3,7,8,9\n");
    size_t dsize;
    char* datagram = vxframe::buildDatagram(packed.data(), static_cast<int>(packed.size()), dsize, err);
    ASSERT_NE(datagram, nullptr);
    std::ofstream(dir / "datagram", std::ios::binary).write(datagram, static_cast<std::streamsize>(dsize));
    // The datagram comes back as an array the caller must release with delete[]; the same holds
    // for the body returned by receive() below.
    delete[] datagram;
    EXPECT_EQ(run(script + "check-datagram " + (dir / "datagram")), "1,2,5,6,4,3,7,8,9\n");

    ASSERT_EQ(run(script + "write-frame " + (dir / "peer")), "");
    std::string peerFrame = fileBytes(dir / "peer");
    SocketPair pair;
    VxConnection c(pair.takeA(), 1, 2000);
    // One thread plays both ends, so the whole frame is written before receive() is called and has
    // to fit in the socket's buffer.
    ASSERT_TRUE(writeAll(pair.b, peerFrame));
    int length;
    char* body = c.receive(length);
    ASSERT_NE(body, nullptr) << c.error()->value().value();
    std::string message(body, static_cast<size_t>(length));
    delete[] body;
    VxMessage in;
    ASSERT_EQ(readPacked(in, message), VxPack::Unpacked);
    EXPECT_EQ(in.tag(), 1);
    EXPECT_EQ(in.user(), VxString("alice"));
    EXPECT_EQ(in.domain(), VxString("example.com"));
    EXPECT_EQ(in.macaddress().value(), VxString("00:1B:63:84:45:E6"));
    EXPECT_EQ(in.vexodomain(), VxString("farm"));
    EXPECT_EQ(in.vexoregion(), VxString("east"));
    ASSERT_NE(dynamic_cast<VxIntro*>(in.content()), nullptr);
    EXPECT_EQ(static_cast<VxIntro*>(in.content())->value(), VxString("worker 7 ready"));
    // Equal bytes show that the decode lost nothing and that both sides agree on field order and
    // lengths.
    EXPECT_EQ(packedBytes(in), message);  // re-encoded byte for byte
}

}  // namespace
