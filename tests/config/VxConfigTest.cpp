/*
 * Checks that a section of options keeps its keys, values and order as it goes through its text,
 * binary and XML forms. Text enters through parse() or load() and leaves through convert() or
 * usetemplate(), and what the writers produce is judged mainly by parsing it again. The helpers
 * below flatten a section into an ordered vector of pairs, so one comparison covers missing, extra
 * and misplaced options alike. Warnings about options left out are caught from standard output,
 * and one capture has to end before the next begins. Later tests cover editing, copying, the
 * packed record and the containers of sections. No section is shared between tests.
 */
#include "config/VxConfig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "config/VxConfigHash.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordXML.h"
#include "tests/support/TempDir.h"

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Passes the length along instead of a C string, so a NUL inside the text is kept. The case with
// keys and values holding NUL bytes depends on this.
VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

// The options in key order with their values.
Options options(const VxConfig& c) {
    // Key order here means the order of the section's key list, not sorted order: setting b and
    // then a gives b first. A section whose key list is empty yields no pairs, even if it holds
    // options.
    Options out;
    const VxStringList keys = c.optionlist();
    for (int i = 0; i < keys.length(); ++i)
        out.emplace_back(str(*keys.get(i)), str(c.option(*keys.get(i))));
    return out;
}

// Starts from a new section for every text, because parse() adds to what a section already holds
// and options would otherwise leak from one case into the next.
Options parsed(const std::string& text) {
    VxConfig c;
    c.parse(vx(text));
    return options(c);
}

// Sets the options directly and not through parse(), so a section can hold keys and values that no
// text could give it, such as the key "a b" or a value with a carriage return. The writer tests
// need such sections.
VxConfig section(const Options& opts) {
    VxConfig c;
    for (const auto& kv : opts)
        c.option(vx(kv.first), vx(kv.second));
    return c;
}

// Each text is parsed into a new section and the whole result compared, so an option too many
// fails as surely as one missing. Small differences matter: "key =" at the very end sets nothing,
// while "key = " with one blank sets an empty value. In "a b = c d" the blank inside the key
// vanishes, giving "ab", but the blank after c ends the value, giving "c". In "abc # x = 1" the #
// discards "abc" and the scan goes on to read x.
TEST(VxConfigTest, ParseEdgeCases) {
    struct Case {
        const char* label;
        std::string text;
        Options expected;
    } cases[] = {
        {"value at the end without a line feed", "key = value", {{"key", "value"}}},
        {"nothing after = at the end", "key =", {}},
        {"blanks after = at the end", "key = ", {{"key", ""}}},
        {"line feed after =", "key =\nb = 1", {{"key", ""}, {"b", "1"}}},
        {"empty key", "= value", {{"", "value"}}},
        {"blanks inside keys vanish, a blank ends a bare value", "a b = c d", {{"ab", "c"}}},
        {"tab and CR inside keys", "my\tke\ry = 1\r\n", {{"mykey", "1"}}},
        {"repeat keeps first place, last value", "a = 1\nb = 2\na = 3\n", {{"a", "3"}, {"b", "2"}}},
        {"braces nest", "x = {x {y} z}", {{"x", "x {y} z"}}},
        {"braces span lines", "x = {a\nb}\ny = 1", {{"x", "a\nb"}, {"y", "1"}}},
        {"braces drop CR", "x = {a\r\nb}", {{"x", "a\nb"}}},
        {"mid-line # restarts the scan", "abc # x = 1", {{"x", "1"}}},
        {"text after ] is scanned", "[a] k = v", {{"k", "v"}}},
        {"unclosed header runs to the next ]", "[open\nk = 1\n] j = 2", {{"j", "2"}}},
        {"comment lines", "#k = 1\n  # c = 2\nk2 = 2", {{"k2", "2"}}},
        {"line without =", "noequals\nk=1", {{"k", "1"}}},
        {"bytes of 0x80 and above end a bare value",
         "k = ab\xC3\xA9"
         "cd\nl = \x80x",
         {{"k", "ab"}, {"l", ""}}},
        {"but belong to keys", "k\xC3\xA9 = 1", {{"k\xC3\xA9", "1"}}},
        {"a byte-order mark at the very start is passed over",
         "\xEF\xBB\xBFk = 1\r\nl = 2",
         {{"k", "1"}, {"l", "2"}}},
        {"one mark only", "\xEF\xBB\xBF\xEF\xBB\xBFk = 1", {{"\xEF\xBB\xBFk", "1"}}},
        {"a mark after a blank is part of the key", " \xEF\xBB\xBFk = 1", {{"\xEF\xBB\xBFk", "1"}}},
        {"a mark on a later line is part of the key",
         "k = 1\n\xEF\xBB\xBFl = 2",
         {{"k", "1"}, {"\xEF\xBB\xBFl", "2"}}},
        {"# ends a bare value", "k = v#c\nl = w", {{"k", "v"}, {"l", "w"}}},
        {"tab ends a bare value", "k = v\tw\nl = x", {{"k", "v"}, {"l", "x"}}},
        {"= inside a value", "k = a=b", {{"k", "a=b"}}},
        {"backslash is ordinary", "k\\x = a\\b", {{"k\\x", "a\\b"}}},
        {"unclosed double quote ends at the line end", "k = \"open\nn = 2", {{"k", "open"}, {"n", "2"}}},
        {"unclosed single quote ends at the end", "k = 'open", {{"k", "open"}}},
        {"quotes drop CR, rest of line ignored", "k = 'a\r b'x y\nz=1", {{"k", "a b"}, {"z", "1"}}},
        {"empty quotes", "k = \"\"\nl=''", {{"k", ""}, {"l", ""}}},
        {"text after a closing quote", "k = \"a\"\"b\"\nl = 1", {{"k", "a"}, {"l", "1"}}},
        {"text after a closing brace", "k = {a}tail = x\nl = 1", {{"k", "a"}, {"l", "1"}}},
        {"unclosed brace runs to the end", "k = {open\nn = 2", {{"k", "open\nn = 2"}}},
        {"quote not first is bare", "k = a\"b", {{"k", "a\"b"}}},
        {"NUL bytes are ordinary",
         std::string("k\0 = a\0b", 8),
         {{std::string("k\0", 2), std::string("a\0b", 3)}}},
        {"empty text", "", {}},
    };
    // The label is attached to any failure in its case, and EXPECT_EQ lets the remaining cases run
    // after one fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(parsed(c.text), c.expected);
    }
}

