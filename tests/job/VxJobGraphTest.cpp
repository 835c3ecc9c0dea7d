/*
 * Builds small graphs of labelled jobs, compiles them and checks the flat job list that results. A
 * link turns into a "done-job-" dependency on the job at its end, which is then blocked, and
 * fields a job leaves unset take the graph-wide value. The tests fill a graph through addNode()
 * and addLink() and read the compiled list by index, which works because compiled jobs keep node
 * order. Two tests hold compile() to its cost in time and memory, and the last two pack, read back
 * and copy whole graphs, comparing packed bytes.
 */
#include "job/VxJobGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "job/VxJobLabelHash.h"
#include "tests/support/CpuTime.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/PeakBytes.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

// Derives the name from the label, so "a" gets the name "job-a". That matters for graph-wide
// values: a job with a name of its own does not take the graph's, so a test that wants an unset
// name has to clear it. The graph owns the node after pushOwned(); the returned pointer is only
// borrowed, for further setup while the graph lives.
VxJobNode* addNode(VxJobGraph& g, const char* label) {
    VxJobNode* node = new VxJobNode();
    node->job().label(VxString(label));
    node->job().name(VxString((std::string("job-") + label).c_str()));
    g.jobs().pushOwned(node);
    return node;
}

// The ends are stored as label texts and not as node pointers, so a link may name a label that no
// node has, and links may be added before or after their nodes.
void addLink(VxJobGraph& g, const char* start, const char* end) {
    VxJobLink* link = new VxJobLink();
    link->startlabel(VxString(start));
    link->endlabel(VxString(end));
    g.links().pushOwned(link);
}

// Compiles into a fresh list and gives each job's label, dependency and blocked flag.
struct Compiled {
    // The vectors run in step: index i in each of them describes the i-th compiled job.
    std::vector<std::string> labels, dependencies;
    std::vector<bool> blocked;
};

Compiled compile(const VxJobGraph& g) {
    VxJobList out;
    // Expects success, so a graph that compile() refuses with 0 needs a direct call, as in the
    // size test further down. This has to be EXPECT and not ASSERT, because a failing ASSERT
    // returns without a value, which a function returning Compiled cannot do.
    EXPECT_EQ(g.compile(out), 1);
    Compiled c;
    for (int i = 0; i < out.length(); ++i) {
        c.labels.push_back(str(out.get(i)->label()));
        c.dependencies.push_back(str(out.get(i)->dependency()));
        c.blocked.push_back(out.get(i)->subjobstatus().blocked());
    }
    return c;
}

