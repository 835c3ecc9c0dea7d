// The method table as the interpreter gets it, and the handler frame every method runs
// in: exceptions kept from the interpreter, and the interpreter lock let go or kept
// around a library call as the row says.
#include "python/VxPyMethodTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/VxInterrupt.h"
#include "python/VxPyBindingLock.h"
#include "python/VxPyCall.h"
#include "tests/python/EmbeddedPython.h"

namespace {

TEST(VxPyMethodTableTest, RowsGiveTheInterpreterEveryMethodOnce) {
    const VxPyMethod* rows = vxpytable::methods();
    const PyMethodDef* table = vxpytable::interpreterTable();
    std::set<std::string> names;
    int documented = 0;
    std::set<std::string> kept;
    for (size_t i = 0; i < vxpytable::MethodCount; ++i) {
        names.insert(rows[i].name);
        documented += rows[i].doc != nullptr;
        if (rows[i].lock == VxPyLockRule::Kept) kept.insert(rows[i].name);
        EXPECT_STREQ(table[i].ml_name, rows[i].name);
        EXPECT_EQ(table[i].ml_flags, METH_VARARGS);
        EXPECT_EQ(table[i].ml_doc, rows[i].doc);
    }
    EXPECT_EQ(names.size(), vxpytable::MethodCount);
    EXPECT_EQ(table[vxpytable::MethodCount].ml_name, nullptr);
    EXPECT_EQ(documented, 36);
    // The methods that keep the interpreter lock through their call: the job-instance
    // runtime, triggers, the log readers and the text utilities.
    const std::set<std::string> keeping = {
        "_init_assign",     "_setjob",       "_assignment",      "trigger",          "waitfor",
        "stdout",           "stderr",        "command",          "admincommand",     "admincommandstr",
        "getpreferences",   "setpreference", "deletepreference", "convertpath",      "jobconfig",
        "jobtypeavailable", "CONST",         "encryptpassword",  "packageStrToDict", "configDictToStr",
        "configStrToDict",  "rangechunk",    "rangesplit"};
    EXPECT_EQ(kept, keeping);
}

TEST(VxPyMethodTableTest, ArgumentFormatsAreTheParsersOwn) {
    const struct {
        const char* format;
        std::set<std::string> methods;
    } formats[] = {
        {"s",
         {"admincommandstr", "setsupervisor", "setlogpath", "CONST", "trigger", "workerping",
          "encryptpassword", "packageStrToDict", "configStrToDict", "workerconfig"}},
        {"i", {"settimeout"}},
        {"z", {"ping"}},
        {"ss", {"updateworkerresources", "updateworkerproperties"}},
        {"si", {"hostping"}},
        {"s|i", {"waitfor"}},
        {"sO", {"deleteworkerresources", "deleteworkerproperties"}},
        {"sii", {"updateresource"}},
        {"sssi", {"setusers"}},
        {"Oii", {"stdout", "stderr"}},
        {"OO!", {"submit"}},
    };
    size_t parsed = 0;
    for (const auto& f : formats) {
        for (const std::string& name : f.methods) {
            const VxPyMethod* row = vxpytable::find(name.c_str());
            ASSERT_NE(row, nullptr) << name;
            ASSERT_NE(row->format, nullptr) << name;
            EXPECT_STREQ(row->format, f.format) << name;
        }
        parsed += f.methods.size();
    }
    size_t withFormat = 0;
    for (size_t i = 0; i < vxpytable::MethodCount; ++i)
        withFormat += vxpytable::methods()[i].format != nullptr;
    EXPECT_EQ(withFormat, parsed);
}

// --- The frame ------------------------------------------------------------------------

class VxPyCallTest : public ::testing::Test {
protected:
    void SetUp() override { startPython(); }
    void TearDown() override { PyErr_Clear(); }

    // Makes row callable from Python as __main__.name.
    static void expose(const char* name, const VxPyMethod& row) {
        static const VxPyMethod* current[4];
        static int used = 0;
        static PyCFunction entries[] = {
            [](PyObject*, PyObject* args) { return VxPyCall::run(*current[0], args); },
            [](PyObject*, PyObject* args) { return VxPyCall::run(*current[1], args); },
            [](PyObject*, PyObject* args) { return VxPyCall::run(*current[2], args); },
            [](PyObject*, PyObject* args) { return VxPyCall::run(*current[3], args); },
        };
        ASSERT_LT(used, 4);
        current[used] = &row;
        static PyMethodDef defs[4];
        defs[used] = {const_cast<char*>(name), entries[used], METH_VARARGS, nullptr};
        VxPyRef function(PyCFunction_New(&defs[used], nullptr));
        ++used;
        PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name, function.get());
    }
};

