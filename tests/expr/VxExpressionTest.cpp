/*
 * Checks how texts are cut into items, fields and tokens, comparing the exact pieces, including
 * empty ones. Most cases are rows of one table, run by a single loop through a common function
 * pointer type; functions with two outputs, a result or a set as output have tests of their own.
 * The cutters append to their output, which is why nearly every case starts with fresh objects.
 * Texts and pieces are carried with their lengths, because a NUL byte counts as an ordinary
 * character here.
 */
#include "expr/VxExpression.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/VxString.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"

namespace {

using Pieces = std::vector<std::string>;
using Cutter = void (*)(const VxString&, VxStringList&);

// Takes the length from the std::string, so a NUL inside the text does not end it.
VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

// Copies the pieces into plain strings in list order, by length, so that two lists can be compared
// with one assertion and a mismatch is printed whole.
Pieces pieces(const VxStringList& list) {
    Pieces out;
    for (int i = 0; i < list.length(); ++i) {
        const VxString* s = list.get(i);
        out.emplace_back(s->value(), s->length());
    }
    return out;
}

// One row of the table. The name serves the failure message alone; the function pointer decides
// what runs, so the two have to be kept in step.
struct CutCase {
    const char* name;
    // The pointer type also selects the overload: split() exists for a list and for a hash, and
    // this takes the one for a list.
    Cutter cut;
    std::string text;
    Pieces expected;
};

// splitchar() has the separator as an additional argument and so does not fit the pointer type;
// this binds it to a dash.
void splitDash(const VxString& text, VxStringList& out) { VxExpression::splitchar(text, '-', out); }

// Each row: one splitter or tokenizer, one input, the exact pieces it must give.
const CutCase kCutCases[] = {
    // Comma lists: trimming, empty items, quotes and braces kept verbatim.
    {"split", VxExpression::split, "", {}},
    {"split", VxExpression::split, "a,,b", {"a", "", "b"}},
    {"split", VxExpression::split, "a,", {"a"}},
    {"split", VxExpression::split, "a, ", {"a", ""}},
    {"split", VxExpression::split, ", a", {"", "a"}},
    {"split", VxExpression::split, " x , y ", {"x", "y"}},
    {"split", VxExpression::split, " , ", {"", ""}},
    {"split", VxExpression::split, "\ta b\r\n,\nc", {"a b", "c"}},
    {"split", VxExpression::split, "'a,b',c", {"'a,b'", "c"}},
    {"split", VxExpression::split, "{a,{b,c}},d", {"{a,{b,c}}", "d"}},
    {"split", VxExpression::split, "x'y,z'w,v", {"x'y,z'w", "v"}},
    {"split", VxExpression::split, "'abc", {"'abc'"}},
    {"split", VxExpression::split, "{a,b", {"{a,b}"}},
    {"split", VxExpression::split, "'a\\'b',c", {"'a\\'b'", "c"}},
    {"split", VxExpression::split, "\"a\\\\\",b", {"\"a\\\\\"", "b"}},
    {"split", VxExpression::split, "\"a\\", {"\"a\\\""}},
    {"split", VxExpression::split, "{'},x", {"{'}", "x"}},
    // Pattern lists: brackets protect commas and blanks; blanks outside are dropped.
    {"splitcomma", VxExpression::splitcomma, "a[1-3, 5],b", {"a[1-3, 5]", "b"}},
    {"splitcomma", VxExpression::splitcomma, " a b ,c", {"ab", "c"}},
    {"splitcomma", VxExpression::splitcomma, "a,,b", {"a", "", "b"}},
    {"splitcomma", VxExpression::splitcomma, "a,", {"a"}},
    {"splitcomma", VxExpression::splitcomma, ",a", {"", "a"}},
    {"splitcomma", VxExpression::splitcomma, "", {}},
    {"splitcomma", VxExpression::splitcomma, "a[1, 2", {"a[1, 2"}},
    {"splitcomma", VxExpression::splitcomma, "a[1][2, 3]", {"a[1][2", "3]"}},
    // Field splitters: every separator ends a field, only an empty last one is dropped.
    {"splittab", VxExpression::splittab, "a\t\tb\t", {"a", "", "b"}},
    {"splittab", VxExpression::splittab, "\ta", {"", "a"}},
    {"splittab", VxExpression::splittab, "", {}},
    {"splittab", VxExpression::splittab, " a \t", {" a "}},
    {"splitslash", VxExpression::splitslash, "a//b/", {"a", "", "b"}},
    {"splitchar", splitDash, "1.2-beta-", {"1.2", "beta"}},
    {"splitchar", splitDash, "-", {""}},
    {"splitspace", VxExpression::splitspace, "  a  b ", {"a", "b"}},
    {"splitspace", VxExpression::splitspace, "\r\na\tb\n", {"a", "b"}},
    {"splitspace", VxExpression::splitspace, " \t ", {}},
    // Expressions.
    {"tokenize", VxExpression::tokenize, "a<=b", {"a", "<=", "b"}},
    {"tokenize", VxExpression::tokenize, "a&&b||!c", {"a", "&&", "b", "||", "!", "c"}},
    {"tokenize", VxExpression::tokenize, "a&b|c", {"a", "&", "b", "|", "c"}},
    {"tokenize", VxExpression::tokenize, "x-1", {"x", "-", "1"}},
    {"tokenize", VxExpression::tokenize, "a%b;c", {"a%b;c"}},
    {"tokenize", VxExpression::tokenize, "=~", {"=", "~"}},
    {"tokenize", VxExpression::tokenize, "a<>b><c=>d!=e", {"a", "<>", "b", "><", "c", "=>", "d", "!=", "e"}},
    {"tokenize",
     VxExpression::tokenize,
     "f(x)*2+y/3?1:0",
     {"f", "(", "x", ")", "*", "2", "+", "y", "/", "3", "?", "1", ":", "0"}},
    {"tokenize", VxExpression::tokenize, "'it\\'s'", {"it's"}},
    {"tokenize", VxExpression::tokenize, "\"\"", {""}},
    {"tokenize", VxExpression::tokenize, "'a\\nb' \"c\\\\d\"", {"anb", "c\\d"}},
    {"tokenize", VxExpression::tokenize, "'ab\\", {"ab\\"}},
    {"tokenize", VxExpression::tokenize, "a\"b c\"d", {"a", "b c", "d"}},
    {"tokenize", VxExpression::tokenize, "\r\n a \t", {"a"}},
    {"tokenize", VxExpression::tokenize, "[x],{y}.z", {"[x],{y}.z"}},
    // Values: commas and braces as tokens, quotes and braces give their contents.
    {"valuetokenize",
     VxExpression::valuetokenize,
     "f(x, 'a b') {c {d}}",
     {"f", "(", "x,", "a b", ")", "c {d}"}},
    {"valuetokenize", VxExpression::valuetokenize, "(", {"("}},
    {"valuetokenize", VxExpression::valuetokenize, "a , b", {"a", ",", "b"}},
    {"valuetokenize", VxExpression::valuetokenize, "a,b", {"a,b"}},
    {"valuetokenize", VxExpression::valuetokenize, "{a \"b} c", {"a \"b", "c"}},
    {"valuetokenize", VxExpression::valuetokenize, "{x {y}", {"x {y}"}},
    {"valuetokenize", VxExpression::valuetokenize, "{} ''", {"", ""}},
    {"valuetokenize", VxExpression::valuetokenize, "'a", {"a"}},
    // Callbacks: like values, but commas and braces are word characters.
    {"callbacktokenize",
     VxExpression::callbacktokenize,
     "done(job) and failed",
     {"done", "(", "job", ")", "and", "failed"}},
    {"callbacktokenize", VxExpression::callbacktokenize, "a,b", {"a,b"}},
    {"callbacktokenize", VxExpression::callbacktokenize, "{a b}", {"{a", "b}"}},
    {"callbacktokenize", VxExpression::callbacktokenize, "x('y z')", {"x", "(", "y z", ")"}},
    // Range patterns.
    {"rangetokenize", VxExpression::rangetokenize, "frame[1-10] x", {"frame", "[", "1-10", "]", "x"}},
    {"rangetokenize", VxExpression::rangetokenize, " [[a ]\r", {"[", "[", "a", "]"}},
    // Commands: upper-case words, parentheses, naive quotes, everything else in runs.
    {"commandtokenize", VxExpression::commandtokenize, "IF(a b)", {"IF", "(", "a b", ")"}},
    {"commandtokenize", VxExpression::commandtokenize, "A_B cd", {"A_B", " cd"}},
    {"commandtokenize", VxExpression::commandtokenize, "__x", {"__", "x"}},
    {"commandtokenize", VxExpression::commandtokenize, "\"a\\\"b\" X", {"\"a\\\"b\"", " ", "X"}},
    {"commandtokenize", VxExpression::commandtokenize, "\"a\\\\\"b\"c", {"\"a\\\\\"b\"", "c"}},
    {"commandtokenize", VxExpression::commandtokenize, "''", {"''"}},
    {"commandtokenize", VxExpression::commandtokenize, "'abc", {"'abc"}},
    {"commandtokenize", VxExpression::commandtokenize, "ab'c(", {"ab'c", "("}},
    {"commandtokenize",
     VxExpression::commandtokenize,
     "\xe9"
     "A",
     {"\xe9", "A"}},
};

// Some rows differ by a single blank. For split(), "a," gives just "a", while "a, " gives "a" and
// an empty item, because the blank after the comma starts another item that trims to nothing.
// Unclosed quotes and braces are closed in the piece: "{a,b" comes back as "{a,b}". splitcomma()
// does no such completion and leaves "a[1, 2" as it is.
TEST(VxExpressionTest, CutsEachTextIntoExactlyTheExpectedPieces) {
    for (const CutCase& row : kCutCases) {
        // A new list for each row, since the cutters add to the end and pieces of the former row
        // would stay in front.
        VxStringList out;
        row.cut(vx(row.text), out);
        EXPECT_EQ(pieces(out), row.expected) << row.name << " of '" << row.text << "'";
    }
}

// Callers may collect the pieces of several texts in one list, so nothing already there may be
// cleared or changed.
TEST(VxExpressionTest, AppendsAfterWhatTheOutputAlreadyHolds) {
    // The text "b" is a single piece for all of these, whatever their separators, so one expected
    // list fits them all.
    const Cutter cutters[] = {VxExpression::split,           VxExpression::splitcomma,
                              VxExpression::tokenize,        VxExpression::valuetokenize,
                              VxExpression::commandtokenize, VxExpression::splitspace};
    for (Cutter cut : cutters) {
        VxStringList out;
        // The list takes over the new string; nothing here deletes it.
        out.pushOwned(new VxString("kept"));
        cut(VxString("b"), out);
        EXPECT_EQ(pieces(out), (Pieces{"kept", "b"}));
    }
    VxString left("L"), right("R");
    // The two parts are appended to the strings as well: "x.y" turns "L" and "R" into "Lx" and
    // "Ry".
    VxExpression::splitperiod(VxString("x.y"), left, right);
    EXPECT_STREQ(left.value(), "Lx");
    EXPECT_STREQ(right.value(), "Ry");
}

TEST(VxExpressionTest, NulBytesArePlainCharacters) {
    VxStringList out;
    // The count of 5 is needed because the literal holds a NUL after the first letter; measured as
    // a C string it would be "a" alone.
    VxExpression::split(vx(std::string("a\0b,c", 5)), out);
    EXPECT_EQ(pieces(out), (Pieces{std::string("a\0b", 3), "c"}));
    VxStringList tokens;
    VxExpression::tokenize(vx(std::string("x\0y+z", 5)), tokens);
    // The NUL neither ends the word nor separates it, so "x", NUL and "y" stay one token up to the
    // plus sign.
    EXPECT_EQ(pieces(tokens), (Pieces{std::string("x\0y", 3), "+", "z"}));
}

// Later periods belong to the right part. Without a period the whole text goes left, so "a" and
// "a." give the same two strings and the outputs alone do not tell them apart.
TEST(VxExpressionTest, SplitperiodCutsAtTheFirstPeriod) {
    const struct {
        const char* text;
        const char* left;
        const char* right;
    } rows[] = {
        {"host.a.b", "host", "a.b"}, {"abc", "abc", ""}, {".x", "", "x"}, {"a.", "a", ""}, {"", "", ""},
    };
    for (const auto& row : rows) {
        // Fresh strings in each round, because splitperiod() appends.
        VxString left, right;
        VxExpression::splitperiod(VxString(row.text), left, right);
        EXPECT_STREQ(left.value(), row.left) << row.text;
        EXPECT_STREQ(right.value(), row.right) << row.text;
    }
}

// The key loses all its blanks, also inner ones, while the value loses only those in front: " k e
// y = v " gives "key" and "v " with the last blank kept.
TEST(VxExpressionTest, SplitequalAndSplitbecomes) {
    const struct {
        // Chooses the function: true for splitbecomes(), which looks for a colon, false for
        // splitequal(), which looks for an equals sign.
        bool becomes;
        const char* text;
        // Whether the separator was found. The key is filled even when it was not: "abc" gives
        // false with the key "abc".
        bool result;
        const char* key;
        const char* value;
    } rows[] = {
        {false, " k e y = v ", true, "key", "v "},
        {false, "abc", false, "abc", ""},
        {false, "a=", true, "a", ""},
        {false, "\tk\r=\n\t v=w", true, "k", "v=w"},
        {false, "a:b=c", true, "a:b", "c"},
        {true, "name: v", true, "name", "v"},
        {true, "a b:c=d", true, "ab", "c=d"},
        {true, "a=b:c", false, "a", ""},
        {true, "abc", false, "abc", ""},
        {true, ":", true, "", ""},
    };
    // The two functions treat each other's separator differently. splitequal() takes a colon into
    // the key, so "a:b=c" gives "a:b"; splitbecomes() gives up at an equals sign before the colon,
    // so "a=b:c" returns false with the key "a". After the colon an equals sign is part of the
    // value.
    for (const auto& row : rows) {
        VxString key, value;
        const bool result = row.becomes ? VxExpression::splitbecomes(VxString(row.text), key, value)
                                        : VxExpression::splitequal(VxString(row.text), key, value);
        EXPECT_EQ(result, row.result) << row.text;
        EXPECT_STREQ(key.value(), row.key) << row.text;
        EXPECT_STREQ(value.value(), row.value) << row.text;
    }
}

TEST(VxExpressionTest, SplitIntoHashKeepsEachItemOnce) {
    VxStringHash set;
    VxExpression::split(VxString("a, b ,a,'q,r'"), set);
    // Five pieces of text but three elements: the second "a" is a duplicate, and the comma inside
    // the quotes does not separate.
    EXPECT_EQ(set.length(), 3);
    for (const char* key : {"a", "b", "'q,r'"}) {
        const VxString* element = set.get(VxString(key));
        // Ends the test on a missing key, before the pointer is used in the next line.
        ASSERT_NE(element, nullptr) << key;
        EXPECT_STREQ(element->value(), key);
    }
    // An empty text adds no element, not even an empty one.
    VxStringHash empty;
    VxExpression::split(VxString(""), empty);
    EXPECT_EQ(empty.length(), 0);
}

// Items that differ only after an embedded NUL are different items of the set. Thirteen
// such items once made the table re-file one as equal to another during growth and then
// use the freed objects; growth sizes come from rand(), so the text is split per seed.
TEST(VxExpressionTest, SplitIntoHashKeepsItemsDifferingAfterNul) {
    // The lengths are written out because most of these items contain NUL bytes. None holds a
    // comma, quote, brace or blank, so the joined text can be cut back into the same items.
    const std::vector<std::string> items = {
        std::string("\x04\xd4", 2), std::string("\0\0\xd4\x14", 4), std::string("\0", 1),
        std::string("\0\0", 2),     std::string("\0]", 2),          std::string("\x04", 1),
        std::string("\x14", 1),     std::string("\0\0\0\0\0", 5),   std::string("\xbb-", 2),
        std::string("\0-", 2),      std::string("\0\0\0", 3),       std::string("]", 1)};
    // Joins the items with commas, with none in front of the first, which would add an empty item.
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    VxStringList list;
    VxExpression::split(vx(text), list);
    // Settles with a plain list that the cutting is right, so that a failure in the loop below
    // points to the set.
    ASSERT_EQ(pieces(list), items);
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        // Has to come before the split, as the table grows while the items are being added.
        std::srand(seed);
        VxStringHash set;
        VxExpression::split(vx(text), set);
        // A smaller count would mean that two different items were taken for one.
        ASSERT_EQ(static_cast<int>(items.size()), set.length());
        for (const std::string& item : items) {
            const VxString* element = set.get(vx(item));
            ASSERT_NE(element, nullptr);
            // Compared by length. A C string comparison stops at the first NUL and would find the
            // one-byte and two-byte NUL items equal.
            ASSERT_EQ(std::string(element->value(), static_cast<size_t>(element->length())), item);
        }
    }
}

}  // namespace
