// Python values to package trees and back, in the embedded interpreter: the mapping's
// cases, the values it cannot take, and the values that would make a recursive walk
// crash or never end.
#include "python/VxPyPackage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/VxLimits.h"
#include "core/VxPackage.h"
#include "python/VxPyCallBudget.h"
#include "tests/python/EmbeddedPython.h"
#include "tests/support/SmallStack.h"

namespace {

// Runs body on a thread with a small stack (SmallStack.h), holding the interpreter lock
// there; the calling thread lets it go meanwhile.
inline void runPythonOnSmallStack(const std::function<void()>& body, size_t stackBytes = 256 * 1024) {
    PyThreadState* mine = PyEval_SaveThread();
    runOnSmallStack(
        [&body] {
            PyGILState_STATE state = PyGILState_Ensure();
            body();
            PyGILState_Release(state);
        },
        stackBytes);
    PyEval_RestoreThread(mine);
}

// A package tree, destroyed with the test.
struct Tree {
    Tree() : root(vx_package_new()) {}
    explicit Tree(_vx_package_pack* node) : root(node) {}
    ~Tree() { vx_package_destroy(root); }
    _vx_package_pack* root;
};

// The compact text of a tree, or "<null>" when the writer gives none.
std::string compactOf(const _vx_package_pack* node) {
    const char* text = vx_package_compact(node);
    return text ? text : "<null>";
}

std::string valueOf(const _vx_package_pack* node) {
    const char* v = vx_package_get_value(node);
    return v ? std::string(v, static_cast<size_t>(vx_package_value_len(node))) : "<absent>";
}

std::string nameOf(const _vx_package_pack* node) {
    const char* n = vx_package_get_name(node);
    return n ? std::string(n) : "<absent>";
}

// The nodes below root, walked without recursion.
long long nodesUnder(const _vx_package_pack* root) {
    long long nodes = 0;
    std::vector<const _vx_package_pack*> open{root};
    while (!open.empty()) {
        const _vx_package_pack* node = open.back();
        open.pop_back();
        for (int i = 0; i < vx_package_list_len(node); ++i) {
            ++nodes;
            open.push_back(vx_package_list_get(node, i));
        }
    }
    return nodes;
}

class VxPyPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        startPython();
        ASSERT_EQ(runPython("import sys, StringIO\n"
                            "class Raising(object):\n"
                            "    def __getitem__(self, k): return 1\n"
                            "    def keys(self): return 1 / 0\n"
                            "class Mapping(object):\n"
                            "    def __init__(self, d, keys=None): self.d = d; self.k = keys\n"
                            "    def __getitem__(self, k): return self.d[k]\n"
                            "    def keys(self): return self.k if self.k is not None else self.d.keys()\n"
                            "class Lookups(object):\n"  // attributes it lacks raise its error
                            "    def __init__(self, error): self.error = error\n"
                            "    def __getitem__(self, k): return 1\n"
                            "    def __getattr__(self, name): raise self.error\n"
                            "class OldLookups:\n"  // an old-style instance: even __getitem__ is looked up
                            "    def __getattr__(self, name): raise ValueError(name)\n"
                            "def nested(n):\n"
                            "    v = []\n"
                            "    for _ in xrange(n - 1): v = [v]\n"
                            "    return v\n"
                            "def holding(n, leaf, wrap=lambda v: [v]):\n"  // n containers, leaf innermost
                            "    v = wrap(leaf)\n"
                            "    for _ in xrange(n - 1): v = wrap(v)\n"
                            "    return v\n"),
                  "");
    }
    void TearDown() override { PyErr_Clear(); }

    static VxPyRef eval(const char* expression) {
        PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
        VxPyRef value(PyRun_String(expression, Py_eval_input, globals, globals));
        EXPECT_TRUE(value) << expression;
        return value;
    }
    // Whether the unpacked value equals the value of a Python expression.
    static bool equals(PyObject* value, const char* expected) {
        VxPyRef want = eval(expected);
        return value && want && PyObject_RichCompareBool(value, want.get(), Py_EQ) == 1;
    }
};