TEST(VxJobGraphTest, LinksBecomeDependenciesOfTheirEndJobs) {
    // Each row needs as many dependencies as nodes, since the check below indexes both with i. The
    // nodes start without a dependency, so any text found after compiling came from a link. Texts
    // are joined in link order: the links b to c and then a to c give "done-job-b and done-job-a".
    const struct {
        const char* what;
        std::vector<const char*> nodes;
        std::vector<std::pair<const char*, const char*>> links;
        std::vector<std::string> dependencies;  // per compiled job, in node order
    } rows[] = {
        {"a and b before c",
         {"a", "b", "c"},
         {{"a", "c"}, {"b", "c"}},
         {"", "", "done-job-a and done-job-b"}},
        {"link order, not node order",
         {"a", "b", "c"},
         {{"b", "c"}, {"a", "c"}},
         {"", "", "done-job-b and done-job-a"}},
        {"a duplicated link twice", {"a", "c"}, {{"a", "c"}, {"a", "c"}}, {"", "done-job-a and done-job-a"}},
        {"a chain", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}}, {"", "done-job-a", "done-job-b"}},
        {"an end no node has", {"a", "b"}, {{"a", "zz"}}, {"", ""}},
        {"a start no node has", {"a"}, {{"ghost", "a"}}, {"done-job-ghost"}},
        {"empty labels match", {"", "a"}, {{"a", ""}}, {"done-job-a", ""}},
        {"a cycle blocks both", {"a", "b"}, {{"a", "b"}, {"b", "a"}}, {"done-job-b", "done-job-a"}},
        {"no links", {"a", "b"}, {}, {"", ""}},
        {"the later of two equal labels", {"x", "a", "x"}, {{"a", "x"}}, {"", "", "done-job-a"}},
        {"the last of three",
         {"x", "x", "x"},
         {{"a", "x"}, {"b", "x"}},
         {"", "", "done-job-a and done-job-b"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VxJobGraph g;
        for (const char* label : row.nodes)
            addNode(g, label);
        // The ends are treated differently when no node matches. An unknown end label drops the
        // link without failing the compile, while an unknown start still gives "done-job-ghost",
        // which shows that the text is built from the link's start label and not from a node found
        // by it.
        for (const auto& link : row.links)
            addLink(g, link.first, link.second);
        const Compiled c = compile(g);
        ASSERT_EQ(c.labels.size(), row.nodes.size());
        for (size_t i = 0; i < row.nodes.size(); ++i) {
            // With equal labels the position is what counts: for the nodes x, a, x the link a to x
            // lands on index 2 and index 0 stays empty, so labels alone would not tell the two
            // apart.
            EXPECT_EQ(c.labels[i], row.nodes[i]);
            EXPECT_EQ(c.dependencies[i], row.dependencies[i]) << i;
            // Blocked goes hand in hand with having received a dependency. The cycle row shows
            // that compile() does not reject a loop: both jobs come out blocked, each waiting for
            // the other.
            EXPECT_EQ(c.blocked[i], !row.dependencies[i].empty()) << i;
        }
    }
}

// A job that no link ends at keeps the dependency and instance status it came with; one
// that a link ends at has both replaced.
TEST(VxJobGraphTest, OwnDependencyAndStatusKeptOrReplaced) {
    VxJobGraph g;
    // Both nodes start with the same dependency and status, so any difference after compiling is
    // due to the one link that ends at "c".
    for (const char* label : {"a", "c"}) {
        VxJobNode* n = addNode(g, label);
        n->job().dependency(VxString("done-job-elsewhere"));
        n->job().subjobstatus(VxStatus(VxStatus::Pending));
    }
    addLink(g, "a", "c");
    VxJobList out;
    g.compile(out);
    ASSERT_EQ(out.length(), 2);
    EXPECT_EQ(str(out.get(0)->dependency()), "done-job-elsewhere");
    EXPECT_TRUE(out.get(0)->subjobstatus().pending());
    EXPECT_EQ(str(out.get(1)->dependency()), "done-job-a");
    // Compares the whole status value and not just the blocked flag, so a change in any other part
    // of the replaced status fails too.
    EXPECT_EQ(out.get(1)->subjobstatus().integervalue(), 272);
}

