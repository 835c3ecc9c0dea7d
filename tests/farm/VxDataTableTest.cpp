/*
 * Checks a table of text cells addressed by a row label and a column label, where writing a new
 * cell is what brings its labels into being. The helpers turn label lists into sets and cells into
 * strings, so the tests can state whole tables without relying on label order. syncTable supplies
 * the two by two table that expectSummary knows by heart, and the later tests send it through the
 * binary and XML forms, cut its title off and copy it.
 */
#include "farm/VxDataTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "core/VxStringList.h"
#include "tests/support/FieldRows.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/SyncFixtures.h"

namespace {

// The set drops order and duplicates, so a test that cares about repeated labels must check the
// list's length as well.
std::set<std::string> asSet(const VxStringList& list) {
    std::set<std::string> out;
    for (int i = 0; i < list.length(); ++i)
        out.insert(str(*list.get(i)));
    return out;
}

// collabels appends to the list it is given, so the helper starts with an empty one to see this
// table's labels alone.
std::set<std::string> cols(const VxDataTable& t) {
    VxStringList list;
    t.collabels(list);
    return asSet(list);
}

std::set<std::string> rows(const VxDataTable& t) {
    VxStringList list;
    t.rowlabels(list);
    return asSet(list);
}

// A missing cell and a cell holding an empty text both come back as "", so a test has to look at
// the labels to tell them apart.
std::string cell(const VxDataTable& t, const char* row, const char* col) {
    return str(t.data(VxString(row), VxString(col)));
}

void set(VxDataTable& t, const char* row, const char* col, const char* value) {
    t.data(VxString(row), VxString(col), VxString(value));
}

// The title is a parameter because the tests that remove it still expect the labels and all four
// cells to be intact.
void expectSummary(const VxDataTable& t, const char* title) {
    EXPECT_EQ(str(t.title()), title);
    EXPECT_EQ(cols(t), (std::set<std::string>{"running", "pending"}));
    EXPECT_EQ(rows(t), (std::set<std::string>{"alpha", "beta"}));
    EXPECT_EQ(cell(t, "alpha", "running"), "3");
    EXPECT_EQ(cell(t, "alpha", "pending"), "12");
    EXPECT_EQ(cell(t, "beta", "running"), "1");
    EXPECT_EQ(cell(t, "beta", "pending"), "0");
}

TEST(VxDataTableTest, FieldTable) {
    VxDataTable t;
    // The ids 1, 3, 4 and 7 have gaps and are part of the stored form, so they must not be
    // renumbered to run on.
    EXPECT_EQ(fieldRows(t), (std::vector<FieldRow>{{1, "col_labels", VxPack::FieldPack, 56},
                                                   {3, "row_labels", VxPack::FieldPack, 56},
                                                   {4, "data", VxPack::FieldPack, 56},
                                                   {7, "title", VxPack::FieldString, 0}}));
    EXPECT_EQ(t.type(), 38);
    EXPECT_EQ(str(t.typeXML()), "data_table");
    VxDataTableList list;
    EXPECT_EQ(list.type(), 39);
    EXPECT_EQ(str(list.typeXML()), "data_table_list");
}

TEST(VxDataTableTest, CellsAndLabels) {
    VxDataTable t(4, 7);  // the sizes are ignored
    EXPECT_EQ(cell(t, "a", "b"), "");
    EXPECT_TRUE(cols(t).empty());
    EXPECT_TRUE(rows(t).empty());

    // Reading a missing cell adds nothing.
    const VxDataTable& view = t;
    // The read goes through a const reference, and the column check after it proves that no label
    // was created on the way.
    EXPECT_EQ(str(view.data(VxString("x"), VxString("y"))), "");
    EXPECT_TRUE(cols(t).empty());

    // Two rows sharing one column.
    set(t, "r1", "c", "one");
    set(t, "r2", "c", "two");
    EXPECT_EQ(cols(t), std::set<std::string>{"c"});
    EXPECT_EQ(rows(t), (std::set<std::string>{"r1", "r2"}));
    EXPECT_EQ(cell(t, "r1", "c"), "one");
    EXPECT_EQ(cell(t, "r2", "c"), "two");
    // Row and column are not interchangeable: the cell exists at r1, c, and asking for c, r1 finds
    // nothing.
    EXPECT_EQ(cell(t, "c", "r1"), "");

    // Setting an existing cell changes its text only.
    set(t, "r1", "c", "uno");
    EXPECT_EQ(cell(t, "r1", "c"), "uno");
    EXPECT_EQ(cols(t), std::set<std::string>{"c"});
    EXPECT_EQ(rows(t), (std::set<std::string>{"r1", "r2"}));

    // Empty labels are labels like any other.
    set(t, "", "", "corner");
    EXPECT_EQ(cell(t, "", ""), "corner");
    EXPECT_EQ(cols(t), (std::set<std::string>{"", "c"}));

    // A row label holding ":" shares its key with another pair: one cell for both, and
    // the second pair, finding the cell there, adds no labels of its own.
    set(t, "a:b", "c", "first");
    set(t, "a", "b:c", "second");
    // Both pairs join to the key a:b:c, so the second write replaces "first", and the rows keep
    // a:b without gaining a plain a.
    EXPECT_EQ(cell(t, "a:b", "c"), "second");
    EXPECT_EQ(rows(t), (std::set<std::string>{"", "r1", "r2", "a:b"}));
    EXPECT_EQ(cols(t), (std::set<std::string>{"", "c"}));
}

TEST(VxDataTableTest, AddStoresClampedSums) {
    const struct {
        const char* start;  // null: no cell yet
        int n;
        const char* sum;
    } cases[] = {
        {nullptr, 5, "5"},
        {"5", -2, "3"},
        {"2147483647", 1, "2147483647"},
        {"-2147483648", -1, "-2147483648"},
        {"2000000000", 2000000000, "2147483647"},
        {"-2000000000", -2000000000, "-2147483648"},
        {"99999999999", -1, "2147483646"},  // the cell's text clamps as it is read
        {"idle", 4, "4"},
        {" -7x", 3, "-4"},
        {"", INT_MIN, "-2147483648"},
    };
    // Each case gets a fresh table. 2000000000 plus 2000000000 would be 4000000000, which doesn't
    // fit an int and stops at 2147483647. The text 99999999999 is first read as 2147483647, and
    // adding -1 then gives 2147483646. The text " -7x" reads as -7 up to the letter, so adding 3
    // gives -4, and "idle" counts as 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start ? c.start : "(absent)");
        VxDataTable t;
        // With a null start the cell does not exist, so add has to create it and both of its
        // labels. The label checks below then hold for either way in.
        if (c.start) set(t, "host", "cpus", c.start);
        t.add(VxString("host"), VxString("cpus"), c.n);
        EXPECT_EQ(cell(t, "host", "cpus"), c.sum);
        EXPECT_EQ(cols(t), std::set<std::string>{"cpus"});
        EXPECT_EQ(rows(t), std::set<std::string>{"host"});
    }