TEST_F(VxPyPackageTest, DictAndListMapToNamedAndUnnamedChildren) {
    VxPyRef value = eval("{'a': 1, 'b': [2, 'x']}");
    const Py_ssize_t references = Py_REFCNT(value.get());
    Tree tree;
    ASSERT_TRUE(vxpy::pack(value.get(), tree.root));
    EXPECT_EQ(Py_REFCNT(value.get()), references);
    ASSERT_EQ(vx_package_list_len(tree.root), 2);
    for (int i = 0; i < 2; ++i) {
        const _vx_package_pack* child = vx_package_list_get(tree.root, i);
        if (nameOf(child) == "a") {
            EXPECT_EQ(valueOf(child), "1");
            EXPECT_EQ(vx_package_list_len(child), 0);
        } else {
            ASSERT_EQ(nameOf(child), "b");
            ASSERT_EQ(vx_package_list_len(child), 2);
            EXPECT_EQ(nameOf(vx_package_list_get(child, 0)), "<absent>");
            EXPECT_EQ(valueOf(vx_package_list_get(child, 0)), "2");
            EXPECT_EQ(valueOf(vx_package_list_get(child, 1)), "x");
        }
    }
    VxPyRef back(_unpack(tree.root));
    EXPECT_TRUE(equals(back.get(), "{'a': '1', 'b': ['2', 'x']}"));
}

