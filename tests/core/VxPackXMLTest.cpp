/*
 * Writes records as XML, reads them back and compares both the exact text and the members. A test
 * record names its members in encodeXML and decodeXML: packXML runs the first to fill the record's
 * own buffer, and unpackXML parses a text into nodes and lets the second pick members from them by
 * name. What packXML writes has two top-level elements, so it must pass through wrap before it can
 * be read. Many tests give members odd starting values, so that a member the reader left alone can
 * be told from one it set. The last tests work on the node tree directly.
 */
#include "core/VxPack.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/VxLimits.h"
#include "core/VxList.h"
#include "core/VxPackObj.h"
#include "core/VxPackObjList.h"
#include "core/VxStringList.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SmallStack.h"

namespace {

// Returns a copy, so a later pack of the same record cannot change it. The terminator stands just
// past packSize and is not counted in it.
std::string xmlText(VxPack& r) {
    r.packXML();
    EXPECT_EQ(r.packContents()[r.packSize()], '\0');
    return std::string(r.packContents(), static_cast<size_t>(r.packSize()));
}

// Gives the version and object elements one common parent, as a well-formed document has a single
// root.
std::string wrap(const std::string& text) { return "<pack>\n" + text + "\n</pack>"; }

// Takes the text by value, so the record gets a writable buffer and the caller's string stays as
// it was. An empty text is passed as null with length 0.
int unpackText(VxPack& r, std::string text) {
    return r.unpackXML(text.empty() ? nullptr : &text[0], static_cast<int>(text.size()));
}

// Whether a well-formed-XML checker of its own accepts the text.
bool xmllintAccepts(const std::string& text) {
    // mkstemp writes the chosen name over the X characters, so this must be a writable array.
    char path[] = "/tmp/vx_xml_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return false;
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    std::string cmd = std::string("/usr/bin/xmllint --noout ") + path + " 2>/dev/null";
    // A short write counts as a rejection without running the checker. If xmllint is not installed
    // the shell returns a nonzero status, so the tests that need it fail instead of passing
    // unchecked.
    int rc = written ? std::system(cmd.c_str()) : -1;
    unlink(path);
    return rc == 0;
}

struct Inner : VxPack {
    int value = 0;
    VxString typeXML() override { return VxString("inner"); }
    void encode() override {}
    void decode() override {}
    void encodeXML() override { storeXML("value", value); }
    void decodeXML() override { restoreXML("value", value); }
};

struct Sample : VxPack {
    int id = 0;
    Inner part;
    VxString typeXML() override { return VxString("sample"); }
    void encode() override {}
    void decode() override {}
    // The order of these calls is the order of the elements in the text.
    void encodeXML() override {
        storeXML("id", id);
        storeXML("part", part);
    }
    void decodeXML() override {
        restoreXML("id", id);
        restoreXML("part", part);
    }
};

// One member of every kind the XML writer knows.
struct AllKinds : VxPack {
    VxString text;
    const char* ctext = nullptr;
    int number = 0;
    long long big = 0;
    float ratio = 0;
    char letter = 0;
    unsigned char flag = 0;
    Inner inner;
    VxString typeXML() override { return VxString("all"); }
    void encode() override {}
    void decode() override {}
    void encodeXML() override {
        storeXML("text", text);
        storeXML("ctext", ctext);
        storeXML("number", number);
        storeXML("big", big);
        storeXML("ratio", ratio);
        storeXML("letter", letter);
        storeXML("flag", flag);
        storeXML("inner", inner);
    }
    // ctext has no counterpart here: it is written but not read back, so a round trip leaves the
    // reader's pointer null.
    void decodeXML() override {
        restoreXML("text", text);
        restoreXML("number", number);
        restoreXML("big", big);
        restoreXML("ratio", ratio);
        restoreXML("letter", letter);
        restoreXML("flag", flag);
        restoreXML("inner", inner);
    }
};

// Reports the tables of the node it is decoded from.
struct NodeProbe : VxPack {
    std::map<std::string, std::string> variables;
    std::vector<std::string> elements;
    void encode() override {}
    void decode() override {}
    void encodeXML() override {}
    void decodeXML() override {
        // A non-null object means a nested record filed under the key; otherwise v holds the text.
        // Key and text come with their lengths, and the strings are built from those.
        _xml_node->forEach([this](const char* k, int kn, const VxPackObj* object, const char* v, int vn) {
            std::string key(k, static_cast<size_t>(kn));
            if (object != nullptr) {
                elements.push_back(key);
            } else {
                variables[key] = std::string(v, static_cast<size_t>(vn));
            }
        });
    }
};

TEST(VxPackXMLTest, WorkedExampleByteForByte) {
    Sample s;
    s.id = 12;
    const std::string want =
        "<version>1</version>\n"
        "<object type = 'sample'>\n"
        "\t<id>12</id>\n"
        "\t<part>\n"
        "\t\t<object type = 'inner'>\n"
        "\t\t\t<value>0</value>\n"
        "\t\t</object>\n"
        "\t</part>\n"
        "</object>";
    EXPECT_EQ(xmlText(s), want);
    EXPECT_EQ(xmlText(s), want);  // the buffer is reused, not appended to

    Sample back;
    // Differs from the 0 in the document, so the 0 expected below can come only from reading the
    // nested object.
    back.part.value = 5;
    EXPECT_EQ(unpackText(back, wrap(want)), 0);
    EXPECT_EQ(back.id, 12);
    EXPECT_EQ(back.part.value, 0);
}

TEST(VxPackXMLTest, EmptyRecord) {
    struct Empty : VxPack {
        VxString typeXML() override { return VxString("empty"); }
        void encode() override {}
        void decode() override {}
        void encodeXML() override {}
        void decodeXML() override {}
    } e;
    EXPECT_EQ(xmlText(e), "<version>1</version>\n<object type = 'empty'>\n</object>");
    EXPECT_EQ(unpackText(e, wrap(xmlText(e))), 0);
}

// Texts that XML can hold: written escaped, accepted by xmllint, read back unchanged.
TEST(VxPackXMLTest, EscapedTextsReadBackUnchanged) {
    struct Row {
        std::string value;
        std::string written;  // the element's text as written
    };
    // A CR has to be written as a character reference because an XML parser turns a raw CR, or CR
    // LF, into one LF. The text that itself reads &#13; gets its ampersand escaped, or it would
    // come back as a CR.
    const std::vector<Row> rows = {
        {"<a & \"b\">", "&lt;a &amp; &quot;b&quot;&gt;"},
        {"it's", "it's"},
        {"a\rb", "a&#13;b"},
        {"cmd /c x\r\n", "cmd /c x&#13;\n"},
        {"&#13;", "&amp;#13;"},
        {"tab\tand\nline", "tab\tand\nline"},
        {"  spaced  ", "  spaced  "},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"", ""},
    };
    VxStringList list;
    for (const Row& row : rows)
        list.pushOwned(new VxString(row.value.data(), static_cast<int>(row.value.size())));
    std::string text = xmlText(list);
    EXPECT_FALSE(list.packIncomplete());
    for (const Row& row : rows)
        EXPECT_NE(text.find("<item>" + row.written + "</item>"), std::string::npos) << row.written;
    // The checker sees the same wrapped document as the reader below, so the escaping is judged by
    // a second parser as well.
    EXPECT_TRUE(xmllintAccepts(wrap(text)));

