// jobinfo, joborder, hostinfo, hostorder, submit, archivejob and recoverjob from a script
// in the embedded interpreter, against the loopback test peer: what goes out, what comes
// back, and what each failure gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VxOldError.h"
#include "farm/VxHost.h"
#include "farm/VxQuery.h"
#include "job/VxJob.h"
#include "net/VxMessage.h"
#include "tests/python/EmbeddedPython.h"
#include "tests/python/FullJobDict.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/StreamCapture.h"
#include "tests/support/TempDir.h"

namespace {

std::string str(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

VxJob* sample(const char* name, int id, const char* sourcehost) {
    VxJob* j = new VxJob();
    j->name(VxString(name));
    j->id(id);
    j->sourcehost(VxAddress(VxString(sourcehost)));
    j->cpus(0);
    j->data(VxString("(=(frames=(=1)(=2)))"));
    return j;
}

VxJobList* twoJobs() {
    VxJobList* list = new VxJobList();
    list->pushOwned(sample("a", 11, "10.1.2.3"));
    list->pushOwned(sample("b", 12, "200.1.2.3"));
    return list;
}

VxHostList* oneHost() {
    VxHostList* list = new VxHostList();
    VxHost* h = new VxHost();
    h->name(VxString("render1"));
    list->pushOwned(h);
    return list;
}

class PyJobMethodsTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        startPython();
        ASSERT_EQ(runPython("import _vx, threading, os\n"), "");
    }

    // The query of the index'th request the peer read.
    VxQuery sentQuery(size_t index, int* tag = nullptr) {
        VxQuery out;
        auto seen = peer().requests(index + 1);
        if (seen.size() <= index) return out;
        VxMessage m;
        if (!TestPeer::decode(seen[index].payload, m)) return out;
        if (tag) *tag = m.tag();
        if (const VxQuery* q = dynamic_cast<const VxQuery*>(m.content())) out = *q;
        return out;
    }
    std::vector<VxJob> sentJobs(size_t index) {
        std::vector<VxJob> out;
        auto seen = peer().requests(index + 1);
        VxMessage m;
        if (seen.size() <= index || !TestPeer::decode(seen[index].payload, m)) return out;
        const VxJobList* list = dynamic_cast<const VxJobList*>(m.content());
        for (int i = 0; list != nullptr && i < list->length(); ++i)
            out.push_back(*list->get(i));
        return out;
    }
};

std::string describe(const VxQuery& q) {
    std::string out;
    for (int i = 0; i < q.fields().length(); ++i)
        out += "field " + str(q.fields().get(i)->value()) + ";";
    for (int i = 0; i < q.filters().length(); ++i) {
        out += "filter " + str(q.filters().get(i)->name());
        for (int k = 0; k < q.filters().get(i)->fields().length(); ++k)
            out += " " + str(q.filters().get(i)->fields().get(k)->value());
        out += ";";
    }
    return out;
}

// The four queries send what the grammar makes of their arguments, with their own tags,
// and give back one dict per record.
TEST_F(PyJobMethodsTest, QueriesSendTheGrammarsQueryAndGiveDicts) {
    serve({PeerAction::reply(1, twoJobs()), PeerAction::reply(1, twoJobs()), PeerAction::reply(1, oneHost()),
           PeerAction::reply(1, oneHost()), PeerAction::reply(1, twoJobs())});
    ASSERT_EQ(runPython("a = _vx.jobinfo('x', {'user': 'y'})\n"
                        "b = _vx.joborder(['id', 'name'], {'v': 2**33})\n"
                        "c = _vx.hostinfo({'fields': [{'value': 'name'}], 'filters': [{'name': 'n', "
                        "'fields': [{'value': 'render*'}]}]})\n"
                        "d = _vx.hostorder()\n"
                        "e = _vx.jobinfo({'status': ('running', None, 'pending')})\n"),
              "");
    const struct {
        int tag;
        const char* query;
    } sent[] = {{100, ""},
                {1002, "field id;field name;filter v 8589934592;"},
                {101, "field name;filter n render*;"},
                {1003, ""},
                {100, "filter status running pending;"}};
    for (size_t i = 0; i < 5; ++i) {
        int tag = 0;
        EXPECT_EQ(describe(sentQuery(i, &tag)), sent[i].query) << i;
        EXPECT_EQ(tag, sent[i].tag) << i;
    }
    // Both-way keys come back as the supervisor sent them: cpus 0 stored as 1, the source
    // host dotted, package numbers as texts.
    EXPECT_EQ(runPython("assert [(j['id'], j['name'], j['sourcehost'], j['cpus']) for j in a] == "
                        "[(11, 'a', '10.1.2.3', 1), (12, 'b', '200.1.2.3', 1)], a\n"
                        "assert a == b == e\n"
                        "assert a[0]['package'] == {'frames': ['1', '2']}\n"
                        "assert [h['name'] for h in c] == ['render1'] and c == d\n"),
              "");
}

