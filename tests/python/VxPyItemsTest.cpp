// Lookups in the caller's dicts: a value, no value and a failed lookup told apart, and
// every reader of the module's dicts ending with the error a key comparison raised.
#include "python/VxPyItems.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "farm/VxQuery.h"
#include "job/VxCallback.h"
#include "job/VxField.h"
#include "job/VxFilter.h"
#include "job/VxJob.h"
#include "job/VxSubjob.h"
#include "job/VxWork.h"
#include "python/VxPyAdminDicts.h"
#include "python/VxPyCommandDicts.h"
#include "python/VxPyInstanceArgs.h"
#include "python/VxPyJobDict.h"
#include "python/VxPyPackage.h"
#include "tests/python/EmbeddedPython.h"

namespace {

// Whether read made a record of the dict.
template <class Record, Record* (*read)(PyObject*)>
bool gives(PyObject* dict) {
    return std::unique_ptr<Record>(read(dict)) != nullptr;
}

class VxPyItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        startPython();
        // A key that hashes like name and, once armed, raises when compared with it (its
        // comparison with anything else answers False), counting its comparisons with name
        // from the moment the dict is made.
        ASSERT_EQ(
            runPython("class Clash(object):\n"
                      "    def __init__(self, name): self.name, self.armed, self.seen = name, False, 0\n"
                      "    def __hash__(self): return hash(self.name)\n"
                      "    def __eq__(self, other):\n"
                      "        if type(other) is str and other == self.name:\n"
                      "            self.seen += 1\n"
                      "            if self.armed: raise ValueError('compared with ' + other)\n"
                      "        return False\n"
                      "    def __ne__(self, other): return not self.__eq__(other)\n"
                      "def clashing(name, items, armed=True):\n"
                      "    global clash\n"
                      "    clash = Clash(name)\n"
                      "    d = {clash: 0}\n"  // first in, so the probe for name meets it
                      "    d.update(items)\n"
                      "    clash.armed, clash.seen = armed, 0\n"
                      "    return d\n"
                      "class Missing(dict):\n"
                      "    def __missing__(self, key): return 'made'\n"
                      "    def __getitem__(self, key): return 'overridden'\n"),
            "");
    }

    static VxPyRef eval(const std::string& expression) {
        VxPyRef value = evalPython(expression.c_str());
        EXPECT_TRUE(value) << expression << ": " << takeException();
        return value;
    }
};

TEST_F(VxPyItemsTest, ALookupTellsAValueNoValueAndAFailure) {
    const VxPyRef dict = eval("clashing('name', {'name': 'n', 'other': 'o'})");
    ASSERT_TRUE(dict);
    VxPyRef value;
    // A key the probe meets after the clash: the comparison raised, nothing is read.
    EXPECT_FALSE(vxpy::dictItem(dict.get(), "name", value));
    EXPECT_FALSE(value);
    EXPECT_EQ(takeException(), "exceptions.ValueError: compared with name");
    // Other keys read on, and a key the dict lacks reads as none, without an error.
    ASSERT_TRUE(vxpy::dictItem(dict.get(), "other", value)) << takeException();
    ASSERT_TRUE(value);
    EXPECT_EQ(std::string(PyString_AsString(value.get())), "o");
    ASSERT_TRUE(vxpy::dictItem(dict.get(), "absent", value)) << takeException();
    EXPECT_FALSE(value);
    EXPECT_FALSE(PyErr_Occurred());
    // The same clash unarmed: the dict is read as it stands.
    const VxPyRef quiet = eval("clashing('name', {'name': 'n'}, armed=False)");
    ASSERT_TRUE(vxpy::dictItem(quiet.get(), "name", value)) << takeException();
    ASSERT_TRUE(value);
    EXPECT_EQ(std::string(PyString_AsString(value.get())), "n");
    EXPECT_EQ(runPython("assert clash.seen == 1, clash.seen"), "");
    // A key that cannot be hashed fails; anything but a dict holds nothing.
    const VxPyRef unhashable = eval("[]");
    EXPECT_FALSE(vxpy::dictItem(quiet.get(), unhashable.get(), value));
    EXPECT_EQ(takeException().rfind("exceptions.TypeError", 0), 0u);
    ASSERT_TRUE(vxpy::dictItem(unhashable.get(), "name", value));
    EXPECT_FALSE(value);
    // A subclass's storage is read as it is: neither its __getitem__ nor __missing__ runs.
    const VxPyRef missing = eval("Missing(name='stored')");
    ASSERT_TRUE(vxpy::dictItem(missing.get(), "name", value));
    EXPECT_EQ(std::string(PyString_AsString(value.get())), "stored");
    ASSERT_TRUE(vxpy::dictItem(missing.get(), "other", value));
    EXPECT_FALSE(value);
    // sequenceAt fails with the lookup.
    const VxPyRef listed = eval("clashing('fields', {'fields': [1]})");
    EXPECT_FALSE(vxpy::sequenceAt(listed.get(), "fields", value));
    EXPECT_EQ(takeException(), "exceptions.ValueError: compared with fields");
}