    VxStringList back;
    ASSERT_EQ(unpackText(back, wrap(text)), 0);
    ASSERT_EQ(back.length(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(str(*back.get(static_cast<int>(i))), rows[i].value);
}

// Bytes XML has no form for are written as they are, and the document is marked as one
// that must not be stored; reading it fails cleanly.
TEST(VxPackXMLTest, TextsXMLCannotHoldMakeTheDocumentUnreadable) {
    // The literal with \x01 is split in two because a hex escape takes in all hex digits that
    // follow, and b is one.
    const std::vector<std::string> values = {std::string("a\0b", 3),
                                             "a\x01"
                                             "b",
                                             "\x7f\x1f",
                                             "bad\xff",
                                             "cut\xc3",
                                             "caf\xe9",
                                             "red \x1b[31m",
                                             "\xef\xbf\xbe",       // U+FFFE
                                             "\xed\xa0\x80",       // a surrogate half
                                             "\xc0\xa0",           // an overlong space
                                             "\xf4\x90\x80\x80"};  // past U+10FFFF
    for (const std::string& v : values) {
        SCOPED_TRACE(hexBytes(v.data(), static_cast<int>(v.size())));
        AllKinds a;
        a.text = VxString(v.data(), static_cast<int>(v.size()));
        std::string text = xmlText(a);
        EXPECT_TRUE(a.packIncomplete());
        EXPECT_NE(text.find(v), std::string::npos);
        AllKinds back;
        // The document carries number 0, so a 3 left afterwards shows that nothing was decoded
        // before the reading failed.
        back.number = 3;
        EXPECT_EQ(unpackText(back, wrap(text)), 4);
        EXPECT_EQ(back.number, 3);
    }
}

// The writer marks a text exactly when the reader would not give it back: every byte
// alone, every pair led by a two-byte lead (0xC0 to 0xDF), and three- and four-byte
// sequences around each edge of UTF-8 (overlong forms, surrogate halves, U+FFFE and
// U+FFFF, the end at U+10FFFF, sequences cut short), as a text and, one byte at a time,
// as a char member.
TEST(VxPackXMLTest, WriterRefusesExactlyTheTextsTheReaderCannotGiveBack) {
    struct Probe : VxPack {
        VxString text;
        char letter = 0;
        VxString typeXML() override { return VxString("probe"); }
        void encode() override {}
        void decode() override {}
        void encodeXML() override {
            storeXML("text", text);
            storeXML("letter", letter);
        }
        void decodeXML() override {
            restoreXML("text", text);
            restoreXML("letter", letter);
        }
    };
    std::vector<std::string> texts;
    for (int a = 0; a < 256; ++a)
        texts.push_back(std::string(1, static_cast<char>(a)));
    // 32 leads with 256 second bytes give 8192 pairs, both with a valid continuation byte and
    // without.
    for (int a = 0xC0; a < 0xE0; ++a)
        for (int b = 0; b < 256; ++b)
            texts.push_back({static_cast<char>(a), static_cast<char>(b)});
    // 7F/80 and BF/C0 lie on either side of the continuation range. 8F/90 and 9F/A0 are the limits
    // of the second byte after the leads F4, F0, ED and E0. BD, BE and BF as last bytes tell
    // U+FFFD, which XML allows, from U+FFFE and U+FFFF, which it does not.
    const unsigned char edges[] = {0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBD, 0xBE, 0xBF, 0xC0};
    // These 24 leads give 2400 three-byte texts, and the 8 from F0 up give 8000 more of four
    // bytes. For F0 to F4 the three-byte text is a sequence cut short.
    for (int a = 0xE0; a < 0xF8; ++a)
        for (unsigned char b : edges)
            for (unsigned char c : edges) {
                std::string three = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
                texts.push_back(three);
                if (a >= 0xF0)
                    for (unsigned char d : edges)
                        texts.push_back(three + static_cast<char>(d));
            }
    int refused = 0;
    for (const std::string& t : texts) {
        SCOPED_TRACE(hexBytes(t.data(), static_cast<int>(t.size())));
        Probe p;
        // The letter stays 0, which is written as an empty element and can be read, so the text
        // alone decides the outcome.
        p.text = VxString(t.data(), static_cast<int>(t.size()));
        Probe back;
        std::string text = xmlText(p);
        // Both parts are needed: a reader that succeeds but returns other bytes also counts as not
        // giving the text back.
        const bool readsBack = unpackText(back, wrap(text)) == 0 && str(back.text) == t;
        EXPECT_EQ(p.packIncomplete(), !readsBack);
        refused += p.packIncomplete() ? 1 : 0;
        if (t.size() == 1) {
            Probe one;
            one.letter = t[0];
            text = xmlText(one);
            // The letter may still be 0 from the reading above. Without this value the zero byte
            // would seem to read back even if the reader never set it.
            back.letter = 'q';
            const bool letterReadsBack = unpackText(back, wrap(text)) == 0 && back.letter == t[0];
            EXPECT_EQ(one.packIncomplete(), !letterReadsBack);
        }
    }
    // Both kinds occur: the sweep is no vacuous agreement.
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, static_cast<int>(texts.size()));
}

TEST(VxPackXMLTest, MemberKinds) {
    AllKinds a;
    a.text = "x";
    a.ctext = "c&d";
    a.number = -42;
    a.big = -9000000000LL;
    // 1.5 has an exact binary form and is written as 1.500000, so the value read back can be
    // compared for equality.
    a.ratio = 1.5f;
    a.letter = '=';
    // A flag is written as 0 or 1, so 7 goes out as 1 and comes back as 1, not 7.
    a.flag = 7;
    a.inner.value = 3;
    std::string text = xmlText(a);
    for (const char* line : {"\t<text>x</text>\n", "\t<ctext>c&amp;d</ctext>\n", "\t<number>-42</number>\n",
                             "\t<big>-9000000000</big>\n", "\t<ratio>1.500000</ratio>\n",
                             "\t<letter>=</letter>\n", "\t<flag>1</flag>\n", "\t\t\t<value>3</value>\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    AllKinds back;
    ASSERT_EQ(unpackText(back, wrap(text)), 0);
    EXPECT_EQ(str(back.text), "x");
    EXPECT_EQ(back.number, -42);
    EXPECT_EQ(back.big, -9000000000LL);
    EXPECT_EQ(back.ratio, 1.5f);
    EXPECT_EQ(back.letter, '=');
    EXPECT_EQ(back.flag, 1);
    EXPECT_EQ(back.inner.value, 3);

    // Covers the null ctext, which is written as an empty element and not left out, and the flag's
    // 0.
    AllKinds empty;
    text = xmlText(empty);
    EXPECT_NE(text.find("\t<ctext></ctext>\n"), std::string::npos);
    EXPECT_NE(text.find("\t<flag>0</flag>\n"), std::string::npos);
}

// A char 0 is the empty element and an empty element reads as 0, so a document holding a
// zero char stays readable and the zero survives.
TEST(VxPackXMLTest, ZeroCharIsTheEmptyElement) {
    AllKinds a;
    a.letter = 0;
    std::string text = xmlText(a);
    EXPECT_NE(text.find("\t<letter></letter>\n"), std::string::npos);
    EXPECT_TRUE(xmllintAccepts(wrap(text)));
    AllKinds back;
    // Not zero, so the reader must set the letter from the empty element; skipping the element
    // would leave the equals sign.
    back.letter = '=';
    ASSERT_EQ(unpackText(back, wrap(text)), 0);
    EXPECT_EQ(back.letter, 0);
}

// A char member is escaped like a one-byte string, so markup characters and CR survive.
TEST(VxPackXMLTest, CharMembersAreEscaped) {
    // The apostrophe, tab and line feed go out unchanged: in element text none of them needs
    // escaping. The CR is written as a reference, or it would be read as a line feed.
    const struct {
        char letter;
        const char* written;
    } rows[] = {
        {'<', "&lt;"}, {'>', "&gt;"},   {'&', "&amp;"}, {'"', "&quot;"},
        {'\'', "'"},   {'\r', "&#13;"}, {'\t', "\t"},   {'\n', "\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.letter));
        AllKinds a;
        a.letter = row.letter;
        std::string text = xmlText(a);
        EXPECT_NE(text.find(std::string("\t<letter>") + row.written + "</letter>\n"), std::string::npos);
        EXPECT_TRUE(xmllintAccepts(wrap(text)));
        AllKinds back;
        ASSERT_EQ(unpackText(back, wrap(text)), 0);
        EXPECT_EQ(back.letter, row.letter);
    }
}

// Texts as a reader finds them in other documents.
TEST(VxPackXMLTest, ReadingTexts) {
    struct Row {
        const char* members;
        int number;
        char letter;
        unsigned char flag;
        std::string text;
    };
    // The values 5, q, 9 and keep are the ones set before reading, so they mark members the
    // document does not name. A number stops at the first non-digit, giving 12 for 12abc and 0 for
    // abc, and one too large is held at INT_MAX. Any nonzero flag, even -3, becomes 1. A text
    // element that is present but empty clears the member.
    const std::vector<Row> rows = {
        {"<number>abc</number>", 0, 'q', 9, "keep"},
        {"<number>12abc</number><letter>xyz</letter>", 12, 'x', 9, "keep"},
        {"<flag>0</flag><text></text>", 5, 'q', 0, ""},
        {"<flag>-3</flag>", 5, 'q', 1, "keep"},
        {"<number>99999999999</number>", 2147483647, 'q', 9, "keep"},
        {"<text>a&#13;&#10;b&lt;</text>", 5, 'q', 9, "a\r\nb<"},
        {"", 5, 'q', 9, "keep"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.members);
        AllKinds r;
        r.number = 5;
        r.letter = 'q';
        r.flag = 9;
        r.text = "keep";
        std::string doc =
            std::string("<p><version>1</version><object type = 'whatever'>") + row.members + "</object></p>";
        ASSERT_EQ(unpackText(r, doc), 0);
        EXPECT_EQ(r.number, row.number);
        EXPECT_EQ(r.letter, row.letter);
        EXPECT_EQ(r.flag, row.flag);
        EXPECT_EQ(str(r.text), row.text);
    }
}

TEST(VxPackXMLTest, ResultCodes) {
    Sample s;
    s.id = 12;
    const std::string raw = xmlText(s);
    struct Row {
        const char* what;
        std::string doc;
        int code;
        int id;  // what the record holds afterwards (it starts at -1)
    };
    // Code 4 stands for a text that does not parse, 3 for another version and 1 for a missing
    // version. Code 0 does not promise that anything was read: a document without an object also
    // gives 0, and then the id is still -1.
    const std::vector<Row> rows = {
        {"wrapped", wrap(raw), 0, 12},
        {"raw: two top-level elements", raw, 4, -1},
        {"version 2", "<p><version>2</version><object type = 'sample'><id>1</id></object></p>", 3, -1},
        {"no version", "<p><object type = 'sample'><id>1</id></object></p>", 1, -1},
        {"no object", "<p><version>1</version></p>", 0, -1},
        {"object before the version is filed under the enclosing name",
         "<p><object type = 'sample'><id>1</id></object><version>1</version></p>", 0, -1},
        {"type attribute is not read", "<p><version>1</version><object type = 'zzz'><id>3</id></object></p>",
         0, 3},
        {"only the first top-level object",
         "<p><version>1</version><object><id>4</id></object><object><id>5</id></object></p>", 0, 4},
        {"not closed", "<p><version>1</version><object><id>4</id></object>", 4, -1},
        {"empty", "", 4, -1},
        {"not XML", "version=1", 4, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Sample r;
        r.id = -1;
        EXPECT_EQ(unpackText(r, row.doc), row.code);
        EXPECT_EQ(r.id, row.id);
    }
    // A null pointer is refused whatever length comes with it.
    EXPECT_EQ(s.unpackXML(nullptr, 10), 4);
}

TEST(VxPackXMLTest, FilingRules) {
    NodeProbe p;
    // A repeated name gets the next free number: a, a1, a2. Here item1 is taken by an element of
    // that name, so the second item becomes item2. An element holding an object appears in both
    // tables, with the text on both sides of the object joined, hence two line feeds for m. In t,
    // y is filed under u and the z after it under undef_obj; t itself gets no entry.
    ASSERT_EQ(unpackText(p,
                         "<p><version>1</version><object>"
                         "<a>1</a><a>2</a><b>x</b><a>3</a>"
                         "<m>\n<object><v>0</v></object>\n</m><m><object></object></m>"
                         "<t>x<u>y</u>z</t>"
                         "<item1>own</item1><item>i</item><item>j</item>"
                         "<c>1</c><c>2</c><c1>3</c1><c>4</c>"
                         "</object></p>"),
              0);
    // When the element named c1 comes, c1 is already the repeat of c: it goes to c11.
    const std::map<std::string, std::string> want = {
        {"a", "1"},     {"a1", "2"}, {"a2", "3"},        {"b", "x"},       {"m", "\n\n"},
        {"m1", ""},     {"u", "y"},  {"undef_obj", "z"}, {"item1", "own"}, {"item", "i"},
        {"item2", "j"}, {"c", "1"},  {"c1", "2"},        {"c11", "3"},     {"c2", "4"},
    };
    EXPECT_EQ(p.variables, want);
    // Sorted first, so the test does not depend on the order in which forEach visits the entries.
    std::vector<std::string> elements = p.elements;
    std::sort(elements.begin(), elements.end());
    EXPECT_EQ(elements, (std::vector<std::string>{"m", "m1"}));
}

// Many repeats of one name: each filing starts from where the last one stopped.
TEST(VxPackXMLTest, ManyRepeatedNamesReadBackInOrder) {
    VxStringList list;
    // If each repeat tried the numbers from 1 again, 20000 names would cost about 200 million
    // lookups.
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        list.pushOwned(new VxString(i));
    VxStringList back;
    ASSERT_EQ(unpackText(back, wrap(xmlText(list))), 0);
    ASSERT_EQ(back.length(), n);
    // Looks at 21 entries, from 0 to 19940; an item filed out of order there would show another
    // number than its index.
    for (int i = 0; i < n; i += 997)
        EXPECT_EQ(back.get(i)->integervalue(), i);
}

TEST(VxPackXMLTest, SecureStringStaysSecure) {
    AllKinds r;
    r.text = "old password";
    // The mark belongs to the member, so it has to outlast the value. The first document replaces
    // the value with a text and the second with an empty one, as either could lose the mark.
    r.text.secure(1);
    ASSERT_EQ(unpackText(r, "<p><version>1</version><object><text>new</text></object></p>"), 0);
    EXPECT_EQ(str(r.text), "new");
    EXPECT_EQ(r.text.secure(), 1);

    ASSERT_EQ(unpackText(r, "<p><version>1</version><object><text></text></object></p>"), 0);
    EXPECT_EQ(r.text.length(), 0);
    EXPECT_EQ(r.text.secure(), 1);
}

// A list whose elements are lists: the document chooses how deep objects nest.
struct Nest : VxList<Nest> {
    int type() override { return 2091; }
    VxString typeXML() override { return VxString("nest"); }
};

std::string nestedDocument(int objects) {
    std::string doc = "<p><version>1</version>";
    // The outermost object stands bare and each further one sits in an item. Two objects give
    // <object><item><object></object></item></object> after the version, so the last closing tag
    // has no item to close.
    for (int i = 0; i < objects; ++i)
        doc += i == 0 ? "<object>" : "<item><object>";
    for (int i = 0; i < objects; ++i)
        doc += i == objects - 1 ? "</object>" : "</object></item>";
    return doc + "</p>";
}

TEST(VxPackXMLTest, NestingDepthIsBounded) {
    struct Row {
        int objects;
        int code;
    };
    // The limit itself is accepted and one more is refused. 200000 levels show that the refusal
    // comes before the nesting can use up the stack.
    for (const Row& row :
         std::vector<Row>{{vxlimit::RecordNesting, 0}, {vxlimit::RecordNesting + 1, 4}, {200000, 4}}) {
        SCOPED_TRACE(row.objects);
        Nest top;
        EXPECT_EQ(unpackText(top, nestedDocument(row.objects)), row.code);
        int depth = 1;
        // Follows the single element of each list down, counting the top as 1. A refused document
        // leaves the top list empty, so the count stays 1 and no partial nesting is kept.
        for (Nest* l = &top; l->length() == 1; l = l->get(0))
            ++depth;
        EXPECT_EQ(depth, row.code == 0 ? row.objects : 1);
    }
}

// Deleting a document deletes every node without a stack frame per level.
TEST(VxPackXMLTest, DeepNodeTreeIsDeletedWithoutRecursion) {
    // With 100000 levels, a destructor that called itself for each child would overflow this
    // stack.
    runOnSmallStack([&] {
        VxPackObjList* document = new VxPackObjList();
        for (int i = 0; i < 100000; ++i) {
            document->startMember("m");
            document->openObject();
        }
        // The root counts as a level of its own, hence one more than the objects opened.
        EXPECT_EQ(document->depth(), 100001);
        // Closing moves the current position back up but keeps the nodes, so the whole chain still
        // hangs from the root when the document is deleted.
        for (int i = 0; i < 100000; ++i)
            document->closeObject();
        EXPECT_NE(document->root()->object("m", 1), nullptr);
        delete document;
    });
}

TEST(VxPackXMLTest, NodeAssignmentChangesNothing) {
    VxPackObjList x;
    VxPackObjList y;
    x.startMember("x");
    x.closeMember();
    y.startMember("y");
    y.closeMember();
    // A reference, so the assignment below acts on the node inside the document and not on a copy.
    VxPackObj& a = *x.root();
    a = *y.root();
    // The 1 is the length of the name. The node keeps its own entry and takes none from the other,
    // so no entry ends up in two documents.
    EXPECT_TRUE(a.has("x", 1));
    EXPECT_FALSE(a.has("y", 1));
    EXPECT_EQ(a.type(), 156);
}

}  // namespace