// Generated texts of the subset both readers share, with the options Python's
// configparser reads from them (tests/config/config_oracle.py writes the file).
TEST(VxConfigTest, ParseAgreesWithConfigparser) {
    // The environment variable names the source tree. Without it the data is looked for beside
    // this source file, by cutting __FILE__ at its last slash; that path may be relative,
    // depending on how the compiler was given the file, and then holds only from a matching
    // working directory.
    const char* root = std::getenv("VX_TEST_SOURCE_DIR");
    const std::string here = root != nullptr
                                 ? std::string(root) + "/tests/config"
                                 : std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/'));
    std::ifstream in(here + "/data/config_oracle.txt");
    ASSERT_TRUE(in.good());
    std::string line, text;
    Options expected;
    // The data file is read as a small state machine: "=== case" starts a text, "=== expect"
    // starts the options it should give, and "=== end" runs the comparison. Lines outside a case
    // are passed over.
    enum { Outside, Text, Expect } state = Outside;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line == "=== case") {
            state = Text;
            text.clear();
            expected.clear();
        } else if (line == "=== expect") {
            state = Expect;
        } else if (line == "=== end") {
            SCOPED_TRACE(text);
            EXPECT_EQ(parsed(text), expected);
            ++cases;
            state = Outside;
        } else if (state == Text) {
            // getline() removes the line feed, so it is put back here. Every text in the file
            // therefore ends with one; values that end without a line feed are covered by the
            // table above.
            text += line + "\n";
        } else if (state == Expect) {
            // The first tab splits key from value, so a value may hold further tabs but a key may
            // not. A line with no tab stops the test, as the data would be malformed.
            const size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos);
            expected.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        }
    }
    // Guards against a data file that is cut short or empty, which would otherwise pass with few
    // or no comparisons. The number has to follow the generated file when its count of cases
    // changes.
    EXPECT_EQ(cases, 300);
}

TEST(VxConfigTest, ParseAddsToWhatIsHeldAndMakesValid) {
    VxConfig c;
    EXPECT_EQ(c.valid(), 0);
    EXPECT_EQ(c.parse("a = 1\nb = 2"), 1);
    EXPECT_EQ(c.valid(), 1);
    // revert() with a text acts here as a further parse: b keeps its second place with the new
    // value 3, c is appended, and a, which the text does not mention, stays.
    c.revert("b = 3\nc = 4");
    EXPECT_EQ(options(c), (Options{{"a", "1"}, {"b", "3"}, {"c", "4"}}));
    EXPECT_TRUE(c.exists("c"));
    EXPECT_FALSE(c.exists("d"));
    // A missing option reads as an empty string, the same as one set to nothing, so exists() is
    // what tells the two apart.
    EXPECT_EQ(str(c.option("d")), "");
}

