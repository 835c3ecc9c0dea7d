// The job, work, subjob, callback, path map, configuration, field, filter, query and host
// dicts, and the query argument grammar, on values the embedded interpreter makes.
#include "python/VxPyJobDict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/VxConfig.h"
#include "core/VxLimits.h"
#include "core/VxPathMap.h"
#include "farm/VxHost.h"
#include "farm/VxQuery.h"
#include "job/VxCallback.h"
#include "job/VxJob.h"
#include "job/VxSubjob.h"
#include "job/VxWork.h"
#include "python/VxPyQueryArgs.h"
#include "python/VxPyRecordDicts.h"
#include "python/VxPyRecordList.h"
#include "tests/python/EmbeddedPython.h"
#include "tests/python/FullJobDict.h"
#include "tests/support/SecretWatch.h"

namespace {

std::string str(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

class PyJobDictTest : public ::testing::Test {
protected:
    void SetUp() override {
        startPython();
        ASSERT_EQ(runPython("import _vx\n"
                            "class Raising(list):\n"
                            "    def __getitem__(self, i): raise ValueError('item %d' % i)\n"),
                  "");
    }

    static VxPyRef eval(const std::string& expression) {
        PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
        VxPyRef value(PyRun_String(expression.c_str(), Py_eval_input, globals, globals));
        EXPECT_TRUE(value) << expression << ": " << takeException();
        return value;
    }
    // Stores a new reference as a global of __main__.
    static void let(const char* name, PyObject* owned) {
        VxPyRef value(owned);
        ASSERT_TRUE(value) << takeException();
        PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name, value.get());
    }
    static std::unique_ptr<VxJob> job(const std::string& dict) {
        VxPyRef value = eval(dict);
        std::unique_ptr<VxJob> out(_vx_py_dict_job(value.get()));
        EXPECT_TRUE(out) << dict << ": " << takeException();
        return out;
    }
};

// Each row: an incoming job dict and what the job holds afterwards.
TEST_F(PyJobDictTest, IncomingJobKeysKeepTheirRules) {
    const int64_t epoch = VxTime::EPOCH;
    const struct {
        const char* dict;
        std::function<void(VxJob&)> check;
    } rows[] = {
        {"{}",
         [](VxJob& j) {
             EXPECT_EQ(j.id(), 1);
             EXPECT_EQ(j.max_cpus(), -1);
             EXPECT_EQ(j.cpus(), 1);
             EXPECT_EQ(j.timesubmit().value(), 0);
         }},
        // Paired keys: the later one wins, but a package of None (as the dicts hand it
        // out) leaves the data as it is.
        {"{'data': 'x', 'package': {'a': 1}}", [](VxJob& j) { EXPECT_EQ(str(j.data()), "(=(a=1))"); }},
        {"{'data': 'x', 'package': None}", [](VxJob& j) { EXPECT_EQ(str(j.data()), "x"); }},
        {"{'package': None}", [](VxJob& j) { EXPECT_EQ(str(j.data()), ""); }},
        {"{'flags': 4, 'flagsstring': '2'}",
         [](VxJob& j) { EXPECT_EQ(str(j.flagsstring()), "memory_hard_limit"); }},
        {"{'agenda_timeout': 5, 'agendatimeout': 7}", [](VxJob& j) { EXPECT_EQ(j.agenda_timeout(), 7); }},
        // max_cpus: "*" no limit, else the loose text's number, clamped.
        {"{'max_cpus': '*'}", [](VxJob& j) { EXPECT_EQ(j.max_cpus(), -1); }},
        {"{'max_cpus': 8}", [](VxJob& j) { EXPECT_EQ(j.max_cpus(), 8); }},
        {"{'max_cpus': '8'}", [](VxJob& j) { EXPECT_EQ(j.max_cpus(), 8); }},
        {"{'max_cpus': None}", [](VxJob& j) { EXPECT_EQ(j.max_cpus(), 0); }},
        {"{'max_cpus': '99999999999'}", [](VxJob& j) { EXPECT_EQ(j.max_cpus(), INT_MAX); }},
        {"{'max_cpus': 2**40}", [](VxJob& j) { EXPECT_EQ(j.max_cpus(), INT_MAX); }},
        {"{'cpus': 0}", [](VxJob& j) { EXPECT_EQ(j.cpus(), 1); }},
        {"{'cpus': -3}", [](VxJob& j) { EXPECT_EQ(j.cpus(), 1); }},
        // Times: Unix seconds in 64 bits; 0 is a time before the epoch, not unset.
        {"{'timesubmit': 0}", [=](VxJob& j) { EXPECT_EQ(j.timesubmit().value(), -epoch); }},
        {"{'timesubmit': 946702800}", [](VxJob& j) { EXPECT_EQ(j.timesubmit().value(), 0); }},
        {"{'timesubmit': -1}", [=](VxJob& j) { EXPECT_EQ(j.timesubmit().value(), -1 - epoch); }},
        {"{'timesubmit': 2**31}", [](VxJob& j) { EXPECT_EQ(j.timesubmit().unixvalue(), 1LL << 31); }},
        {"{'timesubmit': 2**80}", [](VxJob& j) { EXPECT_EQ(j.timesubmit().value(), INT_MAX); }},
        {"{'timesubmit': '946702810x'}", [](VxJob& j) { EXPECT_EQ(j.timesubmit().value(), 10); }},
        {"{'status': 'running', 'agendastatus': 'bogus'}",
         [](VxJob& j) {
             EXPECT_EQ(j.status().integervalue(), 336);
             EXPECT_EQ(j.agendastatus().integervalue(), 0);
         }},
        // Integer keys outside 32 bits are -1, never wrapped; texts end at a NUL byte.
        {"{'priority': 2**32 + 12, 'name': 'a\\0b', 'user': 5}",
         [](VxJob& j) {
             EXPECT_EQ(j.priority(), -1);
             EXPECT_EQ(str(j.name()), "a");
             EXPECT_EQ(str(j.user()), "");
         }},
        // Source hosts: the dotted text or the address's 32 bits; other texts by their
        // leading number as before.
        {"{'sourcehost': '10.1.2.3'}",
         [](VxJob& j) { EXPECT_EQ(str(j.sourcehost().stringvalue()), "10.1.2.3"); }},
        {"{'sourcehost': 3355509251}",
         [](VxJob& j) { EXPECT_EQ(str(j.sourcehost().stringvalue()), "200.1.2.3"); }},
        {"{'sourcehost': 167838211}",
         [](VxJob& j) { EXPECT_EQ(str(j.sourcehost().stringvalue()), "10.1.2.3"); }},
        {"{'sourcehost': -1}",
         [](VxJob& j) { EXPECT_EQ(str(j.sourcehost().stringvalue()), "255.255.255.255"); }},
        {"{'sourcehost': '10.1.2'}", [](VxJob& j) { EXPECT_EQ(j.sourcehost().value(), 10); }},
        {"{'sourcehost': 2**32}", [](VxJob& j) { EXPECT_EQ(j.sourcehost().value(), -1); }},
        // Tallies and the environment that are no dicts set nothing; a tally has no
        // warning key.
        {"{'cpustally': [1, 2], 'todotally': {'running': 3, 'warning': 4}, 'env': 'A=b'}",
         [](VxJob& j) {
             EXPECT_EQ(j.cpustally().total(), 0);
             EXPECT_EQ(j.todotally().running(), 3);
             EXPECT_EQ(j.todotally().warning(), 0);
             EXPECT_EQ(j.env().keys().length(), 0);
         }},
        // Items of record lists that are no dicts are skipped.
        {"{'agenda': [{'name': 1}, 3], 'p_agenda': ({},), 'subjobs': [None, {'id': 2}], 'callbacks': 'xy'}",
         [](VxJob& j) {
             ASSERT_EQ(j.agenda().length(), 1);
             EXPECT_EQ(str(j.agenda().get(0)->name()), "1");
             EXPECT_EQ(j.p_agenda().length(), 1);
             ASSERT_EQ(j.subjobs().length(), 1);
             EXPECT_EQ(j.subjobs().get(0)->id(), 2);
             EXPECT_EQ(j.callbacks().length(), 0);
         }},
        {"{'env': {'A': '1', 'B': 'x\\0y'}, 'cwd': '/w'}",
         [](VxJob& j) {
             EXPECT_EQ(str(j.env().value(VxString("A"))), "1");
             EXPECT_EQ(str(j.env().value(VxString("B"))), "x");
             EXPECT_EQ(str(j.env().cwd()), "/w");
         }},
        // Two keys naming one variable (the text ends at NUL): one variable, one value.
        {"{'env': {'A\\0x': '1', 'A\\0y': '1'}}", [](VxJob& j) { EXPECT_EQ(j.env().keys().length(), 1); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dict);
        std::unique_ptr<VxJob> j = job(row.dict);
        if (j) row.check(*j);
    }
    // Refused: no dict at all.
    for (const char* value : {"None", "[]", "'id'", "3"})
        EXPECT_EQ(_vx_py_dict_job(eval(value).get()), nullptr) << value;
    EXPECT_EQ(_vx_py_dict_job(nullptr), nullptr);
    EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(PyJobDictTest, NestedRecordsKeepTheirRules) {
    // Work: the package keys replace data and result; the address as for jobs.
    VxPyRef w = eval(
        "{'name': 12, 'data': 'd', 'package': [1], 'result': 'r', 'resultpackage': 'v', "
        "'address': 3355509251, 'retrydelay': 9, 'status': 'failed'}");
    std::unique_ptr<VxWork> work(_vx_py_dict_work(w.get()));
    ASSERT_TRUE(work);
    EXPECT_EQ(str(work->name()), "12");
    EXPECT_EQ(str(work->data()), "(=(=1))");
    EXPECT_EQ(str(work->result()), "(=v)");
    EXPECT_EQ(str(work->address().stringvalue()), "200.1.2.3");
    EXPECT_EQ(work->retrydelay(), 0);  // out only
    EXPECT_EQ(work->status().integervalue(), 32);

    VxPyRef s = eval(
        "{'id': 3, 'pid': 9, 'host': 'h', 'data': 'd', 'package': 'p', 'allocations': "
        "'host.processors=2'}");
    std::unique_ptr<VxSubjob> subjob(_vx_py_dict_subjob(s.get()));
    ASSERT_TRUE(subjob);
    EXPECT_EQ(subjob->id(), 3);
    EXPECT_EQ(subjob->pid(), -1);  // out only
    EXPECT_EQ(str(subjob->host()), "");
    EXPECT_EQ(str(subjob->data()), "(=p)");
    let("subjob", _vx_py_subjob_dict(subjob.get()));
    EXPECT_EQ(runPython("assert subjob['slots'] == 2 and subjob['package'] == 'p', subjob"), "");

    // Callback languages: a name of the table, any other name unknown (5), and without
    // the key the record's default, unknown as well.
    const struct {
        const char* dict;
        int code;
        const char* out;
    } languages[] = {
        {"{'language': 'perl'}", 1, "perl"},    {"{'language': 'python'}", 2, "python"},
        {"{'language': 'post'}", 6, "post"},    {"{'language': 'auto_wrangling'}", 9, "auto_wrangling"},
        {"{'language': 'Perl'}", 5, "unknown"}, {"{'language': 'unknown'}", 5, "unknown"},
        {"{'language': 2}", 5, "unknown"},      {"{}", 5, "unknown"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.dict);
        std::unique_ptr<VxCallback> callback(_vx_py_dict_callback(eval(l.dict).get()));
        ASSERT_TRUE(callback);
        EXPECT_EQ(callback->language(), l.code);
        let("callback", _vx_py_callback_dict(callback.get()));
        EXPECT_EQ(runPython((std::string("assert callback['language'] == '") + l.out + "'").c_str()), "");
    }
    // Null records give empty dicts.
    let("empty",
        PyTuple_Pack(5, _vx_py_work_dict(nullptr), _vx_py_subjob_dict(nullptr), _vx_py_callback_dict(nullptr),
                     _vx_py_pathmap_dict(nullptr), _vx_py_config_dict(nullptr)));
    EXPECT_EQ(runPython("assert empty == ({},) * 5"), "");
}

// The keys a job dict carries out: every scalar key, the tallies, path map, package,
// environment, working directory and drive map always, the lists only when not empty.
TEST_F(PyJobDictTest, OutgoingKeySetsOfABareAndAFullJob) {
    ASSERT_EQ(runPython("scalars = set('id pid pgrp priority p_agenda_priority p_agenda_cpus localorder "
                        "globalorder status subjobstatus agendastatus user domain reason queue name cluster "
                        "cpus max_cpus todo data prototype kind path timesubmit timestart timecomplete flags "
                        "flagsstring notes account label dependency mailaddress sourcehost groups hosts "
                        "omitgroups omithosts hostorder requirements reservations restrictions serverid "
                        "timeout agenda_timeout agendatimeout auto_migrate_count retrysubjob retrywork "
                        "retrywork_delay lastupdate prod_show prod_shot prod_seq prod_client prod_dept "
                        "prod_custom1 prod_custom2 prod_custom3 prod_custom4 prod_custom5 preflights "
                        "postflights agenda_preflights agenda_postflights cpustally todotally pathmap "
                        "package env cwd drivemap'.split())\n"
                        "lists = set('agenda p_agenda callbacks subjobs children'.split())\n"
                        "tally = set('complete failed killed blocked waiting suspended pending running "
                        "unknown badlogin'.split())\n"),
              "");
    VxJob bare;
    let("bare", _vx_py_job_dict(&bare));
    EXPECT_EQ(
        runPython("assert set(bare) == scalars, set(bare) ^ scalars\n"
                  "assert set(bare['cpustally']) == tally and set(bare['todotally']) == tally\n"
                  "assert bare['package'] is None and bare['pathmap'] == {} and bare['drivemap'] == {}\n"
                  "assert bare['env'] == {} and bare['cwd'] == '' and bare['timesubmit'] == 946702800\n"),
        "");

    std::unique_ptr<VxJob> full =
        job("{'agenda': [{}], 'p_agenda': [{}], 'callbacks': [{}], 'subjobs': [{}], "
            "'children': [{'agenda': [{}]}]}");
    ASSERT_TRUE(full);
    full->pathmap().addToDirectMap(VxString("/a"), VxString("/b"));
    // A drive mounted with a user, a password and a share; one with a share alone.
    full->env().mount(VxString("X:"), VxString("ann:secret@//srv/share"));
    full->env().mount(VxString("Y:"), VxString("//srv/other"));
    let("full", _vx_py_job_dict(full.get()));
    EXPECT_EQ(runPython("assert set(full) == scalars | lists, set(full) ^ (scalars | lists)\n"
                        "assert set(full['children'][0]) == scalars | set(['agenda'])\n"
                        "assert full['pathmap'] == {'directmap': {'/a': '/b'}}\n"
                        "assert full['drivemap'] == {'X': 'ann@//srv/share', 'Y': '//srv/other'}\n"
                        "import json\n"
                        "assert 'secret' not in json.dumps(full)\n"),
              "");
}

// Converting a job whose drives carry passwords leaves none in the dict, nor in any buffer
// the conversion gives back (the mount is split to leave its password out).
TEST_F(PyJobDictTest, DriveMountPasswordsAreWipedFromEveryBufferTheConversionGivesBack) {
    const std::string secret = "drive-pw-8c2e-never-in-freed-memory";
    VxJob j;
    j.env().mount(VxString("X:"), VxString(("ann:" + secret + "@//srv/share").c_str()));
    j.env().mount(VxString("Y:"), VxString((":" + secret + "@//srv/other").c_str()));
    j.children().pushOwned(new VxJob(j));
    SecretWatch watch(secret);
    let("converted", _vx_py_job_dict(&j));
    EXPECT_EQ(runPython("drives = {'X': 'ann@//srv/share', 'Y': '//srv/other'}\n"
                        "assert converted['drivemap'] == drives, converted['drivemap']\n"
                        "assert converted['children'][0]['drivemap'] == drives\n"
                        "del converted\n"),
              "");
    EXPECT_GT(watch.released(), 0);
    EXPECT_EQ(watch.holding(), 0);
}

// Every both-way key comes back equal through a dict, a job and a dict again.
TEST_F(PyJobDictTest, BothWayKeysRoundTrip) {
    ASSERT_EQ(runPython(FullJobDict), "");
    std::unique_ptr<VxJob> j(_vx_py_dict_job(pythonGlobal("given")));
    ASSERT_TRUE(j) << takeException();
    let("got", _vx_py_job_dict(j.get()));
    EXPECT_EQ(runPython(FullJobCheck), "");
}

// A job tree is converted to vxlimit::PyJobNesting levels; one more, or a dict that holds
// itself, raises and gives nothing, whichever way.
TEST_F(PyJobDictTest, JobNestingIsBounded) {
    ASSERT_EQ(vxlimit::PyJobNesting, 256);
    ASSERT_EQ(runPython("def tree(levels):\n"
                        "    top = {'name': '1'}\n"
                        "    at = top\n"
                        "    for i in range(2, levels + 1):\n"
                        "        child = {'name': str(i)}\n"
                        "        at['children'] = [child]\n"
                        "        at = child\n"
                        "    return top\n"
                        "def levels(job):\n"
                        "    n = 0\n"
                        "    while job is not None:\n"
                        "        n += 1\n"
                        "        job = job.get('children', [None])[0]\n"
                        "    return n\n"
                        "selfish = {'name': 'me'}\n"
                        "selfish['children'] = [selfish]\n"),
              "");
    std::unique_ptr<VxJob> whole(_vx_py_dict_job(eval("tree(256)").get()));
    ASSERT_TRUE(whole) << takeException();
    let("back", _vx_py_job_dict(whole.get()));
    EXPECT_EQ(runPython("assert levels(back) == 256"), "");
    for (const char* deep : {"tree(257)", "selfish", "[tree(300)]"}) {
        VxPyRef value = eval(deep);
        std::unique_ptr<VxJob> refused(PyList_Check(value.get()) ? nullptr : _vx_py_dict_job(value.get()));
        if (PyList_Check(value.get())) {
            VxJobList jobs;
            EXPECT_FALSE(vxpy::readRecords(value.get(), jobs, _vx_py_dict_job));
        }
        EXPECT_FALSE(refused);
        EXPECT_EQ(takeException(), "exceptions.RuntimeError: job nesting deeper than 256 levels") << deep;
    }
    // Built by hand one level deeper than a dict may bring: the way out refuses as well.
    VxJob top;
    VxJob* at = &top;
    for (int i = 1; i < 257; ++i) {
        at->children().pushOwned(new VxJob());
        at = at->children().get(0);
    }
    EXPECT_EQ(_vx_py_job_dict(&top), nullptr);
    EXPECT_EQ(takeException(), "exceptions.RuntimeError: job nesting deeper than 256 levels");
    // A package that cannot be packed propagates from any depth.
    EXPECT_EQ(
        _vx_py_dict_job(eval("{'children': [{'package': reduce(lambda a, _: [a], range(5000), [])}]}").get()),
        nullptr);
    EXPECT_NE(takeException(), "nothing");
}

// A conversion takes texts up to its byte bound and list items up to its item bound
// exactly, and refuses one more, whether the count is made before anything is built
// (plain values) or as the conversion goes (values of other kinds): the first count never
// refuses what the second would take.
TEST_F(PyJobDictTest, ConversionBoundsHoldToTheByteAndTheItem) {
    ASSERT_EQ(vxlimit::PyConversionBytes, 256LL << 20);
    ASSERT_EQ(vxlimit::PyConversionItems, 16000000);
    ASSERT_EQ(runPython("class Items(list): pass\n"
                        "class Texts(dict): pass\n"
                        "text = 'x' * (1 << 20)\n"),
              "");
    const std::string built =
        "exceptions.RuntimeError: job dicts carry more than 268435456 bytes of records and texts";
    const std::string walked = "exceptions.RuntimeError: job dicts hold more than 16000000 items";
    struct Case {
        const char* dict;
        int children;  // the children it must bring back; -1: refused with refusal
        const std::string* refusal;
    };
    const Case cases[] = {
        // 256 texts of 1 MiB each: the whole budget.
        {"{'children': [{'notes': text}] * 256}", 256, nullptr},
        {"{'children': Items([Texts(notes=text)] * 256)}", 256, nullptr},
        {"{'children': [{'notes': text}] * 256, 'cwd': 'x'}", -1, &built},
        {"{'children': Items([Texts(notes=text)] * 256), 'cwd': 'x'}", -1, &built},
        // A NUL ends a text: what follows it is never built, so it does not count.
        {"{'children': [{'notes': text}] * 256, 'cwd': '\\0x'}", 256, nullptr},
        // Every element of a list is walked, whether it makes a record or not.
        {"{'children': [None] * 16000000}", 0, nullptr},
        {"{'children': Items([None] * 16000000)}", 0, nullptr},
        {"{'children': [None] * 16000000 + [{}]}", -1, &walked},
        {"{'children': Items([None] * 15999999 + [{}])}", 1, nullptr},
        {"{'children': [None] * 15999999, 'agenda': [{}, {}]}", -1, &walked},
    };
    for (const Case& c : cases) {
        VxPyRef value = eval(c.dict);
        std::unique_ptr<VxJob> out(_vx_py_dict_job(value.get()));
        if (c.children >= 0) {
            ASSERT_TRUE(out) << c.dict << ": " << takeException();
            EXPECT_EQ(out->children().length(), c.children) << c.dict;
        } else {
            EXPECT_FALSE(out) << c.dict;
            EXPECT_EQ(takeException(), *c.refusal) << c.dict;
        }
    }
}

// Submit's reader takes 100,000 ordinary jobs whole: the bounds leave room for real
// submissions of many jobs.
TEST_F(PyJobDictTest, ManyOrdinaryJobsAreReadWhole) {
    VxPyRef jobs = eval(
        "[{'name': 'frame %d' % i, 'package': {'cmd': 'render -f %d' % i},"
        "  'env': {'SHOT': 'sh010', 'FRAME': str(i)}, 'agenda': [{'name': str(i)}]} for i in range(100000)]");
    VxJobList read;
    ASSERT_TRUE(vxpy::readJobs(jobs.get(), read)) << takeException();
    ASSERT_EQ(read.length(), 100000);
    VxJob* last = read.get(99999);
    EXPECT_EQ(str(last->name()), "frame 99999");
    EXPECT_EQ(str(last->env().value("FRAME")), "99999");
    EXPECT_EQ(str(last->agenda().get(0)->name()), "99999");
}

TEST_F(PyJobDictTest, PathMapsAndSections) {
    // The dict's own order is the order translations are tried.
    ASSERT_EQ(runPython("given = dict(('/from%d' % i, '/to%d' % i) for i in range(40))\n"), "");
    std::unique_ptr<VxPathMap> map(_vx_py_dict_pathmap(pythonGlobal("given")));
    ASSERT_TRUE(map);
    VxPyRef keys(PyDict_Keys(pythonGlobal("given")));
    ASSERT_EQ(map->directmap_keys().length(), 0);  // "directmap" absent: an empty map
    let("given", Py_BuildValue("{s:O}", "directmap", pythonGlobal("given")));
    map.reset(_vx_py_dict_pathmap(pythonGlobal("given")));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->directmap_keys().length(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(str(*map->directmap_keys().get(i)), PyString_AsString(PyList_GET_ITEM(keys.get(), i)));
    let("back", _vx_py_pathmap_dict(map.get()));
    EXPECT_EQ(runPython("assert back == given"), "");
    EXPECT_EQ(_vx_py_dict_pathmap(eval("{'directmap': [('/a', '/b')]}").get()), nullptr);
    EXPECT_FALSE(PyErr_Occurred());

    ASSERT_EQ(runPython("options = dict(('key%d' % i, str(i)) for i in range(30))"), "");
    std::unique_ptr<VxConfig> section(_vx_py_dict_config(pythonGlobal("options")));
    ASSERT_TRUE(section);
    VxStringList labels;
    section->labels(labels);
    VxPyRef names(PyDict_Keys(pythonGlobal("options")));
    ASSERT_EQ(labels.length(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(str(*labels.get(i)), PyString_AsString(PyList_GET_ITEM(names.get(), i)));
    let("back", _vx_py_config_dict(section.get()));
    EXPECT_EQ(runPython("assert back == options"), "");
}

// Fields, filters and queries, with the edge cases of their keys.
TEST_F(PyJobDictTest, FieldFilterAndQueryDicts) {
    const struct {
        const char* dict;
        const char* value;
        char sign;
    } fields[] = {
        {"{'value': '~ann'}", "ann", '~'},
        {"{'value': '~ann', 'sign': '='}", "ann", '='},
        {"{'value': 'ann', 'sign': ''}", "ann", 0},
        {"{'value': '>5', 'sign': '<>'}", "5", '<'},
        {"{'value': 12}", "", 0},
        {"{}", "", 0},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.dict);
        std::unique_ptr<VxField> field(_vx_py_dict_field(eval(f.dict).get()));
        ASSERT_TRUE(field);
        EXPECT_EQ(str(field->value()), f.value);
        EXPECT_EQ(field->sign(), f.sign);
    }
    const struct {
        const char* dict;
        const char* name;
        char sign;
        int neg;
        int fields;
    } filters[] = {
        {"{'name': 'user'}", "user", '=', 0, 0},
        {"{'name': 'user', 'sign': ''}", "user", '=', 0, 0},
        {"{'sign': '>x', 'neg': 257}", "", '>', 1, 0},
        {"{'neg': -1, 'fields': [{'value': 'a'}, 'b', {'value': 'c'}]}", "", '=', 255, 2},
        {"{'fields': 5}", "", '=', 0, 0},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.dict);
        std::unique_ptr<VxFilter> filter(_vx_py_dict_filter(eval(f.dict).get()));
        ASSERT_TRUE(filter);
        EXPECT_EQ(str(filter->name()), f.name);
        EXPECT_EQ(filter->sign(), f.sign);
        EXPECT_EQ(filter->neg(), f.neg);
        EXPECT_EQ(filter->fields().length(), f.fields);
    }
    // Query dicts: null means the argument has another form.
    const struct {
        const char* dict;
        bool query;
        int fields, filters;
    } queries[] = {
        {"{'filters': [{'name': 'a'}, 1]}", true, 0, 1},
        {"{'fields': 3}", false, 0, 0},
        {"{'filters': []}", true, 0, 0},
        {"{'fields': ({'value': 'id'}, {'value': 'name'}), 'filters': 'ab'}", true, 2, 0},
        {"{'user': 'x'}", false, 0, 0},
        {"[]", false, 0, 0},
    };
    for (const auto& q : queries) {
        SCOPED_TRACE(q.dict);
        std::unique_ptr<VxQuery> query(_vx_py_parse_query(eval(q.dict).get()));
        ASSERT_EQ(bool(query), q.query);
        if (!query) continue;
        EXPECT_EQ(query->fields().length(), q.fields);
        EXPECT_EQ(query->filters().length(), q.filters);
    }
    // A sequence whose items raise: the error comes through, no query.
    EXPECT_EQ(_vx_py_parse_query(eval("{'filters': Raising([{}])}").get()), nullptr);
    EXPECT_EQ(takeException(), "exceptions.ValueError: item 0");
}

// The query argument grammar, one row per argument tuple: the fields and filters asked.
TEST_F(PyJobDictTest, QueryArgumentGrammar) {
    const struct {
        const char* args;
        const char* fields;   // values joined by "," with their signs
        const char* filters;  // name:values joined by ";"
    } rows[] = {
        {"()", "", ""},
        {"({'user': 'x'},)", "", "user:x"},
        {"({'id': 12},)", "", "id:12"},
        {"({'fields': [{'value': 'id'}]},)", "id", ""},
        {"({'fields': [{'value': 'id'}]}, {'user': 'x'})", "id", ""},
        {"(('id', 'name'), {'status': ('running', 'pending')})", "id,name", "status:running,pending"},
        {"(['id', None], {'status': ('running', None)})", "id,", "status:running"},
        {"('x', {'user': 'y'})", "", ""},
        {"(['id'], 'x')", "id", ""},
        {"(['>5', '~a'], {'v': 2**33, 'n': None, 'u': [12L, '<3']}, {'ignored': 1})", ">5,~a",
         "n:;u:12,<3;v:8589934592"},
        // A str passes the sequence check: a query dict whose fields are all skipped.
        {"({'fields': 'ab'}, {'user': 'y'})", "", ""},
        {"({1: 'a'},)", "", "1:a"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args);
        std::unique_ptr<VxQuery> query(vxpy::queryFromArgs(eval(row.args).get()));
        ASSERT_TRUE(query) << takeException();
        std::string fields;
        for (int i = 0; i < query->fields().length(); ++i) {
            const VxField* f = query->fields().get(i);
            fields += (i ? "," : "") + (f->sign() ? std::string(1, f->sign()) : "") + str(f->value());
        }
        EXPECT_EQ(fields, row.fields);
        std::vector<std::string> filters;
        for (int i = 0; i < query->filters().length(); ++i) {
            const VxFilter* f = query->filters().get(i);
            std::string text = str(f->name()) + ":";
            for (int k = 0; k < f->fields().length(); ++k) {
                const VxField* v = f->fields().get(k);
                text += (k ? "," : "") + (v->sign() ? std::string(1, v->sign()) : "") + str(v->value());
            }
            filters.push_back(text);
        }
        std::sort(filters.begin(), filters.end());  // a dict's order is the interpreter's
        std::string joined;
        for (const std::string& f : filters)
            joined += (joined.empty() ? "" : ";") + f;
        EXPECT_EQ(joined, row.filters);
    }
}

TEST_F(PyJobDictTest, HostDicts) {
    VxHost bare;
    bare.name(VxString("render1"));
    let("bare", _vx_py_host_dict(&bare));
    EXPECT_EQ(runPython("assert set(bare) == set('state description name cluster resources restrictions "
                        "properties stats jobtypes reason locks groups lastupdate address macaddress flags "
                        "flagsstring'.split()), bare\n"
                        "assert bare['macaddress'] == '00:00:00:00:00:00' and bare['state'] == 'none'\n"
                        "assert bare['flagsstring'] == '0' and bare['lastupdate'] == 946702800\n"
                        "assert bare['name'] == 'render1'\n"),
              "");
    VxHost full;
    full.state(VxState(1));
    full.address(VxAddress(VxString("200.1.2.3")));
    full.macaddress(VxMacAddress(VxString("0a:1b:2c:3d:4e:5f")));
    full.lastupdate(VxTime(1700000000LL, 1));
    full.flags(1);
    VxSubjob* s = new VxSubjob();
    s->id(2);
    s->pid(40);
    s->host(VxString("render1"));
    full.subjobs().pushOwned(s);
    let("full", _vx_py_host_dict(&full));
    EXPECT_EQ(
        runPython(
            "assert full['state'] == 'active' and full['address'] == '200.1.2.3'\n"
            "assert full['macaddress'] == '0A:1B:2C:3D:4E:5F'\n"
            "assert full['lastupdate'] == 1700000000 and full['flags'] == 1\n"
            "assert full['flagsstring'] not in ('', '0'), full['flagsstring']\n"
            "assert [(s['id'], s['pid'], s['host']) for s in full['subjobs']] == [(2, 40, 'render1')]\n"),
        "");
}

}  // namespace