TEST_F(VxPyPackageTest, ValuesReadBackAsTheMappingSays) {
    struct Row {
        const char* value;
        const char* back;  // the value of the tree read back
    };
    const Row rows[] = {
        {"[]", "None"},
        {"()", "None"},
        {"{}", "None"},
        {"None", "None"},
        {"''", "None"},
        {"(1, (2L, True))", "['1', ['2', '1']]"},
        {"[2**40, -2**31, 2**70]", "['1099511627776', '-2147483648', '-1']"},
        {"['a\\x00b', 'c']", "['a', 'c']"},
        {"{u'k': 'v', 3: 'w'}", "{'k': 'v', '': 'w'}"},  // a key of no text kind has no name
        {"[1.5, 'x']", "[None, 'x']"},                   // the unknown item is an empty child
        {"Mapping({'a': 'x', 1: 'y'})", "{'a': 'x'}"},   // keys other than str are skipped
        {"Mapping({'a': 'x'}, keys=('a',))", "None"},    // keys that are no list give no items
        // a key holding a NUL is named up to it but still fetches its own item
        {"Mapping({'a\\x00b': 'x', 'a': 'y'}, keys=['a\\x00b'])", "{'a': 'x'}"},
        {"[[['deep']]]", "[[['deep']]]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        VxPyRef value = eval(row.value);
        const Py_ssize_t references = Py_REFCNT(value.get());
        Tree tree;
        ASSERT_TRUE(vxpy::pack(value.get(), tree.root)) << takeException();
        EXPECT_EQ(Py_REFCNT(value.get()), references);
        VxPyRef back(_unpack(tree.root));
        EXPECT_TRUE(equals(back.get(), row.back));
        EXPECT_EQ(PyErr_Occurred(), nullptr);
    }
}

TEST_F(VxPyPackageTest, AnUnknownObjectIsReportedAndLeavesTheNode) {
    ASSERT_EQ(runPython("out = StringIO.StringIO(); sys.stdout = out"), "");
    VxPyRef value = eval("2.5");
    Tree tree;
    EXPECT_TRUE(vxpy::pack(value.get(), tree.root));
    ASSERT_EQ(runPython("sys.stdout = sys.__stdout__; printed = out.getvalue()"), "");
    EXPECT_STREQ(PyString_AsString(pythonGlobal("printed")),
                 "unrecognized object encountered during conversion.\n");
    EXPECT_EQ(vx_package_get_value(tree.root), nullptr);
    EXPECT_EQ(vx_package_list_len(tree.root), 0);
}

TEST_F(VxPyPackageTest, TreesReadBackByTheirFirstChild) {
    struct Row {
        const char* text;  // compact package text
        const char* back;
    };
    const Row rows[] = {
        {"(=(=1)(b=2))", "['1', '2']"},   // the first child has no name: a list
        {"(=(a=1)(a=2))", "{'a': '2'}"},  // the later of two names wins
        {"(=v(a=1))", "{'a': '1'}"},      // a node's value is ignored beside children
        {"(=(a=1)(=2))", "{'a': '1', '': '2'}"},
        {"(=\\(x\\=\\))", "'(x=)'"},
        {"", "None"},
        {"garbage", "None"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        VxPyRef back(vxpy::packageValue(row.text));
        EXPECT_TRUE(equals(back.get(), row.back)) << takeException();
    }
    VxPyRef none(_unpack(nullptr));
    EXPECT_EQ(none.get(), Py_None);
}

TEST_F(VxPyPackageTest, NestingIsBoundedWithoutRecursion) {
    runPythonOnSmallStack([] {
        {
            VxPyRef deepest = eval("nested(4096)");
            Tree tree;
            EXPECT_TRUE(vxpy::pack(deepest.get(), tree.root)) << takeException();
            VxPyRef back(_unpack(tree.root));  // the empty innermost list reads as None
            EXPECT_TRUE(back) << takeException();
        }
        const char* tooDeep[] = {"nested(4097)", "nested(100000)"};
        for (const char* expression : tooDeep) {
            VxPyRef value = eval(expression);
            Tree tree;
            EXPECT_FALSE(vxpy::pack(value.get(), tree.root));
            EXPECT_EQ(takeException(), "exceptions.RuntimeError: package nesting deeper than 4096 levels");
        }
        {
            // A list that holds itself.
            ASSERT_EQ(runPython("loop = [1]; loop.append(loop)"), "");
            Tree tree;
            EXPECT_FALSE(vxpy::pack(pythonGlobal("loop"), tree.root));
            EXPECT_EQ(takeException(), "exceptions.RuntimeError: package nesting deeper than 4096 levels");
            ASSERT_EQ(runPython("del loop[:]"), "");
        }
        {
            // A tree built node by node may be deeper than any reader builds one.
            Tree tree;
            _vx_package_pack* node = tree.root;
            for (int i = 0; i < 5000; ++i) {
                _vx_package_pack* child = vx_package_new();
                vx_package_list_push(node, child);
                node = child;
            }
            VxPyRef back(_unpack(tree.root));
            EXPECT_FALSE(back);
            EXPECT_EQ(takeException(), "exceptions.RuntimeError: package nesting deeper than 4096 levels");
        }
    });
}

// The packer takes a value exactly when its tree is no deeper than the readers build
// (the root's level counted), so what it takes reads back whole through each of them: the
// compact reader of the plain functions and of VxPackage, and the XML form's. Compared as
// compact texts: Python's own comparison of such deep lists would pass its recursion limit.
TEST_F(VxPyPackageTest, WhatThePackerTakesEveryReaderReadsBackWhole) {
    struct Row {
        const char* value;
        bool taken;
    };
    const Row rows[] = {
        {"holding(4094, 'x')", true},
        {"holding(4095, 'x')", true},  // 4096 levels, the leaf the last
        {"holding(4095, 'x', lambda v: {'k': v})", true},
        {"holding(4095, None)", true},
        {"nested(4096)", true},  // the innermost list is empty: a node of its own, nothing below
        {"holding(4096, 'x')", false},
        {"holding(4096, None)", false},
        {"holding(4096, 'x', lambda v: {'k': v})", false},
        {"nested(4097)", false},
    };
    runPythonOnSmallStack([&rows] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.value);
            VxPyRef value = eval(row.value);
            Tree tree;
            if (!row.taken) {
                EXPECT_FALSE(vxpy::pack(value.get(), tree.root));
                EXPECT_EQ(takeException(),
                          "exceptions.RuntimeError: package nesting deeper than 4096 levels");
                continue;
            }
            ASSERT_TRUE(vxpy::pack(value.get(), tree.root)) << takeException();
            const std::string text = compactOf(tree.root);
            const char* xml = vx_package_xml_compact(tree.root);
            ASSERT_TRUE(xml);
            Tree fromXml(vx_package_xml_expand(std::string(xml).c_str()));
            Tree compact(vx_package_expand(text.c_str()));
            // Compared without printing: the texts are tens of kilobytes.
            EXPECT_TRUE(compactOf(compact.root) == text);
            EXPECT_TRUE(compactOf(fromXml.root) == text);
            VxPackage package;
            ASSERT_TRUE(package.expand(VxString(text.c_str())));
            EXPECT_TRUE(package.compact().value() == text);
            // And into Python and out again: the same tree.
            VxPyRef back(vxpy::packageValue(text.c_str()));
            ASSERT_TRUE(back) << takeException();
            Tree again;
            ASSERT_TRUE(vxpy::pack(back.get(), again.root)) << takeException();
            EXPECT_TRUE(compactOf(again.root) == text);
        }
    });
}