TEST(VxConfigTest, LoadReadsWholeRegularFilesOnly) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Longer than any read chunk, and a line straddling the old 1024-byte chunk edge.
    std::string text = "first = 1\n" + std::string(1013, '#') + "\nsecond = 2\n";
    // The first line takes 10 bytes, the comment 1013 and its line feed one more, 1024 in all, so
    // "second" begins exactly at offset 1024. The numbered keys then make the file far longer.
    for (int i = 0; i < 20000; ++i)
        text += "k" + std::to_string(i) + " = v\n";
    // The last line has no line feed, so this also checks that the end of the file completes a
    // value.
    text += "last = end";
    const std::string path = dir.write("site.conf", text);

    VxConfig c{vx(path)};
    EXPECT_EQ(c.valid(), 1);
    EXPECT_EQ(str(c.option("first")), "1");
    EXPECT_EQ(str(c.option("second")), "2");
    EXPECT_EQ(str(c.option("k19999")), "v");
    EXPECT_EQ(str(c.option("last")), "end");
    // 20000 numbered keys plus first, second and last make 20003; the long line of # adds none.
    EXPECT_EQ(c.optionlist().length(), 20003);

    // What cannot be read clears the valid flag and changes nothing else.
    ASSERT_EQ(::symlink(path.c_str(), (dir / "link").c_str()), 0);
    // /dev/null can be opened and reads as empty without an error, so a failed read alone would
    // not rule it out: the kind of file has to be looked at.
    struct Bad {
        const char* label;
        std::string path;
    } bad[] = {{"missing", dir / "missing"}, {"directory", dir.path()}, {"device", "/dev/null"}};
    // Each path is tried in two ways. The held section was made valid by parse(), so the load has
    // to take the flag back to 0 while keeping the option; the new section gets the path through
    // its constructor and has to stay empty.
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.label);
        VxConfig held;
        held.parse("kept = 1");
        held.load(vx(b.path));
        EXPECT_EQ(held.valid(), 0);
        EXPECT_EQ(options(held), (Options{{"kept", "1"}}));
        VxConfig fresh{vx(b.path)};
        EXPECT_EQ(fresh.valid(), 0);
        EXPECT_TRUE(options(fresh).empty());
    }
    // A symbolic link is judged by what it points to, so a link to a regular file loads like the
    // file itself.
    VxConfig linked{vx(dir / "link")};
    EXPECT_EQ(linked.valid(), 1);
    EXPECT_EQ(str(linked.option("last")), "end");
}