// Graph-wide values fill what a node job leaves unset, field by field.
TEST(VxJobGraphTest, GraphValuesFillUnsetFields) {
    using Set = std::function<void(VxJob&)>;
    using Get = std::function<std::string(VxJob&)>;
    // Packs one text field into three callables: set it on a job, set it on the graph, read it
    // back. The member pointers are captured by value because the callables outlive this call. The
    // explicit std::function types make the tuple hold what Row expects instead of three unnamed
    // lambda types.
    auto text = [](void (VxJob::*set)(const VxString&), const VxString& (VxJob::*get)() const,
                   void (VxJobGraph::*gset)(const VxString&)) {
        return std::make_tuple(
            Set([set](VxJob& j) { (j.*set)(VxString("own")); }),
            std::function<void(VxJobGraph&)>([gset](VxJobGraph& g) { (g.*gset)(VxString("graph")); }),
            Get([get](VxJob& j) { return str((j.*get)()); }));
    };
    struct Row {
        const char* what;
        Set own;                                 // leaves the field set, or not (null)
        std::function<void(VxJobGraph&)> graph;  // the graph-wide value
        Get value;
        std::string unsetResult, ownResult;
    };
    std::vector<Row> rows;
    // The getter and setter of a field share one name, so &VxJob::cluster alone is ambiguous; the
    // type of the struct member it initializes picks the overload. A further text field needs just
    // one more row here.
    const struct {
        const char* what;
        void (VxJob::*set)(const VxString&);
        const VxString& (VxJob::*get)() const;
        void (VxJobGraph::*gset)(const VxString&);
    } texts[] = {
        {"cluster", &VxJob::cluster, &VxJob::cluster, &VxJobGraph::cluster},
        {"name", &VxJob::name, &VxJob::name, &VxJobGraph::name},
        {"user", &VxJob::user, &VxJob::user, &VxJobGraph::user},
        {"domain", &VxJob::domain, &VxJob::domain, &VxJobGraph::domain},
        {"requirements", &VxJob::requirements, &VxJob::requirements, &VxJobGraph::requirements},
        {"reservations", &VxJob::reservations, &VxJob::reservations, &VxJobGraph::reservations},
        {"restrictions", &VxJob::restrictions, &VxJob::restrictions, &VxJobGraph::restrictions},
        {"groups", &VxJob::groups, &VxJob::groups, &VxJobGraph::groups},
        {"hosts", &VxJob::hosts, &VxJob::hosts, &VxJobGraph::hosts},
        {"queue", &VxJob::queue, &VxJob::queue, &VxJobGraph::queue},
        {"account", &VxJob::account, &VxJob::account, &VxJobGraph::account},
    };
    for (const auto& t : texts) {
        auto parts = text(t.set, t.get, t.gset);
        rows.push_back({t.what, std::get<0>(parts), std::get<1>(parts), std::get<2>(parts), "graph", "own"});
    }
    // The rows below capture this lambda by reference, so they may only be called while this test
    // body is running.
    auto number = [](int v) { return std::to_string(v); };
    rows.push_back({"priority", [](VxJob& j) { j.priority(5); }, [](VxJobGraph& g) { g.priority(7); },
                    [&](VxJob& j) { return number(j.priority()); }, "7", "5"});
    // 0 is a real order and not an unset one: the job's own 0 wins over the graph's 3. Only a
    // value below 0 is filled.
    rows.push_back({"local order", [](VxJob& j) { j.localorder(0); }, [](VxJobGraph& g) { g.localorder(3); },
                    [&](VxJob& j) { return number(j.localorder()); }, "3", "0"});
    rows.push_back({"global order", [](VxJob& j) { j.globalorder(0); },
                    [](VxJobGraph& g) { g.globalorder(4); },
                    [&](VxJob& j) { return number(j.globalorder()); }, "4", "0"});
    // Own flags replace the graph's and are not merged with them: 0x200 stays 512, where combining
    // it with 0x14 would give 532. The unset job gets 0x14, which is 20.
    rows.push_back({"flags", [](VxJob& j) { j.flags(0x200); }, [](VxJobGraph& g) { g.flags(0x14); },
                    [&](VxJob& j) { return number(j.flags()); }, "20", "512"});
    rows.push_back({"cpus", [](VxJob& j) { j.cpus(2); }, [](VxJobGraph& g) { g.cpus(6); },
                    [&](VxJob& j) { return number(j.cpus()); }, "6", "2"});
    // When neither the job nor the graph has a cpu count, the compiled job still ends up with 1.
    rows.push_back({"cpus of a graph left at 0", [](VxJob& j) { j.cpus(2); }, [](VxJobGraph&) {},
                    [&](VxJob& j) { return number(j.cpus()); }, "1", "2"});
    // The exception among the rows: the graph's 9 is ignored and the unset job keeps its default
    // of -1.
    rows.push_back({"pgrp is never filled", [](VxJob& j) { j.pgrp(8); }, [](VxJobGraph& g) { g.pgrp(9); },
                    [&](VxJob& j) { return number(j.pgrp()); }, "-1", "8"});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VxJobGraph g;
        row.graph(g);
        // An unset job: texts empty, numbers below 0, flags 0, cpus 0 as only decoding
        // stores it.
        VxJobNode* unsetNode = addNode(g, "u");
        // These setters undo what would otherwise count as set: the name given by addNode() and
        // the two orders, whose default is 0. They run before the decoding step, which reads field
        // 12 alone and leaves the other members as they are.
        VxJob& u = unsetNode->job();
        u.name(VxString(""));
        u.localorder(-1);
        u.globalorder(-1);
        ASSERT_EQ(readPacked(u, RecordBytes().integer(12, 0).packed()), 0);
        ASSERT_EQ(u.cpus(), 0);
        VxJobNode* setNode = addNode(g, "s");
        // Called for every row, so each row needs a real callable here; an empty std::function
        // would throw.
        row.own(setNode->job());

        VxJobList out;
        g.compile(out);
        ASSERT_EQ(out.length(), 2);
        // Index 0 is the unset job and index 1 the one with its own value, in the order the nodes
        // were added.
        EXPECT_EQ(row.value(*out.get(0)), row.unsetResult);
        EXPECT_EQ(row.value(*out.get(1)), row.ownResult);
    }
}

