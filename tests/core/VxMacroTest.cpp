#include "core/VxMacro.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/CpuTime.h"
#include "tests/support/FieldRows.h"
#include "tests/support/PeakBytes.h"

namespace {

std::string text(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

VxString bytes(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

// Expansion with ERROR = "abc" and nothing else.
TEST(VxMacroTest, ExpandsPlaceholders) {
    VxMacro m;
    m.set("ERROR", "abc");
    const struct {
        std::string in;
        std::string out;
    } rows[] = {
        {"udp bind fail: $ERROR", "udp bind fail: abc"},
        {"$(ERROR)x", "abcx"},
        {"$ERRORx", ""},  // the name is ERRORx
        {"$ERROR.", "abc."},
        {"$ERROR-$ERROR", "abc-abc"},
        {"$error", ""},  // names match exactly
        {"a$", "a"},
        {"a$$ b", "a b"},  // the second dollar sign starts a placeholder of its own
        {"a$$b", "a"},
        {"a$ b", "a b"},
        {"a$()b", "ab"},
        {"x$(ERROR", "xabc"},  // an unclosed parenthesis takes the rest as the name
        {"x$(ERR)OR)", "xOR)"},
        {"$(a $b ( c)z", "z"},  // every byte up to ')' is the name, no nesting
        {"$ERROR_1 $ERROR9", " "},
        {"plain text", "plain text"},
        {"", ""},
        {std::string("nul\0$ERROR\0end", 14), std::string("nul\0abc\0end", 11)},
        // A byte of 0x80 or more ends a name whatever the platform's char signedness.
        {"$ERROR\xc3\xa9", "abc\xc3\xa9"},
        {"$\xe9", "\xe9"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(text(m.parse(bytes(r.in))), r.out);
    }
}

TEST(VxMacroTest, EmptyNameIsLookedUpLikeAnyOther) {
    VxMacro m;
    m.set("", "<E>");
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"a$ b", "a<E> b"},
        {"a$", "a<E>"},
        {"$$", "<E><E>"},
        {"$()", "<E>"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(text(m.parse(r.in)), r.out) << r.in;
}

TEST(VxMacroTest, ValuesAreNotExpandedAgain) {
    VxMacro m;
    m.set("ERROR", "see $ERROR and $(OTHER)");
    m.set("OTHER", "no");
    EXPECT_EQ(text(m.parse("[$ERROR]")), "[see $ERROR and $(OTHER)]");
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A value is copied once per reference, so a small record can ask for gigabytes; such an
// expansion fails whole (the empty text) before it builds anything, never giving a text
// cut short that looks whole.
TEST(VxMacroTest, ExpansionPastItsBoundsFailsWhole) {
    // "a" is "$a" 25,000 times: 50 KB that would expand to 1.25 GB.
    VxMacro self;
    const std::string refs = repeated("$a", 25000);
    self.set("a", bytes(refs));
    VxString out("untouched");
    double cpu = 0;
    long long peak = peakBytesOf([&] { cpu = cpuSecondsOf([&] { out = self.parse(bytes(refs)); }); });
    EXPECT_EQ(text(out), "");
    EXPECT_LT(cpu, 1.0);
    EXPECT_LT(peak, 100LL << 20);

    // A result expanded again doubles at each level, until the references pass the bound.
    VxMacro doubling;
    doubling.set("a", "$a$a");
    VxString t("$a");
    int levels = 0;
    peak = peakBytesOf([&] {
        cpu = cpuSecondsOf([&] {
            for (; t.length() > 0 && levels < 64; ++levels)
                t = doubling.parse(t);
        });
    });
    EXPECT_EQ(text(t), "");
    EXPECT_EQ(levels, 18);  // 2^17 references are too many
    EXPECT_LT(cpu, 1.0);
    EXPECT_LT(peak, 100LL << 20);

    // At the reference bound exactly it expands; one more fails.
    VxMacro empty;
    empty.set("e", "");
    empty.set("x", "x");
    EXPECT_EQ(text(empty.parse(bytes(repeated("$e", 99999) + "$x"))), "x");
    EXPECT_EQ(text(empty.parse(bytes(repeated("$e", 100000) + "$x"))), "");
}

TEST(VxMacroTest, SetReplacesAndGetLeavesOutAlone) {
    VxMacro m;
    m.set("A", "1");
    m.set("A", "2");
    VxString out("untouched");
    m.get("A", out);
    EXPECT_EQ(text(out), "2");
    VxString missing("untouched");
    m.get("B", missing);
    EXPECT_EQ(text(missing), "untouched");
}

// Records the names the fallback was asked for and answers per name.
std::string g_asked;
unsigned char answerSome(const VxString& name, VxString& out) {
    g_asked += text(name) + ";";
    out = ("<" + text(name) + ">").c_str();
    if (text(name) == "ZERO") return 0;  // wrote into out all the same
    if (text(name) == "EMPTY") {
        out = "";
        return 1;
    }
    return 1;
}

TEST(VxMacroTest, FallbackForNamesWithoutVariable) {
    VxMacro m;
    m.set("KNOWN", "k");
    m.set(answerSome);
    g_asked.clear();
    EXPECT_EQ(text(m.parse("$KNOWN $ZERO $EMPTY $(other name) $")), "k   <other name> <>");
    EXPECT_EQ(g_asked, "ZERO;EMPTY;other name;;");

    m.set(nullptr);
    g_asked.clear();
    EXPECT_EQ(text(m.parse("$KNOWN $OTHER")), "k ");
    EXPECT_EQ(g_asked, "");
}

TEST(VxMacroTest, CopiesTakeVariablesButNotTheFallback) {
    VxMacro source;
    source.set("A", "1");
    source.set(answerSome);

    VxMacro copied(source);
    EXPECT_EQ(text(copied.parse("$A$B")), "1");  // no fallback for B
    copied.set("A", "changed");
    EXPECT_EQ(text(source.parse("$A")), "1");

    VxMacro target;
    target.set("OLD", "gone");
    target.set(answerSome);
    VxMacro plain;
    plain.set("A", "1");
    target = plain;
    EXPECT_EQ(text(target.parse("$A$OLD")), "1<OLD>");  // the target keeps its fallback

    VxMacro& self = target;
    target = self;
    EXPECT_EQ(text(target.parse("$A")), "1");
}

TEST(VxMacroTest, FieldTable) {
    VxMacro m;
    EXPECT_EQ(fieldRows(m), (std::vector<FieldRow>{{1, "value", VxPack::FieldPack, 56}}));
    EXPECT_EQ(fieldTableFaults(m), "");
}

TEST(VxMacroTest, BinaryRoundTrip) {
    VxMacro m;
    m.set("ERROR", "abc");
    m.set("SIZE", "");
    m.set("BIN", VxString("a\0b", 3));
    m.pack();
    std::string packed(m.packContents(), static_cast<size_t>(m.packSize()));

    VxMacro back;
    back.set("KEEP", "kept");  // decoding adds to what is there
    ASSERT_EQ(back.unpack(&packed[0], static_cast<int>(packed.size())), 0);
    EXPECT_EQ(text(back.parse("$ERROR|$SIZE|$BIN|$KEEP")), std::string("abc||a\0b|kept", 13));
    EXPECT_EQ(back.type(), 98);
    EXPECT_EQ(text(back.typeXML()), "macro");
}

TEST(VxMacroTest, XmlRoundTrip) {
    VxMacro m;
    m.set("ERROR", "a < b & c");
    m.set("X", "1");
    m.set("Y", "");
    m.packXML();
    // A record is read from inside an enclosing element, as a document holds it.
    std::string xml =
        "<pack>\n" + std::string(m.packContents(), static_cast<size_t>(m.packSize())) + "\n</pack>";
    EXPECT_NE(xml.find("\t<value>\n"), std::string::npos);

    VxMacro back;
    ASSERT_EQ(back.unpackXML(&xml[0], static_cast<int>(xml.size())), 0);
    EXPECT_EQ(text(back.parse("$ERROR|$X|$Y|")), "a < b & c|1||");
}

}  // namespace