TEST_F(VxPyCallTest, CppExceptionsBecomePythonOnes) {
    const struct {
        VxPyHandler handler;
        const char* expected;
    } rows[] = {
        {[](VxPyCall&) -> PyObject* { throw std::bad_alloc(); }, "exceptions.MemoryError: "},
        {[](VxPyCall&) -> PyObject* { throw std::runtime_error("broken"); },
         "exceptions.RuntimeError: thrower: broken"},
        {[](VxPyCall&) -> PyObject* { throw 3; }, "exceptions.RuntimeError: thrower: unexpected failure"},
        {[](VxPyCall& call) -> PyObject* {
             // Thrown by the library call while the interpreter lock is let go.
             return call.library([] { throw std::runtime_error("inside"); }, [] { Py_RETURN_NONE; });
         },
         "exceptions.RuntimeError: thrower: inside"},
    };
    for (const auto& row : rows) {
        const VxPyMethod method = {"thrower", row.handler, nullptr, VxPyLockRule::Released, nullptr};
        VxPyRef args(PyTuple_New(0));
        EXPECT_EQ(VxPyCall::run(method, args.get()), nullptr);
        EXPECT_EQ(takeException(), row.expected);
        // The binding lock was let go on the way out.
        EXPECT_TRUE(VxPyBindingLock::mutex().try_lock());
        VxPyBindingLock::mutex().unlock();
    }
}

TEST_F(VxPyCallTest, TextsReadByPositionRefuseOtherTypesBeforeAnyCall) {
    // Reads two texts by position; the library call counts the calls that got that far.
    static int calls = 0;
    static const VxPyMethod reader = {
        "reader",
        [](VxPyCall& call) -> PyObject* {
            VxString first, second;
            if (!call.textAt(0, first) || !call.textAt(1, second)) return nullptr;
            return call.library([] { ++calls; },
                                [&] { return Py_BuildValue("(ss)", first.value(), second.value()); });
        },
        nullptr, VxPyLockRule::Released, nullptr};
    expose("reader", reader);
    const struct {
        const char* call;
        const char* outcome;
    } rows[] = {
        {"reader('a', 'b')", "('a', 'b')"},
        {"reader(u'a', 'b', 3)", "('a', 'b')"},
        {"reader('a\\0b', 'c')", "('a', 'c')"},
        {"reader(u'\\xe9', 'b')", "UnicodeEncodeError"},
        {"reader(1, 'b')", "TypeError: reader() argument at pos[0] must be a string, not int"},
        {"reader('a', None)", "TypeError: reader() argument at pos[1] must be a string, not NoneType"},
        {"reader('a')", "TypeError: reader() argument at pos[1] must be a string, not missing"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        const int before = calls;
        const std::string source = std::string("try:\n    outcome = repr(") + row.call +
                                   ")\n"
                                   "except Exception as e:\n"
                                   "    outcome = type(e).__name__ + ': ' + str(e)\n";
        ASSERT_EQ(runPython(source.c_str()), "");
        const std::string outcome = PyString_AsString(pythonGlobal("outcome"));
        EXPECT_EQ(outcome.substr(0, std::strlen(row.outcome)), row.outcome);
        EXPECT_EQ(calls - before, outcome[0] == '(' ? 1 : 0);
    }
}

TEST_F(VxPyCallTest, ASignalDuringACallThatLetTheLockGoRaisesFromTheCall) {
    // SIGINT comes during the library call; the interpreter's handler for it runs as the
    // call ends, and what it raises replaces the method's result or exception, which the
    // method lets go. A handler that does not raise leaves the outcome as it was, and may
    // call the module: the binding lock is free by then.
    static PyObject* made = nullptr;
    static bool fails = false;
    static const VxPyMethod method = {"interrupted",
                                      [](VxPyCall& call) {
                                          return call.library([] { std::raise(SIGINT); },
                                                              []() -> PyObject* {
                                                                  if (fails) {
                                                                      PyErr_SetString(PyExc_RuntimeError,
                                                                                      "own");
                                                                      return nullptr;
                                                                  }
                                                                  Py_INCREF(made);
                                                                  return made;
                                                              });
                                      },
                                      nullptr, VxPyLockRule::Released, nullptr};
    expose("interrupted", method);
    ASSERT_EQ(runPython("import signal, _vx\n"
                        "previous = signal.getsignal(signal.SIGINT)\n"
                        "def quiet(*args):\n"
                        "    global seen\n"
                        "    seen = _vx.CONST('VX_REVERSE')\n"),
              "");
    const struct {
        const char* handler;
        bool fails;
        const char* outcome;
    } rows[] = {
        {"signal.default_int_handler", false, "exceptions.KeyboardInterrupt: "},
        {"signal.default_int_handler", true, "exceptions.KeyboardInterrupt: "},
        {"quiet", false, "nothing"},
        {"quiet", true, "exceptions.RuntimeError: own"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.handler) + (row.fails ? ", failing" : ""));
        ASSERT_EQ(
            runPython(
                (std::string("seen = None\nsignal.signal(signal.SIGINT, ") + row.handler + ")").c_str()),
            "");
        made = PyList_New(0);
        fails = row.fails;
        VxPyRef args(PyTuple_New(0));
        VxPyRef result(VxPyCall::run(method, args.get()));
        EXPECT_EQ(takeException(), row.outcome);
        EXPECT_EQ(result.get(), std::string(row.outcome) == "nothing" ? made : nullptr);
        result = VxPyRef();
        // Only the test's own reference is left.
        EXPECT_EQ(Py_REFCNT(made), 1);
        Py_DECREF(made);
        EXPECT_EQ(runPython("assert seen == (1 if signal.getsignal(signal.SIGINT) is quiet else None), seen"),
                  "");
    }
    EXPECT_EQ(runPython("signal.signal(signal.SIGINT, signal.SIG_DFL if previous is None else previous)"),
              "");
}

