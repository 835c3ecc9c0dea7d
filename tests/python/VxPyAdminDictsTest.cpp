// The order and administration order dicts read from values the embedded interpreter
// makes, and the administration result and preference row dicts made from records.
#include "python/VxPyAdminDicts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "python/VxPyConvert.h"
#include "tests/python/EmbeddedPython.h"
#include "tests/support/CpuTime.h"
#include "tests/support/SecretWatch.h"
#include "tests/support/StreamCapture.h"

namespace {

// The interpreter starts once per process, while the two helper classes are defined again in
// __main__ before each test. Broken is a list, so it passes for a sequence, but raises KeyError
// when an item is fetched by index. DictSub shows that a subclass of dict is read like a dict.
class VxPyAdminDictsTest : public ::testing::Test {
protected:
    void SetUp() override {
        startPython();
        ASSERT_EQ(runPython("class Broken(list):\n"
                            "    def __getitem__(self, i): raise KeyError('broken item')\n"
                            "class DictSub(dict): pass\n"),
                  "");
    }

    // Returns a new reference. On failure the test is marked failed with the exception's text,
    // which also clears it, and a null reference is returned; the test goes on.
    static VxPyRef eval(const char* expression) {
        VxPyRef value = evalPython(expression);
        EXPECT_TRUE(value) << expression << ": " << takeException();
        return value;
    }
};

// The separator keeps empty names visible: "u1|7||u2" is four names, the third empty. An empty
// list and a list of one empty name both give "", so a test that must tell them apart checks the
// length too.
std::string names(const VxStringList& list) {
    std::string out;
    for (int i = 0; i < list.length(); ++i)
        out += std::string(i ? "|" : "") + list.get(i)->value();
    return out;
}

std::string filterNames(const VxFilterList& filters) {
    std::string out;
    for (int i = 0; i < filters.length(); ++i)
        out += std::string(i ? "|" : "") + filters.get(i)->name().value();
    return out;
}

TEST_F(VxPyAdminDictsTest, OrderDictFillsLockActionAndTheFiltersOfItsDictItems) {
    struct Row {
        const char* dict;
        const char* lock;
        int action;
        const char* filters;
    };
    // The lock is taken from a str, so the int 5 leaves it empty. The action is read loosely: '7z'
    // gives its leading 7, and 2**40, which does not fit in 32 bits, gives -1. Unknown keys are
    // ignored.
    const Row rows[] = {
        {"{}", "", 0, ""},
        {"DictSub(lock='x', action=3)", "x", 3, ""},
        {"{'lock': 5, 'action': '7z', 'other': 1}", "", 7, ""},
        // Items that are no dicts are skipped; a value that is no sequence gives none.
        {"{'filters': [{'name': 'user'}, 5, None, {'name': 'cluster'}]}", "", 0, "user|cluster"},
        {"{'filters': 12}", "", 0, ""},
        {"{'action': 2**40}", "", -1, ""},
    };
    for (const Row& row : rows) {
        VxPyRef dict = eval(row.dict);
        std::unique_ptr<VxOrder> order(_vx_py_dict_order(dict.get()));
        ASSERT_TRUE(order) << row.dict;
        EXPECT_STREQ(order->lock().value(), row.lock) << row.dict;
        EXPECT_EQ(order->action(), row.action) << row.dict;
        EXPECT_EQ(filterNames(order->filters()), row.filters) << row.dict;
    }
}

TEST_F(VxPyAdminDictsTest, OrderConvertersRefuseWhatIsNoDictAndLeaveTheOrderUntouched) {
    // A list of pairs is refused too, though Python's dict() would accept it.
    for (const char* value : {"None", "[('lock', 'x')]", "'lock'", "3"}) {
        VxPyRef object = eval(value);
        VxOrder order;
        // A lock set beforehand shows that a refused conversion leaves the caller's order as it
        // was.
        order.lock(VxString("kept"));
        EXPECT_EQ(__vx_py_dict_order(object.get(), &order), 0) << value;
        EXPECT_STREQ(order.lock().value(), "kept");
        EXPECT_EQ(_vx_py_dict_order(object.get()), nullptr) << value;
        EXPECT_EQ(_vx_py_dict_admin_order(object.get()), nullptr) << value;
        // A refusal is told by the 0 or null result alone. No exception is pending, so a caller
        // that wants one has to raise it itself.
        EXPECT_FALSE(PyErr_Occurred()) << value;
    }
    EXPECT_EQ(_vx_py_dict_admin_order(nullptr), nullptr);
}

TEST_F(VxPyAdminDictsTest, AdministrationOrderReadsItsOwnKeysBehindTheOrdersKeys) {
    // The password is a Python str with a NUL inside, and the lists mix str, int, None and a
    // tuple, so one dict covers both the plain and the loose readings.
    VxPyRef dict = eval(
        "{'lock': 'l', 'action': 9, 'username': 'ann', 'userdomain': 12, 'password': 'secret\\0tail',"
        " 'group': None, 'method': 'add', 'userlist': ['u1', 7, None, 'u2'], 'workers': ('w1',),"
        " 'config': {'w1': {'slots': '4'}, 'w2': 5, 'w3': DictSub(a='b')}}");
    std::unique_ptr<VxAdminOrder> order(_vx_py_dict_admin_order(dict.get()));
    ASSERT_TRUE(order);
    EXPECT_STREQ(order->lock().value(), "l");
    EXPECT_EQ(order->action(), 9);
    EXPECT_EQ(order->value(), 0);
    EXPECT_STREQ(order->username().value(), "ann");
    // The domain given as the int 12 is read as its text, unlike the lock, where an int gives an
    // empty string.
    EXPECT_STREQ(order->userdomain().value(), "12");
    // Carried as given, up to its first NUL.
    EXPECT_STREQ(order->password().value(), "secret");
    EXPECT_STREQ(order->group().value(), "");
    EXPECT_STREQ(order->method().value(), "add");
    // An item that is None keeps its place as an empty name, so the names after it do not move up.
    EXPECT_EQ(names(order->userlist()), "u1|7||u2");
    EXPECT_EQ(names(order->workers()), "w1");
    // The name that maps to an int is skipped.
    VxStringList keys;
    // A dict has no fixed order, so the number of keys is checked first and the entries are then
    // looked up by name.
    order->config().copykeys(keys);
    EXPECT_EQ(keys.length(), 2);
    ASSERT_NE(order->config().get(VxString("w1")), nullptr);
    EXPECT_STREQ(order->config().get(VxString("w1"))->option(VxString("slots")).value(), "4");
    ASSERT_NE(order->config().get(VxString("w3")), nullptr);
    EXPECT_EQ(order->config().get(VxString("w2")), nullptr);
}

TEST_F(VxPyAdminDictsTest, AStrOfUsersOrWorkersIsOneName) {
    // A str is a sequence of its characters too: {'userlist': 'bob'} must not name the
    // users b, o and b.
    struct Row {
        const char* dict;
        const char* users;
        const char* workers;
    };
    const Row rows[] = {
        {"{'userlist': 'u1'}", "u1", ""},
        {"{'userlist': u'ann', 'workers': 'host1'}", "ann", "host1"},
        {"{'userlist': '', 'workers': []}", "", ""},
        // Neither an int nor a dict passes the sequence check.
        {"{'userlist': 5, 'workers': {'a': 1}}", "", ""},
    };
    for (const Row& row : rows) {
        VxPyRef dict = eval(row.dict);
        std::unique_ptr<VxAdminOrder> order(_vx_py_dict_admin_order(dict.get()));
        ASSERT_TRUE(order) << row.dict;
        EXPECT_EQ(names(order->userlist()), row.users) << row.dict;
        EXPECT_EQ(names(order->workers()), row.workers) << row.dict;
    }
    // The joined text cannot tell one empty name from no names. The length shows that an empty str
    // still counts as one name.
    VxPyRef empty = eval("{'userlist': ''}");
    std::unique_ptr<VxAdminOrder> order(_vx_py_dict_admin_order(empty.get()));
    EXPECT_EQ(order->userlist().length(), 1);
}

TEST_F(VxPyAdminDictsTest, AnItemThatRaisesFailsTheConversionWithItsException) {
    // The broken sequence is tried under each of the three keys that hold lists, filters being one
    // that the plain order reads as well. Null with the exception pending sets this failure apart
    // from a value that is no dict, where nothing is pending. takeException clears it before the
    // next round.
    for (const char* dict :
         {"{'userlist': Broken([1])}", "{'workers': Broken(['a'])}", "{'filters': Broken([{}])}"}) {
        VxPyRef object = eval(dict);
        EXPECT_EQ(_vx_py_dict_admin_order(object.get()), nullptr) << dict;
        EXPECT_EQ(takeException(), "exceptions.KeyError: 'broken item'") << dict;
    }
}

TEST_F(VxPyAdminDictsTest, AdministrationResultDictsAreMadeAnewWithUsersOnlyWhenThereAreSome) {
    VxAdminResult first;
    first.userlist().pushOwned(new VxString("ann"));
    first.userlist().pushOwned(new VxString("bob"));
    first.hostnames().pushOwned(new VxHostname(VxString("w1"), 50011));
    VxAdminResult second;
    VxPyRef a(_vx_py_adminresult_dict(&first));
    VxPyRef b(_vx_py_adminresult_dict(&second));
    ASSERT_TRUE(a && b);
    // Two calls must give two objects: if one dict were shared, the users of the first result
    // would turn up in the second.
    EXPECT_NE(a.get(), b.get());
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    // PyDict_SetItemString takes a reference of its own, so a and b still release theirs at the
    // end of the test.
    PyDict_SetItemString(globals, "first", a.get());
    PyDict_SetItemString(globals, "second", b.get());
    EXPECT_EQ(runPython("assert first['userlist'] == ['ann', 'bob'], first\n"
                        "assert first['hostnames'] == ['w1:50011'], first\n"
                        "assert second == {}, second\n"),
              "");
}

TEST_F(VxPyAdminDictsTest, RowIntegersReadAsTheInterpreterReadsIntWithBaseZero) {
    struct Row {
        const char* text;
        const char* expected;  // repr of the value
    };
    // Base zero lets the prefix choose the base, so "010" is octal 8 and "0x1f" is 31, and
    // surrounding blanks are allowed. A value too large for a C long becomes a Python long, whose
    // repr ends in L. Text that is no integer gives None, not an exception.
    const Row rows[] = {
        {"42", "42"},
        {"-7", "-7"},
        {" 12 ", "12"},
        {"010", "8"},
        {"0x1f", "31"},
        {"", "None"},
        {"12a", "None"},
        {"abc", "None"},
        {"99999999999999999999", "99999999999999999999L"},
        {"-9223372036854775808", "-9223372036854775808"},
        // 64 characters are still read; 65 are no integer of a database field.
        {"0000000000000000000000000000000000000000000000000000000000000001", "1"},
        {"00000000000000000000000000000000000000000000000000000000000000001", "None"},
    };
    for (const Row& row : rows) {
        VxPyRef value(vxpy::rowInteger(VxString(row.text)));
        ASSERT_TRUE(value) << row.text;
        VxPyRef repr(PyObject_Repr(value.get()));
        EXPECT_STREQ(PyString_AsString(repr.get()), row.expected) << row.text;
        EXPECT_FALSE(PyErr_Occurred()) << row.text;
    }
}

TEST_F(VxPyAdminDictsTest, AMillionDigitsAreNoIntegerAndCostNoTime) {
    // The interpreter's conversion of decimal digits takes time that grows with the square of
    // their number. The digits are valid, so None within the bound shows that the length is
    // refused before they are converted.
    const std::string digits(1000000, '7');
    VxPyRef value;
    const double seconds = cpuSecondsOf([&] { value = VxPyRef(vxpy::rowInteger(VxString(digits.c_str()))); });
    EXPECT_EQ(value.get(), Py_None);
    EXPECT_LT(seconds, 1.0 * kCpuBoundScale);
}

TEST_F(VxPyAdminDictsTest, PreferenceRowsKeepTheFieldsOfTypesTheyKnow) {
    // The integer fields hold "42", "010" and "0x10", which read as 42, 8 and 16, and an empty one
    // gives None. The field of type 5 is left out of the dict and reported on the error stream
    // instead. Both "id" fields are integers, and the second one's 16 is what stays.
    VxDbRow row;
    row.pushOwned(new VxDbField(VxString("id"), 3, VxString("42")));
    row.pushOwned(new VxDbField(VxString("path"), 253, VxString("abc")));
    row.pushOwned(new VxDbField(VxString("weight"), 5, VxString("1.5")));
    row.pushOwned(new VxDbField(VxString("mode"), 1, VxString("010")));
    row.pushOwned(new VxDbField(VxString("none"), 8, VxString("")));
    row.pushOwned(new VxDbField(VxString("day"), 10, VxString("2026-12-13")));
    row.pushOwned(new VxDbField(VxString("id"), 9, VxString("0x10")));
    StreamCapture err;
    VxPyRef dict(_vx_py_dbrow_dict(&row));
    ASSERT_TRUE(dict);
    EXPECT_EQ(err.text(), "ERROR: unhandled mysql field type[5]\n");
    PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "row", dict.get());
    // A later field of the same name replaces the earlier one.
    EXPECT_EQ(runPython("assert row == {'id': 16, 'path': 'abc', 'mode': 8, 'none': None,"
                        " 'day': '2026-12-13'}, row\n"),
              "");
}