TEST_F(VxPyPackageTest, SharedContainersStopAtTheNodeBudget) {
    // Sixty-one containers that unfold into 2^61 nodes: the walk ends at the budget. The
    // tree keeps what was made before it ended, so its nodes count the walk's work: the
    // budget and no more, however the nodes were made (a budget that left out leaves, or
    // counted each container apart, would make more). One level is a mapping that counts
    // the walk's visits: the walk reaches it 11 times within the budget, and a walk that
    // went on past the budget ends there at about three budgets rather than never.
    ASSERT_EQ(runPython("class Watchdog(object):\n"
                        "    visits = 0\n"
                        "    def __init__(self, value): self.value = value\n"
                        "    def __getitem__(self, key): return self.value\n"
                        "    def keys(self):\n"
                        "        Watchdog.visits += 1\n"
                        "        if Watchdog.visits > 32: raise RuntimeError('past the budget')\n"
                        "        return ['a', 'b']\n"
                        "doubled = ['x']\n"
                        "for level in xrange(60):\n"
                        "    doubled = Watchdog(doubled) if level == 16 else [doubled, doubled]\n"),
              "");
    Tree tree;
    EXPECT_FALSE(vxpy::pack(pythonGlobal("doubled"), tree.root));
    EXPECT_EQ(takeException(), "exceptions.RuntimeError: package of more than 4000000 nodes");
    EXPECT_EQ(nodesUnder(tree.root), vxlimit::PackageNodes);
}