TEST_F(VxPyCallTest, ASignalThatCameWhileTheArgumentsWereReadEndsTheCallBeforeTheLibrary) {
    // SIGINT comes while the handler reads its arguments (no Python code runs after it):
    // the call raises KeyboardInterrupt and the library call never runs, whichever the
    // lock rule.
    static int calls = 0;
    const VxPyHandler handler = [](VxPyCall& call) {
        std::raise(SIGINT);
        return call.library([] { ++calls; }, [] { Py_RETURN_NONE; });
    };
    static const VxPyMethod released = {"reading", handler, nullptr, VxPyLockRule::Released, nullptr};
    static const VxPyMethod kept = {"reading", handler, nullptr, VxPyLockRule::Kept, nullptr};
    ASSERT_EQ(runPython("import signal\n"
                        "previous = signal.signal(signal.SIGINT, signal.default_int_handler)\n"),
              "");
    for (const VxPyMethod* method : {&released, &kept}) {
        VxPyRef args(PyTuple_New(0));
        VxPyRef result(VxPyCall::run(*method, args.get()));
        EXPECT_EQ(result.get(), nullptr);
        EXPECT_EQ(takeException(), "exceptions.KeyboardInterrupt: ");
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(runPython("signal.signal(signal.SIGINT, signal.SIG_DFL if previous is None else previous)"),
              "");
}

TEST_F(VxPyCallTest, AWaitThatASignalInterruptsEndsTheCallWithTheHandlersException) {
    // The library call stands for a wait that SIGINT interrupts: it asks the library's
    // question as such a wait does. A handler that raises makes the wait give up, and the
    // call raises the handler's exception without converting, whichever the lock rule; one
    // that does not raise lets the wait go on and the call convert. Either way the thread
    // may wait again afterwards.
    static int converted = 0;
    static bool gaveUp = false;
    const VxPyHandler handler = [](VxPyCall& call) {
        return call.library(
            [] {
                std::raise(SIGINT);
                gaveUp = VxInterrupt::interrupted();
            },
            [] {
                ++converted;
                Py_RETURN_NONE;
            });
    };
    static const VxPyMethod released = {"waiting", handler, nullptr, VxPyLockRule::Released, nullptr};
    static const VxPyMethod kept = {"waiting", handler, nullptr, VxPyLockRule::Kept, nullptr};
    ASSERT_EQ(runPython("import signal, _vx\n"
                        "previous = signal.getsignal(signal.SIGINT)\n"
                        "def quiet(*args):\n"
                        "    pass\n"),
              "");
    const struct {
        const VxPyMethod* method;
        const char* handler;
        bool givesUp;
    } rows[] = {
        {&released, "signal.default_int_handler", true},
        {&kept, "signal.default_int_handler", true},
        {&released, "quiet", false},
        {&kept, "quiet", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.handler) + (row.method == &kept ? ", kept" : ", released"));
        ASSERT_EQ(runPython((std::string("signal.signal(signal.SIGINT, ") + row.handler + ")").c_str()), "");
        converted = 0;
        gaveUp = false;
        VxPyRef args(PyTuple_New(0));
        VxPyRef result(VxPyCall::run(*row.method, args.get()));
        EXPECT_EQ(takeException(), row.givesUp ? "exceptions.KeyboardInterrupt: " : "nothing");
        EXPECT_EQ(result.get() == nullptr, row.givesUp);
        EXPECT_EQ(gaveUp, row.givesUp);
        EXPECT_EQ(converted, row.givesUp ? 0 : 1);
        EXPECT_FALSE(VxInterrupt::stopped());
    }
    EXPECT_EQ(runPython("signal.signal(signal.SIGINT, signal.SIG_DFL if previous is None else previous)"),
              "");
}