TEST(VxJobGraphTest, CompileAppendsAndLeavesTheGraphAlone) {
    VxJobGraph g;
    g.priority(3);
    addNode(g, "a");
    addNode(g, "b");
    addLink(g, "a", "b");
    // Taken before the first compile, so the comparison at the end covers the graph's own fields,
    // its nodes and its links in one go.
    const std::string before = packedBytes(g);

    VxJobList out;
    VxJob* held = new VxJob();
    held->name(VxString("held"));
    out.pushOwned(held);
    // Compiling twice into a list that already holds a job gives 1 + 2 + 2 = 5 entries. The copies
    // of "b" then sit at 2 and 4, and each run has to resolve its links within its own jobs and
    // not among those already in the list.
    g.compile(out);
    g.compile(out);
    ASSERT_EQ(out.length(), 5);
    // The same pointer, so the job already in the list was neither moved nor replaced by a copy,
    // and it received no dependency.
    EXPECT_EQ(out.get(0), held);
    EXPECT_EQ(str(held->dependency()), "");
    EXPECT_EQ(str(out.get(2)->dependency()), "done-job-a");
    EXPECT_EQ(str(out.get(4)->dependency()), "done-job-a");
    EXPECT_EQ(packedBytes(g), before);
    // The graph's priority of 3 goes into the compiled copies; the node's own job stays at the
    // unset -1.
    EXPECT_EQ(g.jobs().get(0)->job().priority(), -1);
}

// Many nodes sharing one label, every link ending there, cost about what as many nodes
// without links cost: the dependency is built once, not once per node and link. (The
// job copies dominate both; measured against each other, allocator effects cancel.)
TEST(VxJobGraphTest, DuplicateLabelsCostNoMoreThanDistinctOnes) {
    // With 4000 nodes and 4000 links on one label, building the text per node and link would mean
    // 16 million pieces instead of 4000, which the time limit below would show.
    const int n = 4000;
    VxJobGraph shared;
    VxJobGraph plain;
    for (int i = 0; i < n; ++i) {
        addNode(shared, "x");
        addLink(shared, "s", "x");
        addNode(plain, std::to_string(i).c_str());
    }
    double sharedBest = 1e9;
    double plainBest = 1e9;
    // The best of three runs is kept for each graph, so a single slow run caused by other load
    // does not decide the result. The lists are new in each round because compile() appends: with
    // a reused one, index n - 1 would still be the first round's job.
    for (int k = 0; k < 3; ++k) {
        VxJobList a;
        sharedBest = std::min(sharedBest, cpuSecondsOf([&] { shared.compile(a); }));
        // "done-job-s" has 10 characters and " and " has 5, so 4000 links give 40000 + 3999 * 5 =
        // 59995. The last node holding the label takes the whole text and the one before it gets
        // nothing.
        EXPECT_EQ(a.get(n - 1)->dependency().length(), n * 10 + (n - 1) * 5);
        EXPECT_EQ(a.get(n - 2)->dependency().length(), 0);
        VxJobList b;
        plainBest = std::min(plainBest, cpuSecondsOf([&] { plain.compile(b); }));
    }
    // The factor leaves room for building the one long text, and the fixed 0.02 seconds keeps very
    // short timings from failing on clock noise.
    EXPECT_LT(sharedBest, 4 * plainBest + 0.02) << sharedBest << " " << plainBest;
}