// Each reader of the module's dicts, given a dict whose lookup of key raises in the key's
// comparison, reads nothing and leaves that error; given the same dict with the clashing
// key quiet, it reads the dict.
TEST_F(VxPyItemsTest, EveryReaderEndsWithTheErrorOfAKeyComparison) {
    const auto readsWork = [](PyObject* d) {
        VxWork work;
        return vxpy::reportedWork(d, work);
    };
    const auto readsSubjob = [](PyObject* d) {
        VxSubjob subjob;
        return vxpy::reportedSubjob(d, subjob);
    };
    const auto readsPackage = [](PyObject* d) {
        VxString text;
        return vxpy::packageText(d, text);
    };
    const struct {
        const char* reader;
        const char* key;
        const char* items;
        std::function<bool(PyObject*)> read;
    } rows[] = {
        {"job", "name", "{'name': 'j'}", gives<VxJob, _vx_py_dict_job>},
        {"job", "children", "{'children': [{'name': 'c'}]}", gives<VxJob, _vx_py_dict_job>},
        {"job", "env", "{'env': {'A': 'a'}}", gives<VxJob, _vx_py_dict_job>},
        {"job", "cwd", "{'cwd': '/w'}", gives<VxJob, _vx_py_dict_job>},
        {"job", "todotally", "{'todotally': {'complete': 1}}", gives<VxJob, _vx_py_dict_job>},
        {"job", "p_agenda", "{'p_agenda': [{'name': 'w'}]}", gives<VxJob, _vx_py_dict_job>},
        {"job's work item", "name", "{'name': 'w'}",
         [](PyObject* d) {
             VxPyRef job(Py_BuildValue("{s:[O]}", "agenda", d));
             return gives<VxJob, _vx_py_dict_job>(job.get());
         }},
        {"work", "status", "{'status': 'done'}", gives<VxWork, _vx_py_dict_work>},
        {"subjob", "data", "{'data': 'x'}", gives<VxSubjob, _vx_py_dict_subjob>},
        {"callback", "code", "{'code': 'x'}", gives<VxCallback, _vx_py_dict_callback>},
        {"path map", "directmap", "{'directmap': {'/a': '/b'}}", gives<VxPathMap, _vx_py_dict_pathmap>},
        {"field", "value", "{'value': 'v'}", gives<VxField, _vx_py_dict_field>},
        {"filter", "fields", "{'name': 'user', 'fields': [{'value': 'v'}]}",
         gives<VxFilter, _vx_py_dict_filter>},
        {"query", "filters", "{'filters': [{'name': 'user'}]}", gives<VxQuery, _vx_py_dict_query>},
        {"query form", "fields", "{'fields': [{'value': 'name'}]}", gives<VxQuery, _vx_py_parse_query>},
        {"command", "limit", "{'jobids': ['12'], 'limit': 3}", gives<VxCommand, _vx_py_dict_command>},
        {"command", "groups", "{'jobids': ['12'], 'groups': ['g']}", gives<VxCommand, _vx_py_dict_command>},
        {"command form", "action", "{'action': 207, 'jobids': ['12']}",
         gives<VxCommand, _vx_py_parse_command>},
        {"command form", "workids", "{'workids': ['12.1']}", gives<VxCommand, _vx_py_parse_command>},
        {"modify", "job", "{'job': {'name': 'j'}, 'priority': 1}",
         gives<VxModifyCommand, _vx_py_dict_modifycommand>},
        {"modify", "agenda_timeout", "{'agendatimeout': 5, 'jobids': ['12']}",
         gives<VxModifyCommand, _vx_py_dict_modifycommand>},
        {"modify", "fields", "{'fields': [{'value': 'priority'}], 'jobids': ['12']}",
         gives<VxModifyCommand, _vx_py_dict_modifycommand>},
        {"order", "lock", "{'lock': 'l'}", gives<VxOrder, _vx_py_dict_order>},
        {"admin order", "password", "{'password': 'p'}", gives<VxAdminOrder, _vx_py_dict_admin_order>},
        {"admin order", "config", "{'config': {'s': {'k': 'v'}}}",
         gives<VxAdminOrder, _vx_py_dict_admin_order>},
        {"work report", "subid", "{'subid': 2}", readsWork},
        {"work report", "address", "{'address': '1.2.3.4'}", readsWork},
        {"job report", "resultpackage", "{'resultpackage': {'k': 'v'}}", readsSubjob},
        // In a package, the key after the clash would be lost.
        {"package", "keep", "{'keep': '1', 'other': '2'}", readsPackage},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.reader) + " at " + row.key);
        for (const bool armed : {true, false}) {
            const std::string made =
                std::string("clashing('") + row.key + "', " + row.items + (armed ? ")" : ", armed=False)");
            const VxPyRef dict = eval(made);
            ASSERT_TRUE(dict);
            const bool read = row.read(dict.get());
            const std::string error = takeException();
            if (armed) {
                EXPECT_FALSE(read);
                EXPECT_EQ(error, std::string("exceptions.ValueError: compared with ") + row.key);
            } else {
                EXPECT_TRUE(read) << error;
            }
            EXPECT_EQ(runPython("assert clash.seen >= 1, 'the lookup never met the clash'"), "");
        }
    }
}

}  // namespace