TEST_F(VxPyCallTest, HandlersThatRaiseAfterTheCallsOwnExceptionHaveTheirsComeOutAfterIt) {
    // SIGUSR1 interrupts the library call's wait and its handler raises Timeout: the wait
    // gives up. SIGUSR2 then comes during a clean-up conversation that may wait again
    // (waitfor's hand-back), after the waits, or both. The call raises Timeout, and each
    // exception of the second handler comes out after it, one at each of the
    // interpreter's next instructions, in their order; a second handler that does not
    // raise lets the clean-up wait go on. Whichever the lock rule.
    enum When { InTheCleanUp = 1, AfterTheWaits = 2 };
    static int when = 0;
    static bool firstGaveUp = false;
    static bool secondGaveUp = false;
    const VxPyHandler handler = [](VxPyCall& call) {
        return call.library(
            [] {
                std::raise(SIGUSR1);
                firstGaveUp = VxInterrupt::interrupted();
                if (when & InTheCleanUp) {
                    const VxInterrupt::Resumed cleanUp;
                    std::raise(SIGUSR2);
                    secondGaveUp = VxInterrupt::interrupted();
                }
                if (when & AfterTheWaits) std::raise(SIGUSR2);
            },
            [] { Py_RETURN_NONE; });
    };
    static const VxPyMethod released = {"twice", handler, nullptr, VxPyLockRule::Released, nullptr};
    static const VxPyMethod kept = {"twice", handler, nullptr, VxPyLockRule::Kept, nullptr};
    ASSERT_EQ(runPython("import signal, _vx\n"
                        "class Timeout(Exception):\n"
                        "    pass\n"
                        "class Stop(Exception):\n"
                        "    pass\n"
                        "def expire(*args):\n"
                        "    raise Timeout('first')\n"
                        "stops = [0]\n"
                        "def stop(*args):\n"
                        "    stops[0] += 1\n"
                        "    raise Stop('second %d' % stops[0])\n"
                        "def quiet(*args):\n"
                        "    pass\n"
                        "previous = [signal.getsignal(signal.SIGUSR1), signal.getsignal(signal.SIGUSR2)]\n"
                        "signal.signal(signal.SIGUSR1, expire)\n"),
              "");
    const struct {
        int when;
        const char* second;
        bool givesUp;                    // the clean-up's wait, to the second handler
        std::vector<std::string> after;  // what each next instruction raised
    } rows[] = {
        {InTheCleanUp, "stop", true, {"Stop: second 1", ""}},
        {InTheCleanUp, "quiet", false, {""}},
        {AfterTheWaits, "stop", false, {"Stop: second 1", ""}},
        {InTheCleanUp | AfterTheWaits, "stop", true, {"Stop: second 1", "Stop: second 2", ""}},
    };
    for (const auto& row : rows) {
        for (const VxPyMethod* method : {&released, &kept}) {
            SCOPED_TRACE(std::string(row.second) + (row.when & InTheCleanUp ? ", in the clean-up" : "") +
                         (row.when & AfterTheWaits ? ", after the waits" : "") +
                         (method == &kept ? ", kept" : ", released"));
            ASSERT_EQ(
                runPython(
                    (std::string("stops[0] = 0\nsignal.signal(signal.SIGUSR2, ") + row.second + ")").c_str()),
                "");
            when = row.when;
            firstGaveUp = secondGaveUp = false;
            VxPyRef args(PyTuple_New(0));
            VxPyRef result(VxPyCall::run(*method, args.get()));
            EXPECT_EQ(result.get(), nullptr);
            EXPECT_EQ(takeException(), "Timeout: first");
            EXPECT_TRUE(firstGaveUp);
            EXPECT_EQ(secondGaveUp, row.givesUp);
            std::vector<std::string> after;
            for (size_t i = 0; i < row.after.size(); ++i)
                after.push_back(runPython("pass"));
            EXPECT_EQ(after, row.after);
            EXPECT_FALSE(VxInterrupt::stopped());
        }
    }
    EXPECT_EQ(runPython("for number, handler in zip([signal.SIGUSR1, signal.SIGUSR2], previous):\n"
                        "    signal.signal(number, signal.SIG_DFL if handler is None else handler)\n"),
              "");
}