// Every node leaving a field empty gets its own copy of the graph-wide text, so a graph
// of many empty nodes and one long text would compile to gigabytes: it is measured first
// and refused whole, before anything is built.
TEST(VxJobGraphTest, CompileRefusesGraphsThatWouldBuildTooMuch) {
    // The first row would copy 10916 * 131072 bytes, about 1.4 GB, the second about 10 MB. The
    // third has the sizes of the first but compiles, because what counts is the text that would
    // really be copied and not the node count times the length of the graph's text.
    const struct {
        const char* what;
        int nodes;
        int textBytes;
        bool ownText;  // each node has a requirements text of its own
        int result;
    } rows[] = {
        {"131 KB copied into 10,916 nodes", 10916, 131072, false, 0},
        {"1 KB copied into 10,000 nodes", 10000, 1024, false, 1},
        {"the nodes keep their own texts", 10916, 131072, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VxJobGraph g;
        g.requirements(VxString(std::string(static_cast<size_t>(row.textBytes), 'r').c_str()));
        for (int i = 0; i < row.nodes; ++i) {
            VxJobNode* node = new VxJobNode();
            if (row.ownText) node->job().requirements(VxString("own"));
            g.jobs().pushOwned(node);
        }
        VxJobList out;
        // A job already in the list makes a refusal checkable: the length must still be 1
        // afterwards.
        out.pushOwned(new VxJob());
        // Neither of the two results compile() is expected to give, so a call that never ran
        // cannot pass.
        int result = -1;
        double cpu = 0;
        // The timing runs inside the memory measurement, so one compile yields the result, the cpu
        // time and the peak together.
        const long long peak = peakBytesOf([&] { cpu = cpuSecondsOf([&] { result = g.compile(out); }); });
        EXPECT_EQ(result, row.result);
        if (row.result == 0) {
            EXPECT_EQ(out.length(), 1);  // nothing appended
            EXPECT_LT(cpu, 1.0);
            // Under 1 MB at the peak, against 1.4 GB of would-be copies: this is what proves that
            // the size is worked out before the jobs are built and not noticed halfway.
            EXPECT_LT(peak, 1 << 20);
        } else {
            ASSERT_EQ(out.length(), row.nodes + 1);
            // The list starts with the job put in beforehand, so index row.nodes is the last
            // compiled one.
            EXPECT_EQ(str(out.get(row.nodes)->requirements()),
                      row.ownText ? "own" : std::string(static_cast<size_t>(row.textBytes), 'r'));
        }
    }
}

TEST(VxJobGraphTest, RecordForms) {
    VxJobGraph g;
    EXPECT_EQ(g.priority(), -1);
    EXPECT_EQ(g.pgrp(), -1);
    // A graph starts at 0 cpus, meaning none given, while a new job starts at 1. Its setter does
    // raise anything below 1 to 1, so once set, the graph cannot return to 0 that way.
    EXPECT_EQ(g.cpus(), 0);
    g.cpus(-2);
    EXPECT_EQ(g.cpus(), 1);
    g.flagsstring(VxString("grid,elite"));
    // "grid" is 0x4 and "elite" is 0x200; the names are read into bits and written back in the
    // same order.
    EXPECT_EQ(g.flags(), 0x204);
    EXPECT_EQ(str(g.flagsstring()), "grid,elite");
    g.user(VxString("ann"));
    g.reservations(VxString("host.processors=1"));
    VxJobNode* n = addNode(g, "a");
    n->x(10);
    n->y(-20);
    addNode(g, "b");
    addLink(g, "a", "b");

    // A tag reads as field id, kind and, for a nested record, its type: "2:4:115" is field 2
    // holding a record of type 115. The order is fixed and is not the numeric order of the ids, so
    // both this list and the XML names below pin it.
    EXPECT_EQ(fieldTags(g), (std::vector<std::string>{"2:4:115", "1:4:112", "4:1", "31:1", "32:1", "5:3",
                                                      "38:3", "8:3", "12:1", "9:3", "14:3", "30:3", "34:3",
                                                      "36:3", "37:3", "33:3", "26:1", "28:3", "39:1"}));
    EXPECT_EQ(
        xmlElementNames(g),
        (std::vector<std::string>{"job_list", "job_link_list", "priority", "local_order", "global_order",
                                  "user", "domain", "name", "cpus", "cluster", "requirements", "reservations",
                                  "restrictions", "groups", "hosts", "queue", "flags", "account", "pgrp"}));
    VxJobNode fresh;
    EXPECT_EQ(fieldTags(fresh), (std::vector<std::string>{"1:1", "2:1", "3:4:1"}));
    EXPECT_EQ(fresh.x(), 0);
    EXPECT_EQ(fresh.y(), 0);
    VxJobLink link;
    EXPECT_EQ(xmlElementNames(link), (std::vector<std::string>{"start", "end"}));

    const std::string bytes = packedBytes(g);
    const std::string xml = xmlText(g);
    // This is not one of the top-level element names checked above, so it has to come from the
    // content nested inside them.
    EXPECT_NE(xml.find("job_node_list"), std::string::npos);
    VxJobGraph back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    VxJobGraph fromXml;
    ASSERT_EQ(readXML(fromXml, xml), 0);
    // Packing the decoded graphs again must give the very same bytes, whichever form they were
    // read from, so neither form may lose or reorder a field that the other carries. The checks
    // after it name single values to make a failure easier to place.
    for (VxJobGraph* r : {&back, &fromXml}) {
        EXPECT_EQ(packedBytes(*r), bytes);
        ASSERT_EQ(r->jobs().length(), 2);
        EXPECT_EQ(r->jobs().get(0)->x(), 10);
        EXPECT_EQ(r->jobs().get(0)->y(), -20);
        EXPECT_EQ(str(r->jobs().get(1)->job().label()), "b");
        ASSERT_EQ(r->links().length(), 1);
        EXPECT_EQ(str(r->links().get(0)->endlabel()), "b");
        EXPECT_EQ(str(r->user()), "ann");
    }
    EXPECT_EQ(xmlText(fromXml), xml);
    EXPECT_EQ(g.type(), 113);
    EXPECT_EQ(VxJobLabelHash().type(), 116);
}

TEST(VxJobGraphTest, CopiesAreEqualAndIndependent) {
    VxJobGraph g;
    g.priority(4);
    g.queue(VxString("q"));
    addNode(g, "a")->x(3);
    // The link ends at a label that no node has; copying takes links over as they are and does not
    // check them.
    addLink(g, "a", "b");
    const std::string bytes = packedBytes(g);

    VxJobGraph byCopy;
    byCopy.copy(g);
    VxJobGraph byAssign;
    // Gives the target a node beforehand. If assignment added to the old content instead of
    // replacing it, the bytes would differ.
    addNode(byAssign, "old");
    byAssign = g;
    VxJobGraph constructed(g);
    for (VxJobGraph* c : {&byCopy, &byAssign, &constructed}) {
        EXPECT_EQ(packedBytes(*c), bytes);
        // Changes a nested job, a node, a link and a field of the graph itself. The other copies
        // are compared after this one was changed, so sharing between any two of them shows up,
        // not just sharing with the source.
        c->jobs().get(0)->job().name(VxString("changed"));
        c->jobs().get(0)->x(99);
        c->links().get(0)->startlabel(VxString("z"));
        c->priority(1);
    }
    EXPECT_EQ(packedBytes(g), bytes);

    // Goes through a reference because compilers warn about a plain g = g. An assignment that
    // emptied its lists before reading the source would lose the node and the link here.
    VxJobGraph& self = g;
    g = self;
    EXPECT_EQ(packedBytes(g), bytes);
}

}  // namespace