TEST_F(VxPyPackageTest, MappingFailuresPropagate) {
    const struct {
        const char* value;
        const char* error;
    } rows[] = {
        {"Raising()", "exceptions.ZeroDivisionError: integer division or modulo by zero"},
        {"[1, Mapping({}, keys=['gone'])]", "exceptions.KeyError: 'gone'"},
        // Looking for keys() (or, on an old-style instance, for __getitem__) raised: the
        // error is the caller's, whatever it is, where AttributeError only says it has none.
        {"{'k': Lookups(ValueError('no keys'))}", "exceptions.ValueError: no keys"},
        {"[Lookups(KeyboardInterrupt())]", "exceptions.KeyboardInterrupt: "},
        {"OldLookups()", "exceptions.ValueError: __getitem__"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        VxPyRef value = eval(row.value);
        const Py_ssize_t references = Py_REFCNT(value.get());
        Tree tree;
        EXPECT_FALSE(vxpy::pack(value.get(), tree.root));
        EXPECT_EQ(takeException(), row.error);
        EXPECT_EQ(Py_REFCNT(value.get()), references);
    }
}

TEST_F(VxPyPackageTest, PackageTextIsBoundedAndNeverCut) {
    VxString text;
    VxPyRef small = eval("{'frames': [1, 2]}");
    ASSERT_TRUE(vxpy::packageText(small.get(), text));
    EXPECT_EQ(std::string(text.value()), "(=(frames=(=1)(=2)))");
    // 65 MiB of text: the writer's budget refuses it whole, never as a cut text.
    VxPyRef big = eval("['x' * (1 << 20)] * 65");
    text = "stale";
    EXPECT_FALSE(vxpy::packageText(big.get(), text));
    EXPECT_EQ(text.length(), 0);
    EXPECT_EQ(takeException(), "exceptions.RuntimeError: package text longer than " +
                                   std::to_string(vxlimit::PackageTextBytes) + " bytes");
}

TEST_F(VxPyPackageTest, EachNodeCountsItsTextBeforeCopyingIt) {
    // A 1 MiB text shared by a thousand nodes, as values or as names: a gigabyte of copies
    // were only the finished tree's text measured. Each node takes its marks ("(", "=",
    // ")") and then its texts from the text bound before it copies them, so the walk stops
    // at the first text past it: 63 nodes of 1 MiB fit in 64 MiB, the 64th's text does not.
    const std::string refusal = "exceptions.RuntimeError: package text longer than " +
                                std::to_string(vxlimit::PackageTextBytes) + " bytes";
    // 64 MiB exactly: the root's and 64 children's marks, 63 texts of 1 MiB and the last.
    const char* atBound = "['v' * (1 << 20)] * 63 + ['v' * ((1 << 20) - 3 - 64 * 3)]";
    struct Row {
        const char* value;
        const char* error;  // null: packed
        long long nodes;    // below the root
    };
    const Row rows[] = {
        {"['v' * (1 << 20)] * 1000", refusal.c_str(), 64},
        {"[{'n' * (1 << 20): None}] * 1000", refusal.c_str(), 2 * 63 + 1},
        {atBound, nullptr, 64},
        {"['v' * (1 << 20)] * 63 + ['v' * ((1 << 20) - 3 - 64 * 3 + 1)]", refusal.c_str(), 64},
        // Escapes count once here: the writer refuses what they take past the bound.
        {"[(63 << 20) * 'v' + (1 << 19) * '(']", nullptr, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        VxPyRef value = eval(row.value);
        Tree tree;
        EXPECT_EQ(vxpy::pack(value.get(), tree.root), row.error == nullptr);
        EXPECT_EQ(row.error ? takeException() : "", row.error ? row.error : "");
        EXPECT_EQ(nodesUnder(tree.root), row.nodes);
    }
    // The text at the bound is written whole; the 512 KiB of "(" escaped take the text past the bound and it
    // is refused whole by the writer, in the same words.
    VxString text;
    EXPECT_TRUE(vxpy::packageText(eval(atBound).get(), text));
    EXPECT_EQ(text.length(), vxlimit::PackageTextBytes);
    EXPECT_FALSE(vxpy::packageText(eval("[(63 << 20) * 'v' + (1 << 19) * '(']").get(), text));
    EXPECT_EQ(takeException(), refusal);
}

TEST_F(VxPyPackageTest, PackagesBuiltAtOnceOnAThreadShareOnePackagesBounds) {
    // An outer call's package being built has taken all but three nodes and twenty bytes
    // of text; a call nested in it (as a mapping's keys() makes one) packs within what is
    // left, to the node and to the byte, and each package hands back what it took.
    const std::string nodes =
        "exceptions.RuntimeError: package of more than " + std::to_string(vxlimit::PackageNodes) + " nodes";
    const std::string text = "exceptions.RuntimeError: package text longer than " +
                             std::to_string(vxlimit::PackageTextBytes) + " bytes";
    const VxPyCallBudget::Scope outer(true);
    vxpy::JobConversion& building = outer.budget().jobs();
    ASSERT_TRUE(vxpy::takePackageNodes(building.packageNodes(), vxlimit::PackageNodes - 3));
    ASSERT_TRUE(vxpy::takePackageText(building.packageText(), vxlimit::PackageTextBytes - 20));
    const VxPyCallBudget::Scope nested(true);
    struct Row {
        const char* value;
        const char* error;  // null: packed
    };
    // "(=(frames=(=1)(=2)))": three nodes below the root, twenty bytes.
    const Row rows[] = {{"{'frames': [1, 2]}", nullptr},
                        {"{'frames': [1, 2]}", nullptr},
                        {"{'frames': [1, 2, 3]}", nodes.c_str()},
                        {"{'frames': [1, 22]}", text.c_str()},
                        {"{'frames': [1, 2]}", nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        VxString packed;
        EXPECT_EQ(vxpy::packageText(eval(row.value).get(), packed), row.error == nullptr);
        EXPECT_EQ(row.error ? takeException() : std::string(packed.value()),
                  row.error ? row.error : "(=(frames=(=1)(=2)))");
    }
    // The outer package's bounds are as it left them.
    EXPECT_EQ(building.packageNodes().left(), 3);
    EXPECT_EQ(building.packageText().left(), 20);
    EXPECT_EQ(nested.budget().jobs().packageNodes().left(), 3);
    EXPECT_EQ(nested.budget().jobs().packageText().left(), 20);
}

}  // namespace