    // A sequence on one cell.
    VxDataTable t;
    t.add(VxString("h"), VxString("c"), 5);
    t.add(VxString("h"), VxString("c"), -2);
    EXPECT_EQ(cell(t, "h", "c"), "3");
}

TEST(VxDataTableTest, LabelsAppendCopies) {
    VxDataTable t = syncTable();
    VxStringList list;
    list.push(new VxString("kept"));
    t.collabels(list);
    // One kept entry plus two column labels make three. The length is checked first because the
    // set below would hide a label added twice.
    ASSERT_EQ(list.length(), 3);
    EXPECT_EQ(str(*list.get(0)), "kept");
    EXPECT_EQ(asSet(list), (std::set<std::string>{"kept", "running", "pending"}));
    // The row labels go into the same list, behind the column labels, so five entries are expected
    // in the end.
    t.rowlabels(list);
    EXPECT_EQ(asSet(list), (std::set<std::string>{"kept", "running", "pending", "alpha", "beta"}));

    // The caller owns the copies: changing or deleting them leaves the table whole.
    *list.get(1) = VxString("changed");
    list.clear();
    EXPECT_EQ(cols(t), (std::set<std::string>{"running", "pending"}));
    EXPECT_EQ(cell(t, "alpha", "running"), "3");
}