// Counts in a Python thread while `call` runs in the main one: how far the counter moved
// during the call. beforeCall runs once the counting thread is running.
long countDuring(
    const char* call, const std::function<void()>& beforeCall = [] {}) {
    EXPECT_EQ(runPython("import threading\n"
                        "count = [0]; stop = [False]; ready = threading.Event()\n"
                        "def spin():\n"
                        "    ready.set()\n"
                        "    while not stop[0]: count[0] += 1\n"
                        "t = threading.Thread(target=spin); t.start(); ready.wait()\n"),
              "");
    beforeCall();
    const std::string measured = std::string("before = count[0]\n") + call +
                                 "\nmoved = count[0] - before\n"
                                 "stop[0] = True; t.join()\n";
    EXPECT_EQ(runPython(measured.c_str()), "");
    PyObject* moved = pythonGlobal("moved");
    return moved ? PyInt_AsLong(moved) : -1;
}

TEST_F(VxPyCallTest, OtherThreadsRunWhileACallWaits) {
    // A library call of 300 ms: other threads run through it when the row lets the
    // interpreter lock go, and not at all when it keeps it.
    static const VxPyMethod released = {
        "slow_released",
        [](VxPyCall& call) {
            return call.library([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); },
                                [] { Py_RETURN_NONE; });
        },
        nullptr, VxPyLockRule::Released, nullptr};
    static const VxPyMethod kept = {"slow_kept", released.handler, nullptr, VxPyLockRule::Kept, nullptr};
    expose("slow_released", released);
    expose("slow_kept", kept);
    EXPECT_GT(countDuring("slow_released()"), 10000);
    // The switch interval may let a few steps in between reading the counter and the call.
    EXPECT_LT(countDuring("slow_kept()"), 1000);
}

TEST_F(VxPyCallTest, AKeptCallWaitingForTheBindingLockLetsOthersRun) {
    // Another thread holds the binding lock for 300 ms (a long library call); a method
    // that keeps the interpreter lock waits for it without freezing the interpreter.
    ASSERT_EQ(runPython("import _vx"), "");
    std::atomic<bool> holding{false};
    std::thread holder;
    const long moved = countDuring("value = _vx.CONST('VX_REVERSE')", [&] {
        holder = std::thread([&holding] {
            std::lock_guard<std::mutex> binding(VxPyBindingLock::mutex());
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        while (!holding)
            std::this_thread::yield();
    });
    holder.join();
    EXPECT_GT(moved, 10000);
    PyObject* value = pythonGlobal("value");
    ASSERT_TRUE(value && PyLong_Check(value));
    EXPECT_EQ(PyLong_AsLong(value), 1);
}

}  // namespace