// A failed jobinfo raises RuntimeError with the library's error; the other queries give
// what arrived, nothing.
TEST_F(PyJobMethodsTest, FailuresRaiseFromJobinfoAndGiveEmptyListsElsewhere) {
    const struct {
        const char* what;
        PeerAction answer;
        const char* error;  // the library's error text, when fixed
    } cases[] = {
        {"closed", PeerAction::closeNow(), nullptr},
        {"old error", PeerAction::reply(4, new VxOldError(VxString("boom"))), "boom"},
        {"no content", PeerAction::reply(1), "ERROR: data returned blank"},
        {"wrong class", PeerAction::reply(1, oneHost()), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer once for each query: jobinfo, joborder, hostinfo, hostorder (the
        // host queries take a host list, so the wrong class for them is a job list).
        const bool wrong = std::string(c.what) == "wrong class";
        const PeerAction hosts = wrong ? PeerAction::reply(1, twoJobs()) : c.answer;
        serve({c.answer, c.answer, hosts, hosts});
        ASSERT_EQ(runPython("try:\n"
                            "    _vx.jobinfo()\n"
                            "    raised = None\n"
                            "except RuntimeError as e:\n"
                            "    raised = str(e)\n"),
                  "");
        PyObject* raised = pythonGlobal("raised");
        ASSERT_TRUE(raised != nullptr && PyString_Check(raised));
        EXPECT_EQ(PyString_AsString(raised), str(vxerror().value()));
        if (c.error) {
            EXPECT_EQ(PyString_AsString(raised), std::string(c.error));
        }
        EXPECT_EQ(runPython("assert _vx.joborder() == []\n"
                            "assert _vx.hostinfo() == []\n"
                            "assert _vx.hostorder() == []\n"),
                  "");
        // Each asked with its own tag (a peer that closes at once reads nothing).
        const int tags[] = {100, 1002, 101, 1003};
        for (size_t i = 0; i < 4 && c.answer.kind != PeerAction::CloseNow; ++i) {
            int tag = 0;
            sentQuery(i, &tag);
            EXPECT_EQ(tag, tags[i]) << i;
        }
    }
}

// While jobinfo waits on the supervisor, other threads of the script run.
TEST_F(PyJobMethodsTest, OtherThreadsRunWhileJobinfoWaits) {
    serve({PeerAction::stall(800)});
    EXPECT_EQ(runPython("ticks = [0]\n"
                        "stop = []\n"
                        "def count():\n"
                        "    while not stop:\n"
                        "        ticks[0] += 1\n"
                        "counter = threading.Thread(target=count)\n"
                        "counter.start()\n"
                        "try:\n"
                        "    before = ticks[0]\n"
                        "    try:\n"
                        "        _vx.jobinfo()\n"
                        "    except RuntimeError:\n"
                        "        pass\n"
                        "    during = ticks[0] - before\n"
                        "finally:\n"
                        "    stop.append(1)\n"
                        "    counter.join()\n"
                        "assert during > 1000, during\n"),
              "");
}

// Submission: every key of a job dict reaches the supervisor; the supervisor's jobs come
// back as dicts; a refusal gives False.
TEST_F(PyJobMethodsTest, SubmitSendsTheJobsAndGivesTheSupervisorsBack) {
    VxJobList* back = new VxJobList();
    back->pushOwned(sample("a", 41, "10.1.2.3"));
    back->pushOwned(sample("b", 42, "10.1.2.3"));
    serve({PeerAction::reply(1, back), PeerAction::reply(4, new VxOldError(VxString("refused")))});
    ASSERT_EQ(
        runPython("given = {'name': 'full', 'user': 'ann', 'priority': 50, 'cpus': 4, 'max_cpus': '*', "
                  "'status': 'pending', 'timesubmit': 2**31, 'sourcehost': 3355509251, 'flagsstring': '2', "
                  "'agendatimeout': 30, 'package': {'frames': ['1', '2']}, 'env': {'A': 'b'}, "
                  "'cwd': '/w', 'cpustally': {'running': 2}, 'prod_custom5': 'c5', "
                  "'agenda': [{'name': 'f1', 'package': {'a': '1'}, 'address': '10.9.8.7'}], "
                  "'subjobs': [{'id': 3, 'status': 'running'}], "
                  "'callbacks': [{'code': 'x', 'language': 'mail', 'triggers': 'done-job-self'}], "
                  "'children': [{'name': 'child', 'sourcehost': '10.1.2.3'}]}\n"
                  "ids = [j['id'] for j in _vx.submit([given, 7, {'name': 'second'}], False)]\n"
                  "refused = _vx.submit([{'name': 'x'}], True)\n"),
        "");
    EXPECT_EQ(runPython("assert ids == [41, 42], ids\n"
                        "assert refused is False\n"),
              "");
    EXPECT_EQ(str(vxerror().value()), "refused");
    std::vector<VxJob> jobs = sentJobs(0);
    ASSERT_EQ(jobs.size(), 2u);  // the int was skipped
    VxJob& j = jobs[0];
    EXPECT_EQ(str(j.name()), "full");
    EXPECT_EQ(str(j.user()), "ann");
    EXPECT_EQ(j.priority(), 50);
    EXPECT_EQ(j.cpus(), 4);
    EXPECT_EQ(j.max_cpus(), -1);
    EXPECT_EQ(j.status().integervalue(), 320);
    EXPECT_EQ(j.timesubmit().unixvalue(), 1LL << 31);
    EXPECT_EQ(str(j.sourcehost().stringvalue()), "200.1.2.3");
    EXPECT_EQ(str(j.flagsstring()).find("memory_hard_limit"), 0u);
    EXPECT_EQ(j.agenda_timeout(), 30);
    EXPECT_EQ(str(j.data()).find("frames"), 3u);
    EXPECT_EQ(str(j.env().value(VxString("A"))), "b");
    EXPECT_EQ(str(j.env().cwd()), "/w");
    EXPECT_EQ(j.cpustally().running(), 2);
    EXPECT_EQ(str(j.prod_custom5()), "c5");
    ASSERT_EQ(j.agenda().length(), 1);
    EXPECT_EQ(str(j.agenda().get(0)->name()), "f1");
    EXPECT_EQ(str(j.agenda().get(0)->data()), "(=(a=1))");
    EXPECT_EQ(str(j.agenda().get(0)->address().stringvalue()), "10.9.8.7");
    ASSERT_EQ(j.subjobs().length(), 1);
    EXPECT_EQ(j.subjobs().get(0)->id(), 3);
    ASSERT_EQ(j.callbacks().length(), 1);
    EXPECT_EQ(j.callbacks().get(0)->language(), 7);
    ASSERT_EQ(j.children().length(), 1);
    EXPECT_EQ(str(j.children().get(0)->sourcehost().stringvalue()), "10.1.2.3");
    EXPECT_EQ(sentJobs(1).size(), 1u);
}

// A job dict with every incoming key goes to the supervisor by submit; the jobs as the
// supervisor took them come back by jobinfo with each both-way key equal: times, status
// names, cpus 0 as 1, the source host dotted, package numbers as texts, tuples as lists.
TEST_F(PyJobMethodsTest, EveryBothWayKeySurvivesSubmitAndJobinfo) {
    serve({PeerAction::reply(1, new VxJobList())});
    ASSERT_EQ(runPython((std::string(FullJobDict) + "_vx.submit([given], False)\n").c_str()), "");
    auto seen = peer().requests(1);
    ASSERT_EQ(seen.size(), 1u);
    VxMessage sent;
    ASSERT_TRUE(TestPeer::decode(seen[0].payload, sent));
    const VxJobList* jobs = dynamic_cast<const VxJobList*>(sent.content());
    ASSERT_TRUE(jobs != nullptr && jobs->length() == 1);
    VxJobList* back = new VxJobList();
    back->pushOwned(new VxJob(*jobs->get(0)));
    serve({PeerAction::reply(1, back)});
    EXPECT_EQ(runPython((std::string("got = _vx.jobinfo()[0]\n") + FullJobCheck).c_str()), "");
}

// Arguments submit refuses raise before anything is sent.
TEST_F(PyJobMethodsTest, SubmitArgumentsThatRaise) {
    serve({});
    const struct {
        const char* call;
        const char* exception;
    } rows[] = {
        {"_vx.submit(3, False)",
         "exceptions.TypeError: submit() argument 1 must be a sequence of job dicts, not int"},
        {"_vx.submit([{}], 1)", "exceptions.TypeError: argument 2 must be bool, not int"},
        {"_vx.submit([{}])", "exceptions.TypeError: function takes exactly 2 arguments (1 given)"},
        {"_vx.submit([{'children': [{'package': reduce(lambda a, _: [a], range(5000), [])}]}], False)",
         "exceptions.RuntimeError: package nesting deeper than 4096 levels"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(runPython(r.call), r.exception) << r.call;
    EXPECT_TRUE(peer().requests(0, 200).empty());
}

// A job that comes from a query keeps its source host through archiving (both formats),
// recovering and submitting.
TEST_F(PyJobMethodsTest, SourceHostSurvivesTheJobsRoads) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    serve({PeerAction::reply(1, twoJobs()), PeerAction::reply(1, new VxJobList())});
    PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "folder",
                         VxPyRef(PyString_FromString(dir.path().c_str())).get());
    EXPECT_EQ(runPython("jobs = _vx.jobinfo()\n"
                        "hosts = [j['sourcehost'] for j in jobs]\n"
                        "for fmt in (1, 2):\n"
                        "    for j in jobs:\n"
                        "        path = os.path.join(folder, '%d.%d' % (j['id'], fmt))\n"
                        "        assert _vx.archivejob(path, j, fmt) == 1\n"
                        "        back = _vx.recoverjob(path)\n"
                        "        assert back['sourcehost'] == j['sourcehost'], (fmt, back['sourcehost'])\n"
                        "        assert back['package'] == j['package']\n"
                        "_vx.submit(jobs, False)\n"),
              "");
    std::vector<VxJob> sent = sentJobs(1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(str(sent[0].sourcehost().stringvalue()), "10.1.2.3");
    EXPECT_EQ(str(sent[1].sourcehost().stringvalue()), "200.1.2.3");
}

// archivejob and recoverjob refuse what they cannot use: 0, nothing written.
TEST_F(PyJobMethodsTest, ArchiveAndRecoverRefusals) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path() + "/job";
    PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "path",
                         VxPyRef(PyString_FromString(path.c_str())).get());
    EXPECT_EQ(runPython("for fmt in (0, 3, -1, 'x', None):\n"
                        "    assert _vx.archivejob(path, {'name': 'n'}, fmt) == 0, fmt\n"
                        "assert _vx.archivejob(path, [], 1) == 0\n"
                        "assert not os.path.exists(path)\n"
                        "assert _vx.recoverjob() == 0 and _vx.recoverjob(path) == 0\n"
                        "assert _vx.archivejob(path, {'name': 'n'}, 2) == 1\n"
                        "assert _vx.recoverjob(path, 'ignored')['name'] == 'n'\n"),
              "");
    EXPECT_EQ(runPython("_vx.archivejob(path, {})"),
              "exceptions.TypeError: archivejob() takes a path, a job dict and a format");
    EXPECT_EQ(runPython("d = {}\nd['children'] = [d]\n_vx.archivejob(path, d, 1)"),
              "exceptions.RuntimeError: job nesting deeper than 256 levels");
}

// Ten thousand failing or refused calls leave reference counts, tracked objects and the
// heap as they were.
TEST_F(PyJobMethodsTest, RepeatedCallsLeakNothing) {
    // A port that refuses: a peer that was started and stopped again.
    int closed = 0;
    {
        TestPeer gone;
        closed = gone.port();
    }
    configure(closed);
    StreamCapture quiet;  // each failed call prints a line
    // leakcheck.py stands beside this file.
    std::string folder(__FILE__);
    folder.erase(folder.rfind('/'));
    PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "support",
                         VxPyRef(PyString_FromString(folder.c_str())).get());
    EXPECT_EQ(
        runPython(
            "import sys, unittest\n"
            "sys.path.insert(0, support)\n"
            "import leakcheck\n"
            "class Case(unittest.TestCase):\n"
            "    def runTest(self):\n"
            "        pass\n"
            "case = Case()\n"
            "big = dict(('key%d' % i, ['v%d' % i, i, None]) for i in range(200))\n"
            "leakcheck.flat(case, _vx.jobinfo, (['id', 'name'], big))\n"
            "leakcheck.flat(case, _vx.hostinfo, ({'filters': [{'name': 'n'}]},))\n"
            "job = {'name': 'n', 'agenda': [{'name': 'a'}], 'env': {'A': 'b'}, 'package': [1, {'x': 2}]}\n"
            "leakcheck.flat(case, _vx.archivejob, ('/nonexistent/f', job, 3))\n"
            "leakcheck.flat(case, _vx.archivejob, ('/nonexistent/f', [job], 1))\n"
            "leakcheck.flat(case, _vx.submit, ([job, job, job], False))\n"
            "leakcheck.flat(case, _vx.submit, ([job, 3, {'children': 3}], 7))\n"),
        "");
}

}  // namespace