// Every value is written in a form that the parse reads back unchanged when one exists;
// the usual form (bare, double quotes for blanks, braces for line breaks) whenever it
// reads back. A value no form reads back is left out.
TEST(VxConfigTest, ConvertWritesValuesThatReadBack) {
    // Which form is needed follows from the value. A blank calls for double quotes; a double quote
    // inside, as in say "hi" now, moves it to single quotes; both kinds of quote, or a line feed,
    // leave braces. Braces nest, so "a {\n} b" fits inside them, but in "a\nb}" the value's own
    // brace would close the form early, and quotes end at the line feed. A carriage return fits no
    // form.
    struct Case {
        std::string value;
        std::string line;
        bool readsBack;
    } cases[] = {
        {"1", "k = 1\n", true},
        {"", "k = \n", true},
        {"back\\slash", "k = back\\slash\n", true},
        {"x y", "k = \"x y\"\n", true},
        {"x\ty", "k = \"x\ty\"\n", true},
        {" lead", "k = \" lead\"\n", true},
        {"x {y} z", "k = \"x {y} z\"\n", true},
        {"a\nb", "k = {a\nb}\n", true},
        {"a {\n} b", "k = {a {\n} b}\n", true},
        {"say \"hi\" now", "k = 'say \"hi\" now'\n", true},
        {"'x' \"y\"", "k = {'x' \"y\"}\n", true},
        {"\"quoted\"", "k = '\"quoted\"'\n", true},
        {"a#b", "k = \"a#b\"\n", true},
        {"caf\xC3\xA9", "k = \"caf\xC3\xA9\"\n", true},
        {"{a", "k = \"{a\"\n", true},
        {"'a", "k = \"'a\"\n", true},
        {"a\n\"b'", "k = {a\n\"b'}\n", true},
        // No form holds these: they are left out.
        {"a\nb}", "", false},
        {"a\r\nb", "", false},
        {"x\ry", "", false},
        {"\"'}", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        VxConfig s = section({{"k", c.value}});
        // The warning goes to standard output, so the capture covers convert() alone, and it has
        // to end before the next round opens another.
        testing::internal::CaptureStdout();
        const std::string text = str(s.convert());
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(text, c.line);
        // Checks both directions: a value left out has to be reported, and a value written must
        // not be. The captured log is printed if the two disagree.
        EXPECT_EQ(log.find("WARNING: configuration option [k] left out: its value") != std::string::npos,
                  !c.readsBack)
            << log;
        VxConfig back;
        back.parse(vx(text));
        EXPECT_EQ(back.exists("k"), c.readsBack);
        if (c.readsBack) {
            EXPECT_EQ(str(back.option("k")), c.value);
        }
    }

    // A section keeps values, not the form they were read in: b was given in braces but is written
    // in double quotes, since it has blanks and no line feed. The repeated a appears once, in its
    // first place with its last value.
    VxConfig twice;
    twice.parse("a = 1\nb = {x {y} z}\na = 2\n");
    EXPECT_EQ(str(twice.convert()), "a = 2\nb = \"x {y} z\"\n");
    EXPECT_EQ(str(VxConfig().convert()), "");
}

TEST(VxConfigTest, KeysThatCannotBeReadBackAreLeftOutWithAWarning) {
    // Seven keys are lost: those with a blank, tab, line feed, carriage return or = inside, and
    // those beginning with # or [. The other four remain, among them the empty key and "a[",
    // because a bracket opens a header only where a key would start.
    VxConfig s = section({{"a b", "1"},
                          {"ok", "2"},
                          {"a=b", "3"},
                          {"#a", "4"},
                          {"[a", "5"},
                          {"a\nb", "6"},
                          {"a\rb", "7"},
                          {"a\tb", "8"},
                          {"x]", "9"},
                          {"", "10"},
                          {"a[", "11"}});
    testing::internal::CaptureStdout();
    const std::string text = str(s.convert());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, "ok = 2\nx] = 9\n = 10\na[ = 11\n");
    VxConfig back;
    back.parse(vx(text));
    EXPECT_EQ(options(back), (Options{{"ok", "2"}, {"x]", "9"}, {"", "10"}, {"a[", "11"}}));
    // The loop counts each warning by searching again from one byte past the last match. Seven
    // matches for seven lost keys show that none is dropped silently.
    size_t warnings = 0;
    for (size_t at = log.find("WARNING: "); at != std::string::npos; at = log.find("WARNING: ", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 7u);
    EXPECT_NE(log.find("[a?b]"), std::string::npos);  // control bytes do not reach the log
}

// Whether the parse reads the value back from any of the four forms, between two other
// options that stay as they are: told by the reader itself, not by the writer's rules.
bool someFormReadsBack(const std::string& value) {
    // Tries the value bare, in double quotes, in single quotes and in braces. The neighbours catch
    // forms that do damage. With "x}\nb = forged" in braces, the first } closes the value and the
    // next line overwrites b; with "{\n" in braces, the extra { is left unclosed and the value
    // swallows a. Either way the whole list differs, and the form does not count.
    for (const std::string& form : {value, "\"" + value + "\"", "'" + value + "'", "{" + value + "}"})
        if (parsed("b = 1\nk = " + form + "\na = 2\n") == Options{{"b", "1"}, {"k", value}, {"a", "2"}})
            return true;
    return false;
}

// Each value over the bytes that mean something to the parse, up to three of them, as
// convert() and the template merge write it beside two other options: read back, it is
// either itself with the others unchanged, or, exactly when no form reads it back, left
// out with a warning, the others still unchanged. Values such as "x}\nb = forged" or
// "{\n" once took or forged the options after them.
TEST(VxConfigTest, EveryValueReadsBackOrIsLeftOutAlone) {
    const std::string bytes = {'x', ' ', '\t', '\r', '\n', '{', '}', '"', '\'', '#', '=', '\x80'};
    // These are longer combinations that the generated values, at most three bytes long, do not
    // reach, and the empty value, which the loops below do not produce.
    std::vector<std::string> values = {"",         "x}\nb = forged", "if x {\n  y", "x{\ny", "x}\n}{\nb = 3",
                                       "{a}\n{b}", "'a'\n\"b\" {}",  "\"a' b}\n"};
    // Twelve bytes give 12 + 144 + 1728 = 1884 generated values, beside the eight listed above.
    for (size_t length = 1; length <= 3; ++length) {
        // Works as a counter in base 12 with one digit for each byte of the value, the first digit
        // turning fastest.
        std::vector<size_t> digit(length, 0);
        for (;;) {
            std::string v;
            for (size_t d : digit)
                v += bytes[d];
            values.push_back(v);
            size_t at = 0;
            // Adds one with carry: a digit that reaches 12 goes back to 0 and the next is raised.
            // When the carry passes the last digit, every combination of this length has been made
            // and the loop ends.
            while (at < length && ++digit[at] == bytes.size())
                digit[at++] = 0;
            if (at == length) break;
        }
    }
    // Lambdas that capture nothing convert to plain function pointers, which lets the table hold
    // them. The last template already sets k, once commented out and once live, so a value that
    // cannot be written must also not leave the template's k = 0 in force.
    const struct Writer {
        const char* label;
        std::string (*write)(const VxConfig&);
    } writers[] = {
        {"convert", [](const VxConfig& s) { return str(s.convert()); }},
        {"merge into an empty template", [](const VxConfig& s) { return str(s.usetemplate("")); }},
        {"merge into settings of each key",
         [](const VxConfig& s) { return str(s.usetemplate("b = 0\n# k = 0\nk = 0\na = 0\n")); }},
    };
    long long leftOut = 0;
    testing::internal::CaptureStdout();
    for (const std::string& value : values) {
        // The expectation comes from the reader before any writer runs, so a mistake in the
        // writer's choice of form cannot hide itself.
        const bool readsBack = someFormReadsBack(value);
        leftOut += readsBack ? 0 : 1;
        VxConfig s = section({{"b", "1"}, {"k", value}, {"a", "2"}});
        for (const Writer& w : writers) {
            const std::string text = w.write(s);
            VxConfig back;
            back.parse(vx(text));
            Options read = options(back);
            // The merges may put the options in the template's order, so both sides are compared
            // sorted; the expected lists are written in sorted order already.
            std::sort(read.begin(), read.end());
            const Options expected =
                readsBack ? Options{{"a", "2"}, {"b", "1"}, {"k", value}} : Options{{"a", "2"}, {"b", "1"}};
            if (read != expected) {
                // FAIL() returns from the test at once. The capture opened before the loop has to
                // be ended first, or the output would stay captured and the next test to start a
                // capture would abort.
                testing::internal::GetCapturedStdout();
                FAIL() << w.label << ": " << testing::PrintToString(value) << " was written as "
                       << testing::PrintToString(text) << " and read back as "
                       << testing::PrintToString(read);
            }
        }
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_GT(leftOut, 0);  // the table reaches values that cannot be written
    // One warning for each value left out by each writer, and none for another key.
    const std::string warning = "WARNING: configuration option [k] left out: its value";
    long long warnings = 0;
    for (size_t at = log.find(warning); at != std::string::npos; at = log.find(warning, at + 1))
        ++warnings;
    // The 3 is the number of writers in the table and has to change with it. The last template
    // mentions k twice, yet a merge has to warn about it once.
    EXPECT_EQ(warnings, 3 * leftOut);
    EXPECT_EQ(log.find("option [a]"), std::string::npos);
    EXPECT_EQ(log.find("option [b]"), std::string::npos);
}

TEST(VxConfigTest, TemplateMerge) {
    // A merge fills the template from the section, line by line. In the third case alpha = 0
    // becomes alpha = 1, the commented beta is switched on as beta = 2, the second alpha line is
    // dropped as a repeat, and plain text stays. Template settings the section lacks are commented
    // out, and section keys the template lacks go into a block at the end, under its marker line.
    struct Case {
        const char* label;
        Options section;
        std::string templ;
        std::string merged;
        std::vector<std::string> unset = {};  // keys the merged text must not set
    } cases[] = {
        {"empty template",
         {{"a", "1"}, {"b", "x y"}},
         "",
         "# these are not included in the template\na = 1\nb = \"x y\"\n\n"},
        {"commented setting switched on, unset one commented out",
         {{"a", "5"}},
         "#a = 0\nb = 2\n",
         "a = 5\n#b = 2\n"},
        {"comments, blank lines and later settings",
         {{"alpha", "1"}, {"beta", "2"}},
         "# site file\n\nalpha = 0\n# beta = 0\nalpha = 9\nplain text\n",
         "# site file\n\nalpha = 1\nbeta = 2\nplain text\n"},
        {"key from the first lower-case letter", {{"ey", "7"}}, "Key = 1\n", "ey = 7\n"},
        {"a braced value spans lines",
         {{"a", "one\ntwo"}},
         "a = {x\ny}\nb = 1\n",
         "a = {one\ntwo}\n#b = 1\n"},
        // Commented out on every line it spans, so the reader takes none of its lines
        // for a setting of their own.
        {"a braced setting not in the section, commented out",
         {{"a", "1"}},
         "worker_env = {PATH=/bin\nsupervisor_host = elsewhere}\na = 0\n",
         "#worker_env = {PATH=/bin\n#supervisor_host = elsewhere}\na = 1\n",
         {"worker_env", "supervisor_host"}},
        {"a braced setting whose section value cannot be written, commented out",
         {{"a", "1"}, {"worker_env", "x}\n{y"}},
         "worker_env = {PATH=/bin\nsupervisor_host = elsewhere}\n\na = 0\n",
         "#worker_env = {PATH=/bin\n#supervisor_host = elsewhere}\n\na = 1\n",
         {"worker_env", "supervisor_host"}},
        // Only a braced value runs on past its line feed: a brace left open in a comment
        // or another value hides no later line from the merge.
        {"an open brace in a comment",
         {{"a", "1"}},
         "# note {\nb = 1\na = 0\n",
         "# note {\n#b = 1\na = 1\n",
         {"b"}},
        {"an open brace inside a bare or a quoted value",
         {{"a", "1"}, {"b", "2"}},
         "c = x{y\nd = \"{\"\nb = 1\na = 0\n",
         "#c = x{y\n#d = \"{\"\nb = 2\na = 1\n",
         {"c", "d"}},
        {"the block marker is dropped",
         {{"a", "1"}},
         "# these are not included in the template\na = 0\n",
         "a = 1\n"},
        {"keys end at a dot",
         {{"a", "1"}},
         "a.b = 2\n",
         "a.b = 2\n# these are not included in the template\na = 1\n\n"},
        {"no key at all", {}, "123 = 4\n#\n", "123 = 4\n#\n"},
        // A mark at the very start is no part of the text, so it is not written either;
        // elsewhere it is any other byte of its line.
        {"a mark before a commented-out setting of an unset key",
         {{"a", "1"}},
         "\xEF\xBB\xBF#b = 0\na = 0\n",
         "#b = 0\na = 1\n"},
        {"a mark on a later line",
         {{"a", "1"}},
         "a = 0\n\xEF\xBB\xBF#b = 0\n",
         "a = 1\n#\xEF\xBB\xBF#b = 0\n"},
        // A header that no "]" closes runs to the end of the text, its line feed in it:
        // that line feed is the line's own, not one more.
        {"a header left open at the end", {}, "[x\n", "[x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VxConfig s = section(c.section);
        const VxString merged = s.usetemplate(vx(c.templ));
        EXPECT_EQ(str(merged), c.merged);
        // Merging the merged text again changes nothing but blank lines: every key once,
        // no second block.
        const std::string again = str(s.usetemplate(merged));
        // The second merge takes the first one's output as its template, and its result has to
        // give back the section's values. Keys listed as unset are skipped: worker_env is in one
        // section with a value that no form can hold.
        VxConfig reread;
        reread.parse(vx(again));
        for (const auto& kv : c.section) {
            if (std::find(c.unset.begin(), c.unset.end(), kv.first) == c.unset.end()) {
                EXPECT_EQ(str(reread.option(vx(kv.first))), kv.second);
            }
        }
        // The first merge is parsed on its own too, since a continuation line left without its #
        // would already set supervisor_host there. Both results have to be free of the unset keys.
        VxConfig first;
        first.parse(merged);
        for (const std::string& key : c.unset) {
            EXPECT_FALSE(first.exists(vx(key))) << key;
            EXPECT_FALSE(reread.exists(vx(key))) << key;
        }
        EXPECT_EQ(again.find("# these are not included in the template"), std::string::npos);
        // From then on each merge gives the text it was given, however often.
        std::string now = again;
        // The first merge may end its block with a blank line and a marker that the second drops,
        // so the text is expected to settle from the second on. Round 0 is therefore the third
        // merge, which is why the message adds 3.
        for (int round = 0; round < 4; ++round) {
            now = str(s.usetemplate(vx(now)));
            EXPECT_EQ(now, again) << "merge " << round + 3;
        }
    }
}

TEST(VxConfigTest, TemplateMergeOfManyKeysListsEachOnce) {
    VxConfig s;
    std::string templ;
    for (int i = 0; i < 3000; ++i) {
        const std::string key = "key_" + std::to_string(i);
        s.option(vx(key), vx(std::to_string(i)));
        // Even keys appear twice in the template, first commented out and then live. The merge has
        // to switch on the first and drop the second, while the 1500 odd keys go to the block at
        // the end.
        if (i % 2 == 0) templ += "#" + key + " = old\n" + key + " = older\n";
    }
    const std::string merged = str(s.usetemplate(vx(templ)));
    VxConfig back;
    back.parse(vx(merged));
    Options read = options(back), set = options(s);
    // Even keys stand at their template places and odd ones follow in the block, so the order read
    // back differs from the order they were set in.
    std::sort(read.begin(), read.end());
    std::sort(set.begin(), set.end());
    EXPECT_EQ(read, set);
    // The two sections hold the same options in different key order. Since the template now has
    // every key, its order decides and both merges have to give the same text.
    EXPECT_EQ(str(back.usetemplate(vx(merged))), str(s.usetemplate(vx(merged))));
    size_t lines = 0;
    for (char ch : merged)
        lines += ch == '\n';
    EXPECT_EQ(lines, 3000u + 2u);  // one line per key, the block marker and its blank line
}

// A template that cannot be read does not yield an empty result: the options are still written, in
// the block that an empty template gets.
TEST(VxConfigTest, LoadTemplateOfMissingFileIsEmptyTemplate) {
    VxConfig s = section({{"a", "1"}});
    EXPECT_EQ(str(s.loadtemplate("/nonexistent/vx.conf")), str(s.usetemplate("")));
}

TEST(VxConfigTest, OptionsRemoveInheritMatch) {
    VxConfig c = section({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    // remove() tells whether the key was there, so a second removal of b returns false.
    EXPECT_TRUE(c.remove("b"));
    EXPECT_FALSE(c.remove("b"));
    EXPECT_FALSE(c.remove("zz"));
    EXPECT_EQ(options(c), (Options{{"a", "1"}, {"c", "3"}}));
    // These two keys are alike up to their NUL byte, so they stay apart only if keys are compared
    // over their full length. Removing the one ending in y must leave the one ending in x.
    c.option(vx(std::string("k\0x", 3)), "5");
    c.option(vx(std::string("k\0y", 3)), "6");
    EXPECT_TRUE(c.remove(vx(std::string("k\0y", 3))));
    EXPECT_EQ(options(c), (Options{{"a", "1"}, {"c", "3"}, {std::string("k\0x", 3), "5"}}));
    EXPECT_TRUE(c.remove(vx(std::string("k\0x", 3))));
    // An option set again after its removal goes to the end of the key list and not back to its
    // old place.
    c.option("b", "4");
    EXPECT_EQ(options(c), (Options{{"a", "1"}, {"c", "3"}, {"b", "4"}}));

    // The list starts with an entry of its own to show that labels() replaces the contents and
    // does not append to them.
    VxStringList labels;
    labels.push(new VxString("stale"));
    c.labels(labels);
    EXPECT_EQ(str(labels.join(",")), "a,c,b");

    VxConfig other = section({{"c", "30"}, {"d", "40"}});
    // The other section wins where both hold a key: c takes 30 but keeps its place, and d, which
    // is new, is appended.
    c.inherit(other);
    EXPECT_EQ(options(c), (Options{{"a", "1"}, {"c", "30"}, {"b", "4"}, {"d", "40"}}));
    // Every option of the argument has to have the same value here. A missing option reads as
    // empty, so {"zz", ""} matches although zz is not held, while {"zz", "x"} does not.
    EXPECT_TRUE(c.matchsubset(other));
    EXPECT_TRUE(c.matchsubset(VxConfig()));
    EXPECT_TRUE(c.matchsubset(section({{"a", "1"}, {"zz", ""}})));
    EXPECT_FALSE(c.matchsubset(section({{"a", "2"}})));
    EXPECT_FALSE(c.matchsubset(section({{"zz", "x"}})));

    // The names are crossed on purpose of the check: a holds "b" and b holds "a", so comparing a
    // with b gives 1. An empty string sorts before any text.
    VxString a("b"), b("a"), e;
    EXPECT_EQ(vx_config_sort_func(&a, &b), 1);
    EXPECT_EQ(_vx_config_cmp(&b, &a), -1);
    EXPECT_EQ(vx_config_sort_func(&e, &b), -1);
    EXPECT_EQ(_vx_config_cmp(&a, &a), 0);
}

TEST(VxConfigTest, HostNameIsTheSystemName) {
    // The buffer is zeroed and its last byte withheld from gethostname(), so the name ends in a
    // NUL even if it is cut to fit.
    char buffer[1024] = {0};
    ASSERT_EQ(gethostname(buffer, sizeof buffer - 1), 0);
    EXPECT_EQ(str(VxConfig().host()), buffer);
}

// The binary form of a section with an address and two options: fields 1, 3, 0, 2.
RecordBytes sectionBytes() {
    RecordBytes b;
    b.nested(1, 13, RecordBytes().integer(1, 0x0A000001));
    b.nested(3, 55, RecordBytes().integer(1, 2).text(10, "a").text(10, "b"));
    // Slot order of a 17-slot table: "a" hashes to slot 12, "b" to 13.
    b.nested(0, 56, RecordBytes().integer(1, 2).text(10, "a").text(30, "1").text(10, "b").text(30, "x y"));
    b.text(2, "farm");
    return b;
}

TEST(VxConfigTest, RecordForms) {
    VxConfig c = section({{"a", "1"}, {"b", "x y"}});
    c.name("farm");
    c.address(VxAddress("10.0.0.1"));
    // The packed form has to be built before packContents() and packSize() are read. Both sides
    // are compared as hex, so a mismatch prints legibly.
    c.pack();
    const std::string expected = sectionBytes().packed();
    EXPECT_EQ(hexBytes(c.packContents(), c.packSize()),
              hexBytes(expected.data(), static_cast<int>(expected.size())));
    EXPECT_EQ(c.type(), 50);
    EXPECT_EQ(str(c.typeXML()), "config");

    const std::string xml = xmlText(c);
    // The leading tab ties each search to an element's own indentation. A failed find() gives
    // npos, the largest size_t, so once name is known to be found, the chain of less-than checks
    // proves that the other three were found as well.
    const size_t address = xml.find("\t<address>"), optionlist = xml.find("\t<optionlist>"),
                 opts = xml.find("\t<options>"), name = xml.find("\t<name>farm</name>");
    ASSERT_NE(name, std::string::npos);
    EXPECT_LT(address, optionlist);
    EXPECT_LT(optionlist, opts);
    EXPECT_LT(opts, name);

    // Decoding fills the serialised members and leaves the valid flag as it was.
    for (int wasValid : {0, 1}) {
        VxConfig fromBytes, fromXml;
        if (wasValid) fromBytes.parse(""), fromXml.parse("");
        // The decoders take a writable buffer, so each round hands them its own copy and keeps the
        // originals for the next.
        std::string bytes = expected;
        ASSERT_EQ(fromBytes.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
        std::string doc = "<p>" + xml + "</p>";
        ASSERT_EQ(fromXml.unpackXML(&doc[0], static_cast<int>(doc.size())), 0);
        for (VxConfig* r : {&fromBytes, &fromXml}) {
            EXPECT_EQ(r->valid(), wasValid);
            EXPECT_EQ(options(*r), (Options{{"a", "1"}, {"b", "x y"}}));
            EXPECT_EQ(str(r->name()), "farm");
            EXPECT_EQ(str(r->address().stringvalue()), "10.0.0.1");
        }
    }
}

TEST(VxConfigTest, CopyWithoutKeyListTakesHashSlotOrder) {
    // A peer may send the options without their key list.
    std::string bytes = RecordBytes()
                            .nested(0, 56,
                                    RecordBytes()
                                        .integer(1, 3)
                                        .text(10, "b")
                                        .text(30, "2")
                                        .text(10, "a")
                                        .text(30, "1")
                                        .text(10, "c")
                                        .text(30, "3"))
                            .packed();
    VxConfig received;
    ASSERT_EQ(received.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    // Decoding does not make up for the absent key list: the options are held, but the list is
    // empty, and options() would show nothing for this section.
    EXPECT_EQ(received.optionlist().length(), 0);
    // Copying rebuilds the key list by walking the hash table. The options came as b, a, c, but a
    // sits in slot 12 and b in slot 13, so the copy lists a, b, c. The valid flag of the copy is
    // 0.
    VxConfig copied(received);
    EXPECT_EQ(options(copied), (Options{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(copied.valid(), 0);

    VxConfig valid;
    valid.parse("z = 26");
    valid = copied;  // the key list and options are replaced, the valid flag stays
    EXPECT_EQ(options(valid), (Options{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(valid.valid(), 1);
}

TEST(VxConfigTest, ContainersOfSections) {
    VxConfigHash hash;
    for (const char* name : {"w1", "w2", "w3", "w4"}) {
        VxConfig* s = new VxConfig();
        s->parse(vx(std::string("host = ") + name));
        hash.set(s, name);
    }
    VxConfigHash copied(hash);
    VxStringList before, after;
    hash.copykeys(before);
    copied.copykeys(after);
    // Copying the hash keeps the order in which its keys are listed, whatever that order is.
    EXPECT_EQ(str(after.join(",")), str(before.join(",")));
    for (const char* name : {"w1", "w2", "w3", "w4"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(copied.get(name), nullptr);
        // The copy holds sections of its own, not pointers to the originals. They have the same
        // options, but their valid flag is 0 where the originals have 1, as with a single copied
        // section.
        EXPECT_NE(copied.get(name), hash.get(name));
        EXPECT_EQ(hash.get(name)->valid(), 1);
        EXPECT_EQ(copied.get(name)->valid(), 0);
        EXPECT_EQ(str(copied.get(name)->option("host")), name);
    }
    EXPECT_EQ(copied.type(), 51);
    EXPECT_EQ(str(copied.typeXML()), "config_list");

    VxConfigList list;
    // The list is a different container from the hash but reports the same type number and XML
    // name, so both have to be changed together.
    list.push(new VxConfig(*hash.get("w1")));
    EXPECT_EQ(list.type(), 51);
    EXPECT_EQ(str(list.typeXML()), "config_list");
    list.pack();
    // Built from pointer and length, because packed bytes may include NUL and would be cut short
    // if taken as a C string.
    std::string bytes(list.packContents(), static_cast<size_t>(list.packSize()));
    VxConfigList back;
    ASSERT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    ASSERT_EQ(back.length(), 1);
    EXPECT_EQ(options(*back.get(0)), (Options{{"host", "w1"}}));
}

TEST(VxConfigTest, DisplayListsKeysInOrder) {
    // b is set before a, so the output shows that display() follows the key list and does not
    // sort. The index counts from 0.
    VxConfig c = section({{"b", "2"}, {"a", "1"}});
    testing::internal::CaptureStdout();
    c.display();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "items: 2\n0: b=2\n1: a=1\n");
}

}  // namespace