TEST_F(VxPyAdminDictsTest, EveryTypeCodeGivesItsKindOrTheLine) {
    // The same text "5" is stored under all 256 codes, so the Python type of the value alone shows
    // how a code was treated. The three counts must add up to 256, which means that a code moved
    // from one kind to another changes two of them.
    int integers = 0, texts = 0, lines = 0;
    for (int code = 0; code < 256; ++code) {
        VxDbRow row;
        row.pushOwned(new VxDbField(VxString("f"), code, VxString("5")));
        StreamCapture err;
        VxPyRef dict(_vx_py_dbrow_dict(&row));
        ASSERT_TRUE(dict);
        // A borrowed reference, valid while dict lives. Null means that the field was left out,
        // and then the error line must name its code.
        PyObject* value = PyDict_GetItemString(dict.get(), "f");
        if (value == nullptr) {
            EXPECT_EQ(err.text(), "ERROR: unhandled mysql field type[" + std::to_string(code) + "]\n");
            ++lines;
        } else if (PyInt_Check(value)) {
            ++integers;
        } else {
            EXPECT_TRUE(PyString_Check(value)) << code;
            ++texts;
        }
    }
    EXPECT_EQ(integers, 5);  // 1, 2, 3, 8, 9
    EXPECT_EQ(texts, 9);     // 10 to 13, 247, 248, 252 to 254
    EXPECT_EQ(lines, 256 - 14);
}