TEST(VxDataTableTest, RecordForms) {
    VxDataTable t = syncTable();

    VxDataTable fromBytes;
    // A result of 0 means the record was read. ASSERT stops the test here if it wasn't, so that
    // the summary isn't compared against a half-filled table.
    ASSERT_EQ(readPacked(fromBytes, packedBytes(t)), 0);
    expectSummary(fromBytes, "Queue");
    VxDataTable fromXML;
    ASSERT_EQ(readXML(fromXML, xmlText(t)), 0);
    expectSummary(fromXML, "Queue");

    VxDataTableList list;
    list.push(new VxDataTable(t));
    // An empty table as the second element checks that an element without labels or cells still
    // counts as one and keeps its place in the list.
    list.push(new VxDataTable());
    VxDataTableList back;
    ASSERT_EQ(readPacked(back, packedBytes(list)), 0);
    ASSERT_EQ(back.length(), 2);
    expectSummary(*back.get(0), "Queue");
    EXPECT_TRUE(cols(*back.get(1)).empty());
    VxDataTableList backXML;
    ASSERT_EQ(readXML(backXML, xmlText(list)), 0);
    ASSERT_EQ(backXML.length(), 2);
    expectSummary(*backXML.get(0), "Queue");
}

TEST(VxDataTableTest, MissingTitleStaysEmpty) {
    VxDataTable t = syncTable();
    // The title is the last field: cut it off the bytes.
    std::string bytes = packedBytes(t);
    // The same field is built by hand, with id 7 and the text Queue, to learn how many bytes to
    // cut. The check on the tail makes sure that those bytes really are the end of the record
    // before it is shortened.
    const std::string title = RecordBytes().text(7, "Queue").b;
    ASSERT_EQ(bytes.substr(bytes.size() - title.size()), title);
    bytes.resize(bytes.size() - title.size());
    VxDataTable fromBytes;
    ASSERT_EQ(readPacked(fromBytes, bytes), 0);
    expectSummary(fromBytes, "");

    std::string xml = xmlText(t);
    const std::string element = "\t<title>Queue</title>\n";
    const size_t at = xml.find(element);
    // Erasing at npos would throw, so a change in the XML layout is reported here as a plain
    // failure.
    ASSERT_NE(at, std::string::npos);
    xml.erase(at, element.size());
    VxDataTable fromXML;
    ASSERT_EQ(readXML(fromXML, xml), 0);
    expectSummary(fromXML, "");
}

TEST(VxDataTableTest, CopiesShareNothing) {
    VxDataTable source = syncTable();
    VxDataTable target;
    set(target, "old", "col", "gone");
    // The target starts with its own cell and title, so the assignment must replace its content
    // and not merge the two tables.
    target.title(VxString("Old"));
    target = source;
    expectSummary(target, "Queue");
    EXPECT_EQ(cell(target, "old", "col"), "");

    // Changing either side leaves the other as it was (and ASan sees no shared string).
    set(target, "alpha", "running", "99");
    set(target, "gamma", "new", "1");
    expectSummary(source, "Queue");
    set(source, "beta", "pending", "7");
    // The source now holds 7, while the target must still show the 0 that it took over when it was
    // assigned.
    EXPECT_EQ(cell(target, "beta", "pending"), "0");

    VxDataTable built(source);
    // The new table is built after the source was changed, so it carries the 7 and none of the
    // target's gamma row.
    EXPECT_EQ(cell(built, "beta", "pending"), "7");
    EXPECT_EQ(rows(built), (std::set<std::string>{"alpha", "beta"}));

    // A self-copy keeps everything.
    VxDataTable& same = built;
    // Source and target are the same object here, so a copy that emptied its target first would
    // lose the cells it was about to read.
    built = same;
    built.copy(built);
    EXPECT_EQ(cell(built, "alpha", "pending"), "12");
    EXPECT_EQ(str(built.title()), "Queue");
}

}  // namespace