// A password read from a script is secure from the moment it is read: refused calls give
// its buffers back wiped, also when an item after the password is the one refused.
TEST_F(VxPyAdminDictsTest, PasswordsReadFromScriptsLeaveNothingInFreedMemory) {
    ASSERT_EQ(runPython("import _vx\n"), "");
    // In all three calls the password is fine and the argument after it has the wrong type. The
    // password has therefore been read when the call is refused, once from a str and twice in the
    // cases around it.
    const char* const calls[] = {
        "_vx.updatepassword('ana', 'pw-51d0c3-never-in-freed-memory', 5)",
        "_vx.updatepassword('ana', u'pw-51d0c3-never-in-freed-memory', ['studio'])",
        "_vx.updatepassword('ana', 'pw-51d0c3-never-in-freed-memory', None)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        SecretWatch watch("pw-51d0c3-never-in-freed-memory");
        EXPECT_FALSE(evalPython(call));
        EXPECT_EQ(takeException().rfind("exceptions.TypeError", 0), 0u);
        // Without this check the next one would also pass if the watch had seen no buffer at all.
        EXPECT_GT(watch.released(), 0);
        EXPECT_EQ(watch.holding(), 0);
    }
    SecretWatch watch("pw-51d0c3-never-in-freed-memory");
    // The same holds for a call that succeeds, and while its result is still alive.
    VxPyRef encrypted = eval("_vx.encryptpassword('pw-51d0c3-never-in-freed-memory')");
    EXPECT_GT(watch.released(), 0);
    EXPECT_EQ(watch.holding(), 0);
}

// A unicode text is encoded into a temporary str; when the module holds it alone, its
// bytes are zeroed before it goes, whether the method reads its arguments by position or
// converts a value. The encoding here makes str objects that note their bytes as they are
// freed, and can keep one, which must then stay whole.
TEST_F(VxPyAdminDictsTest, EncodedTemporariesOfUnicodeTextsAreWipedBeforeTheyGo) {
    // Noted copies its bytes in __del__, so `freed` shows what the buffer held at that moment;
    // slicing a str subclass makes a new str. The encoder reads the global `keep` when it runs, so
    // the tests can switch it without registering the codec again.
    ASSERT_EQ(runPython("import _vx, codecs, sys\n"
                        "freed, kept = [], []\n"
                        "class Noted(str):\n"
                        "    def __del__(self): freed.append(self[:])\n"
                        "def encode(text, errors='strict'):\n"
                        "    out = Noted(text.encode('ascii'))\n"
                        "    if keep: kept.append(out)\n"
                        "    return out, len(text)\n"
                        "def search(name):\n"
                        "    if name == 'vx_noted':\n"
                        "        return codecs.CodecInfo(encode, codecs.ascii_decode, name='vx_noted')\n"
                        "codecs.register(search)\n"),
              "");
    const std::string secret = "pw-u-3b9e-never-in-freed-memory";
    const std::string setup = "secret = u'" + secret + "'\n";
    struct Row {
        const char* what;
        bool keep;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"read by position", false,
         [] {
             EXPECT_FALSE(evalPython("_vx.updatepassword('ana', secret, 5)"));
             EXPECT_EQ(takeException().rfind("exceptions.TypeError", 0), 0u);
         }},
        {"converted", false,
         [&] {
             // The target is marked secure before the text is read into it, not afterwards.
             VxString out;
             out.secure(1);
             ASSERT_TRUE(vxpy::text(pythonGlobal("secret"), out));
             EXPECT_EQ(std::string(out.value()), secret);
         }},
        {"read by position, the encoder keeping the str", true,
         [] {
             EXPECT_FALSE(evalPython("_vx.updatepassword('ana', secret, 5)"));
             takeException();
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // `kept` is emptied before `freed`, because dropping a Noted str appends to `freed`. The
        // default encoding is switched last, so that the setup does not pass through the noting
        // encoder. sys.setdefaultencoding exists here because startPython runs without site, which
        // would have removed it.
        ASSERT_EQ(runPython((setup + "del kept[:], freed[:]\nkeep = " + (r.keep ? "True" : "False") +
                             "\nsys.setdefaultencoding('vx_noted')\n")
                                .c_str()),
                  "");
        r.run();
        // Plain ASCII comes back before the lists are examined, so that no encoding done by the
        // checks adds entries of its own.
        ASSERT_EQ(runPython("sys.setdefaultencoding('ascii')\n"), "");
        if (r.keep) {
            // The script still holds this str, so zeroing it would change a value that is visible
            // to Python. It must be whole and not yet freed.
            EXPECT_EQ(runPython("assert freed == [] and kept == [secret], (freed, kept)\n"), "");
        } else {
            // Exactly one temporary was made and freed, and its bytes were all zero by then.
            EXPECT_EQ(runPython("assert freed == ['\\0' * len(secret)], freed\n"), "");
        }
    }
    // Removes the secret and the str that the last row kept from __main__, in the order that
    // leaves `freed` empty.
    ASSERT_EQ(runPython("del secret, kept[:], freed[:]\n"), "");
}

}  // namespace
