// The job and work commands as scripts give them: the command and modify dicts, the
// argument grammar, the result, log and history dicts, and the methods against a
// loopback peer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "api/VxApi.h"
#include "core/VxOldError.h"
#include "farm/VxBumpCommand.h"
#include "farm/VxModifyCommand.h"
#include "job/VxJobId.h"
#include "python/VxPyCommandArgs.h"
#include "python/VxPyCommandDicts.h"
#include "python/VxPyResultDicts.h"
#include "tests/python/EmbeddedPython.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/StreamCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Copies length() bytes instead of stopping at the first NUL, so a comparison also sees what
// follows one.
std::string str(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

// Serves the job id and work id lists, whose items give their text through value(). Names in a
// VxStringList are texts themselves, hence the separate function below.
template <class List>
std::string textsOf(const List& list) {
    std::string out;
    for (int i = 0; i < list.length(); ++i)
        out += (i ? " " : "") + str(list.get(i)->value());
    return out;
}
std::string groupsOf(const VxStringList& list) {
    std::string out;
    for (int i = 0; i < list.length(); ++i)
        out += (i ? " " : "") + str(*list.get(i));
    return out;
}
// A sign of 0 means that the field has none, and is left out so that no NUL byte enters the text.
// The sign '>' with the value 2 shows as ">2".
std::string fieldsOf(const VxFieldList& fields) {
    std::string out;
    for (int i = 0; i < fields.length(); ++i) {
        const VxField* f = fields.get(i);
        out += (i ? "," : "") + (f->sign() ? std::string(1, f->sign()) : std::string()) + str(f->value());
    }
    return out;
}
// "name[fields]" per filter, sorted by nothing: filter dicts of one key, or keys whose
// order the test does not depend on.
std::string filtersOf(const VxFilterList& filters) {
    std::string out;
    for (int i = 0; i < filters.length(); ++i)
        out += (i ? " " : "") + str(filters.get(i)->name()) + "[" + fieldsOf(filters.get(i)->fields()) + "]";
    return out;
}

// The pending exception as "Class: message", cleared.
std::string raised() {
    std::string text = takeException();
    // Python 2 keeps its built-in exceptions in the module "exceptions". The prefix is 11
    // characters long, and an exception of another module keeps its module name.
    return text.rfind("exceptions.", 0) == 0 ? text.substr(11) : text;
}

// Joins the embedded interpreter with the loopback peer of ApiFixture. A test scripts the peer's
// replies with serve(), calls the module from Python, and then reads through sent() what arrived
// at the peer. The converters are also called directly, without a peer.
class PyCommandsTest : public ApiFixture {
public:
    // Runs once for the suite. The modules imported here stay in __main__, so names bound by one
    // test are still there in the next.
    static void SetUpTestSuite() {
        startPython();
        ASSERT_EQ(runPython("import _vx, threading, time"), "");
    }
    void TearDown() override {
        // An exception that a failed test left pending would otherwise surface in the next Python
        // call. The base class still has to do its own clean-up afterwards.
        PyErr_Clear();
        ApiFixture::TearDown();
    }

    // The value of a Python expression (new reference).
    static VxPyRef eval(const std::string& expr) {
        PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
        VxPyRef value(PyRun_String(expr.c_str(), Py_eval_input, globals, globals));
        EXPECT_TRUE(value) << expr << ": " << takeException();
        return value;
    }
    static std::string repr(PyObject* value) {
        VxPyRef text(PyObject_Repr(value));
        return text ? PyString_AS_STRING(text.get()) : raised();
    }
    // The repr of a statement's value, or the exception it raised.
    static std::string result(const std::string& expr) {
        // A value and an exception both become text, so one table column can expect either. The
        // repr keeps them apart: a returned str has quotes around it, an exception starts with its
        // class name.
        PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
        VxPyRef value(PyRun_String(expr.c_str(), Py_eval_input, globals, globals));
        return value ? repr(value.get()) : raised();
    }
    // Whether value equals the value of a Python expression (dicts keep no order).
    static bool same(PyObject* value, const char* expected) {
        VxPyRef want = eval(expected);
        // PyObject_RichCompareBool gives -1 when the comparison itself raises, so the result is
        // compared with 1 and not taken as a truth value.
        const bool equal =
            value != nullptr && want && PyObject_RichCompareBool(value, want.get(), Py_EQ) == 1;
        if (!equal) ADD_FAILURE() << (value ? repr(value) : raised()) << " is not " << expected;
        return equal;
    }
    // The decoded requests the peer saw (at least n).
    std::vector<std::unique_ptr<VxMessage>> sent(size_t n) {
        // A request that does not decode fails the test but still takes its place in the list, so
        // index i stays the i-th request.
        std::vector<std::unique_ptr<VxMessage>> out;
        for (const auto& r : peer().requests(n)) {
            std::unique_ptr<VxMessage> m(new VxMessage());
            EXPECT_TRUE(TestPeer::decode(r.payload, *m));
            out.push_back(std::move(m));
        }
        return out;
    }
};

// A result naming job 5 and work 5:w.
VxResult* resultOf5() {
    // The job and the work have different texts, "5" and "5:w", so a test can tell which of the
    // two lists a method returned.
    VxResult* r = new VxResult();
    r->jobids().pushOwned(new VxJobId(5));
    r->workids().pushOwned(new VxWorkId(5, VxString("w")));
    return r;
}

// ---- the command and modify dicts ----

TEST_F(PyCommandsTest, CommandDictsNameWhatTheirKeysSay) {
    // The detector and the converter differ. _vx_py_parse_command takes only dicts that look like
    // a command: {'limit': None} does, {'jobids': 5} does not, as an int is no list of ids.
    // _vx_py_dict_command converts both. The restrictions flag is 1 when the key is absent, and
    // 256 + 7 comes out as 7, so only the low byte is kept.
    const struct {
        const char* dict;
        bool command;  // the detector takes it
        const char* jobs;
        const char* works;
        const char* groups;
        int restrictions;
    } rows[] = {
        {"{'limit': None}", true, "", "", "", 1},
        {"{'restrictions': 256 + 7, 'action': '207'}", true, "", "", "", 7},
        {"{'jobids': 5}", false, "", "", "", 1},
        {"{'user': 'x'}", false, "", "", "", 1},
        {"{'jobids': [12, '13.2', '14.*']}", true, "12 13.2 14.*", "", "", 1},
        // A str or unicode is one id, never one per character.
        {"{'jobids': '12'}", true, "12", "", "", 1},
        {"{'jobids': u'12'}", true, "12", "", "", 1},
        {"{'workids': '12:frame1', 'groups': 'render'}", true, "", "12:frame1", "render", 1},
        {"{'workids': ('1:a', 2), 'groups': ['a', 'b']}", true, "", "1:a 2", "a b", 1},
        // Items of other kinds give one entry each, their loose text (empty).
        {"{'jobids': [None, 1.5]}", true, "0 0", "", "", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dict);
        VxPyRef dict = eval(row.dict);
        // The converters borrow the dict. An equal count after both calls shows that neither kept
        // nor dropped a reference to it.
        const Py_ssize_t references = Py_REFCNT(dict.get());
        std::unique_ptr<VxCommand> parsed(_vx_py_parse_command(dict.get()));
        EXPECT_EQ(parsed != nullptr, row.command);
        std::unique_ptr<VxCommand> command(_vx_py_dict_command(dict.get()));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(textsOf(command->jobids()), row.jobs);
        EXPECT_EQ(textsOf(command->workids()), row.works);
        EXPECT_EQ(groupsOf(command->groups()), row.groups);
        EXPECT_EQ(command->restrictions(), row.restrictions);
        EXPECT_EQ(Py_REFCNT(dict.get()), references);
        EXPECT_FALSE(PyErr_Occurred());
    }
    // Filters are filter dicts; other items are skipped.
    std::unique_ptr<VxCommand> filtered(
        _vx_py_parse_command(eval("{'filters': ({'name': 'user', 'fields': [{'value': '>x'}]}, 3)}").get()));
    ASSERT_NE(filtered, nullptr);
    // The filter's value '>x' arrives with its sign, and the 3 beside the filter dict adds
    // nothing.
    EXPECT_EQ(filtersOf(filtered->filters()), "user[>x]");
    for (const char* other : {"'x'", "None", "[{'limit': 1}]"}) {
        // The reference from eval lives until the end of the whole expression, so the borrowed
        // pointer stays valid during the call. The unique_ptr would free a command made by
        // mistake.
        EXPECT_EQ(std::unique_ptr<VxCommand>(_vx_py_dict_command(eval(other).get())), nullptr) << other;
        EXPECT_EQ(std::unique_ptr<VxCommand>(_vx_py_parse_command(eval(other).get())), nullptr) << other;
    }
    EXPECT_EQ(_vx_py_dict_command(nullptr), nullptr);
}

// A sequence whose items raise when fetched stops the conversion with that exception.
TEST_F(PyCommandsTest, CommandDictItemThatRaisesPropagates) {
    // An object with __len__ and __getitem__ passes the interpreter's sequence check, so the
    // failure comes only when the first item is fetched.
    ASSERT_EQ(runPython("class Bad(object):\n"
                        "    def __len__(self): return 2\n"
                        "    def __getitem__(self, i): raise KeyError('bad item')\n"),
              "");
    // Null is also the answer for a value that is no dict. Here the pending KeyError is what tells
    // the caller that the conversion failed.
    EXPECT_EQ(std::unique_ptr<VxCommand>(_vx_py_dict_command(eval("{'jobids': Bad()}").get())), nullptr);
    EXPECT_EQ(raised(), "KeyError: 'bad item'");
}

TEST_F(PyCommandsTest, ModifyDictsTakeTheCommandPartAndTheAttributes) {
    // The fields column names the attributes to change. 'agendatimeout' is another spelling of
    // 'agenda_timeout' and the two give one field, while 'data' and 'package' each add a "data"
    // field. 'groups' and 'restrictions' count both as attributes and as part of the command; the
    // text 'host1' reads as the flag 0. A dict that names no usable attribute makes no command:
    // 'env': 5 is such a case, and so is 'job' without 'fields'.
    const struct {
        const char* dict;
        bool made;
        const char* fields;
        const char* groups;  // the command part's
        int restrictions;    // the command part's flag
    } rows[] = {
        {"{'jobids': ['12'], 'priority': 5}", true, "priority", "", 1},
        {"{'agenda_timeout': 3, 'agendatimeout': 9}", true, "agenda_timeout", "", 1},
        {"{'agendatimeout': 9}", true, "agenda_timeout", "", 1},
        {"{'data': 'x', 'package': {'a': '1'}}", true, "data,data", "", 1},
        {"{'package': {'a': '1'}, 'limit': 3}", true, "data", "", 1},
        {"{'restrictions': 'host1'}", true, "restrictions", "", 0},
        {"{'groups': 'g1'}", true, "groups", "g1", 1},
        {"{'max_cpus': '*', 'cpus': 0}", true, "cpus,max_cpus", "", 1},
        {"{'env': {'A': 'b'}}", true, "env", "", 1},
        {"{'env': 5}", false, "", "", 1},
        {"{'job': {'name': 'j'}, 'jobids': ['12']}", false, "", "", 1},
        {"{'jobids': ['12']}", false, "", "", 1},
        {"[]", false, "", "", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dict);
        std::unique_ptr<VxModifyCommand> m(_vx_py_dict_modifycommand(eval(row.dict).get()));
        EXPECT_FALSE(PyErr_Occurred());
        // A wrong outcome ends the test here, so that the checks below do not use a null pointer.
        ASSERT_EQ(m != nullptr, row.made);
        if (!m) continue;
        EXPECT_EQ(fieldsOf(m->fields()), row.fields);
        EXPECT_EQ(groupsOf(m->groups()), row.groups);
        EXPECT_EQ(m->restrictions(), row.restrictions);
    }
    // The attribute values land in the command's job.
    std::unique_ptr<VxModifyCommand> m(_vx_py_dict_modifycommand(
        eval("{'priority': 5, 'agenda_timeout': 3, 'agendatimeout': 9, 'max_cpus': '*', 'cpus': 0, "
             "'groups': 'g1', 'env': {'A': 'b'}, 'package': {'a': '1'}}")
            .get()));
    ASSERT_NE(m, nullptr);
    // Where both spellings of the timeout are present, the 3 of 'agenda_timeout' wins over the 9.
    // As in a submitted job, '*' stands for -1 and cpus 0 becomes 1, and the package is stored in
    // its packed text form.
    EXPECT_EQ(m->job().priority(), 5);
    EXPECT_EQ(m->job().agenda_timeout(), 3);
    EXPECT_EQ(m->job().max_cpus(), -1);
    EXPECT_EQ(m->job().cpus(), 1);
    EXPECT_EQ(str(m->job().groups()), "g1");
    EXPECT_EQ(str(m->job().env().value(VxString("A"))), "b");
    EXPECT_EQ(str(m->job().data()), "(=(a=1))");
    // "fields" makes the attribute keys ignored: the job is the one under "job".
    m.reset(
        _vx_py_dict_modifycommand(eval("{'fields': [{}, 3], 'priority': 5, 'job': {'name': 'j'}}").get()));
    ASSERT_NE(m, nullptr);
    // The empty dict still makes a field and the 3 is skipped, which leaves one. The priority of 5
    // is not applied, so the job has the value of a newly made VxJob.
    EXPECT_EQ(m->fields().length(), 1);
    EXPECT_EQ(m->job().priority(), VxJob().priority());
    EXPECT_EQ(str(m->job().name()), "j");
}

// ---- the argument grammar ----

TEST_F(PyCommandsTest, ArgumentsNameTheCommandOrTheError) {
    // A plain id such as '12' goes into both lists, since it can name a job or all its work.
    // '12.3' can only be a job id and '12:frame1' only a work id, and '10-12' is spread out into
    // 10, 11 and 12. Codes from 600 up need work ids, the lower ones job ids, and code 0 is
    // content with either. The restrictions flag is 1 without id arguments and 0 once one is
    // given, even one that names no job, such as 2**40.
    const struct {
        const char* args;
        int code;
        const char* error;  // the RuntimeError, or empty
        const char* jobs;
        const char* works;
        const char* filters;
        int restrictions;
    } rows[] = {
        {"()", 207, "workids() and jobids() are both empty", "", "", "", 1},
        {"('12:frame1',)", 207, "jobids() empty for job-mode command", "", "12:frame1", "", 0},
        {"('12.3',)", 605, "workids() empty for work-mode command", "12.3", "", "", 0},
        {"(12,)", 207, "", "12", "12", "", 0},
        {"('12',)", 207, "", "12", "12", "", 0},
        {"(u'12',)", 207, "", "12", "12", "", 0},
        {"(12L,)", 605, "", "12", "12", "", 0},
        {"('10-12',)", 207, "", "10 11 12", "10 11 12", "", 0},
        {"('12:frame1', '13:frame2')", 605, "", "", "12:frame1 13:frame2", "", 0},
        // A number outside 32 bits names no job (never a wrapped one).
        {"(2**40,)", 207, "workids() and jobids() are both empty", "", "", "", 0},
        {"(2**32 + 12,)", 207, "workids() and jobids() are both empty", "", "", "", 0},
        {"({'user': 'x'},)", 207, "workids() and jobids() are both empty", "", "", "user[x]", 1},
        {"({'user': 'x'}, '3')", 0, "", "3", "3", "user[x]", 0},
        {"({'a': ('1', None, '>2')}, 1)", 207, "", "1", "1", "a[1,>2]", 0},
        {"({'a': None}, 1)", 207, "", "1", "1", "a[]", 0},
        {"({'a': [None]}, 1)", 207, "", "1", "1", "a[]", 0},
        // A command dict: the other arguments are ignored.
        {"({'jobids': ['12']}, 13)", 207, "", "12", "", "", 1},
        {"({'jobids': '12'}, 1.5)", 207, "", "12", "", "", 1},
        // Wrong id types, counted from 0 with the filter dict.
        {"({'user': 'x'}, 12, 1.5)", 207, "incorrect parameter at pos[2]", "", "", "", 1},
        {"('12', None)", 207, "incorrect parameter at pos[1]", "", "", "", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args);
        VxPyRef args = eval(row.args);
        std::unique_ptr<VxCommand> command = vxpy::commandFromArgs(args.get());
        // The check has two steps. commandFromArgs fails on an argument of a wrong type and leaves
        // the exception pending; commandGap looks at the finished command and gives the text of
        // what its code is missing, or null. It raises nothing itself, so the RuntimeError prefix
        // is added here to compare both in one column.
        const char* gap = command ? vxpy::commandGap(*command, row.code) : nullptr;
        const std::string error = !command ? raised() : gap ? std::string("RuntimeError: ") + gap : "";
        EXPECT_EQ(error, *row.error ? std::string("RuntimeError: ") + row.error : std::string());
        if (!command) continue;
        EXPECT_EQ(textsOf(command->jobids()), row.jobs);
        EXPECT_EQ(textsOf(command->workids()), row.works);
        EXPECT_EQ(filtersOf(command->filters()), row.filters);
        EXPECT_EQ(command->restrictions(), row.restrictions);
    }
}

TEST_F(PyCommandsTest, LogRequestsNameEachIdWithItsPositionAndLength) {
    VxCommand command;
    // Each id has its own pos and len filter, in the order of the ids, even though the values are
    // the same: three ids give three pairs. An id without a subjob and one with '*' both ask for
    // subjob 0, so '12' becomes 12.0 and '13.*' becomes 13.0.
    ASSERT_TRUE(vxpy::logRequest("stdout", eval("['12', u'12.3', '13.*']").get(), 0, 100, command));
    EXPECT_EQ(textsOf(command.jobids()), "12.0 12.3 13.0");
    EXPECT_EQ(filtersOf(command.filters()), "pos[0] len[100] pos[0] len[100] pos[0] len[100]");
    struct Refused {
        const char* ids;
        const char* error;
    };
    // Only the start of the message is compared, as its end names the type found. A single str is
    // refused here, while the 'jobids' key of a command dict takes it as one id.
    for (const Refused& row : {Refused{"'12'", "TypeError: stdout() argument 1"},
                               Refused{"[12]", "TypeError: stdout() argument 1"},
                               Refused{"['12', None]", "TypeError: stdout() argument 1"},
                               Refused{"None", "TypeError: stdout() argument 1"},
                               // The interpreter's own error, as str() of the id raises.
                               Refused{"['12', u'1\\xe9']", "UnicodeEncodeError: 'ascii' codec"}}) {
        VxCommand untouched;
        EXPECT_FALSE(vxpy::logRequest("stdout", eval(row.ids).get(), 0, 1, untouched)) << row.ids;
        EXPECT_EQ(raised().rfind(row.error, 0), 0u) << row.ids;
        // In two of the rows the first id is good and the second is not. The command must stay
        // empty all the same, so the ids have to be checked before the first one is added.
        EXPECT_EQ(untouched.jobids().length(), 0);
    }
}

// ---- the result, log and history dicts ----

TEST_F(PyCommandsTest, ResultDictsHoldTheListsThatAreNotEmpty) {
    VxResult empty;
    EXPECT_EQ(repr(VxPyRef(_vx_py_result_dict(&empty)).get()), "{}");
    // A null result is read like an empty one, and neither leaves a key with an empty list behind.
    EXPECT_EQ(repr(VxPyRef(_vx_py_result_dict(nullptr)).get()), "{}");
    VxResult result;
    result.jobids().pushOwned(new VxJobId(12));
    result.jobids().pushOwned(new VxJobId(13, 2));
    // Port 0 leaves the name bare, any other port here is added after a colon. Subjob 2 of job 13
    // shows as '13.2', and job 12 without a subjob as '12'.
    result.hostnames().pushOwned(new VxHostname(VxString("bare"), 0));
    result.hostnames().pushOwned(new VxHostname(VxString("host"), 50011));
    EXPECT_TRUE(same(VxPyRef(_vx_py_command_result_dict(&result)).get(),
                     "{'hostnames': ['bare', 'host:50011'], 'jobids': ['12', '13.2']}"));
    // The work ids are added only after the first comparison, so the two dicts differ by that one
    // key.
    result.workids().pushOwned(new VxWorkId(12, VxString("f")));
    EXPECT_TRUE(same(VxPyRef(_vx_py_result_dict(&result)).get(),
                     "{'hostnames': ['bare', 'host:50011'], 'workids': ['12:f'], 'jobids': ['12', '13.2']}"));
}

// A log past 4 GiB keeps its whole size, not its low 32 bits.
TEST_F(PyCommandsTest, LogDictsKeepTheWholeSize) {
    TempDir dir;
    const std::string path = dir / "big.log";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Setting the length leaves a hole instead of writing the bytes, so the file costs hardly any
    // disk space where the file system has sparse files. 3 * 2^30 is 3221225472, above the largest
    // signed 32-bit number, 2147483647.
    ASSERT_EQ(::ftruncate(fd, 3LL << 30), 0);
    // Four bytes are written and later loaded, with a NUL as the third. The dict's 'data' ends
    // before it, so 'hi' is expected.
    ASSERT_EQ(::pwrite(fd, "hi\0x", 4, 0), 4);
    ::close(fd);
    VxLog log;
    log.jobid(7);
    log.subid(2);
    log.loaddata(VxString(path.c_str()), 0, 4);
    ASSERT_EQ(log.fullsize(), 3LL << 30);
    EXPECT_TRUE(same(VxPyRef(_vx_py_log_dict(&log)).get(),
                     "{'subid': 2, 'fullsize': 3221225472, 'jobid': 7, 'data': 'hi'}"));
}

TEST_F(PyCommandsTest, HistoryDictsGiveTheStampAsTextAndUnixSeconds) {
    // An entry with no stamp set gives the text 'None' but still a number of seconds, the one of a
    // default VxTime. The subjob is -1 until it is set.
    VxHistory entry;
    entry.jobid(12);
    entry.workid(VxString("f1"));
    entry.comment(VxString("done"));
    EXPECT_TRUE(
        same(VxPyRef(_vx_py_history_dict(&entry)).get(),
             "{'comment': 'done', 'subid': -1, 'workid': 'f1', 'stamp': 'None', 'timestamp': 946702800, "
             "'jobid': 12}"));
    entry.stamp(VxTime(int64_t(2208988800), VxTime_epoch(1)));  // 2040, past 32-bit Unix time
    VxPyRef dict(_vx_py_history_dict(&entry));
    // PyDict_GetItemString gives a borrowed reference, which is why it is not wrapped in a VxPyRef
    // as the new dict is.
    EXPECT_EQ(repr(PyDict_GetItemString(dict.get(), "timestamp")), "2208988800");
    // The expected text comes from the entry itself, so the test does not fix the format of the
    // stamp.
    EXPECT_EQ(repr(PyDict_GetItemString(dict.get(), "stamp")), "'" + str(entry.stamp().ascii()) + "'");
}

// ---- the methods against a peer ----

// The 22 command methods: the tag (or bump) they send and the ids they return.
TEST_F(PyCommandsTest, CommandMethodsSendTheirCodeAndReturnTheirModesIds) {
    // The code is both what the method asks for and what decides its answer: from 600 up the
    // method returns work ids, below that job ids. The scripted reply holds one of each, so a
    // method that returned the wrong list would show it.
    const struct {
        const char* method;
        int code;
    } rows[] = {
        {"remove", 201},      {"kill", 207},       {"interrupt", 208}, {"preempt", 209},
        {"block", 210},       {"unblock", 215},    {"suspend", 216},   {"resume", 217},
        {"requeue", 219},     {"retry", 220},      {"migrate", 224},   {"shove", 225},
        {"retire", 227},      {"reset", 231},      {"top", 290},       {"bottom", 291},
        {"retrywork", 604},   {"killwork", 605},   {"blockwork", 608}, {"unblockwork", 610},
        {"requeuework", 613}, {"retirework", 615},
    };
    std::vector<PeerAction> script;
    // One reply is scripted for each row, each with a result object of its own, so the calls below
    // can run one after another.
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        script.push_back(PeerAction::reply(1, resultOf5()));
    serve(script);
    for (const auto& row : rows)
        EXPECT_EQ(result(std::string("_vx.") + row.method + "('12')"), row.code >= 600 ? "['5:w']" : "['5']")
            << row.method;
    const auto seen = sent(sizeof rows / sizeof rows[0]);
    // The size must match before the loop indexes rows with the position of a request.
    ASSERT_EQ(seen.size(), sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(rows[i].method);
        const int code = rows[i].code;
        // top and bottom have no message tag of their own: both travel under 223, and the action
        // in the content tells them apart.
        EXPECT_EQ(seen[i]->tag(), code >= 290 && code <= 291 ? 223 : code);
        const VxCommand* c = dynamic_cast<const VxCommand*>(seen[i]->content());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->action(), code);
        EXPECT_EQ(textsOf(c->jobids()), "12");
        // The argument '12' names no particular work, so all these commands carry it in both
        // lists, also those in job mode.
        EXPECT_EQ(textsOf(c->workids()), "12");
        EXPECT_EQ(c->restrictions(), 0);
        const VxBumpCommand* bump = dynamic_cast<const VxBumpCommand*>(c);
        EXPECT_EQ(bump != nullptr, code == 290 || code == 291);
        if (bump != nullptr) {
            // Code 290, top, gives direction 1 and code 291, bottom, gives direction 2.
            EXPECT_EQ(bump->direction(), code - 289);
        }
    }
}

// Older supervisors answer with plain id lists; a refusal gives [] and its text in the
// global error.
TEST_F(PyCommandsTest, CommandMethodsReadOldRepliesAndRefusals) {
    VxJobIdList* jobs = new VxJobIdList();
    jobs->pushOwned(new VxJobId(12));
    VxWorkIdList* works = new VxWorkIdList();
    works->pushOwned(new VxWorkId(12, VxString("f")));
    // The replies match the three calls below in order: a job id list for kill, a work id list for
    // killwork, then the refusal for the second kill.
    serve({PeerAction::reply(1, jobs, 350), PeerAction::reply(1, works, 350),
           PeerAction::reply(4, new VxOldError(VxString("boom")))});
    EXPECT_EQ(result("_vx.kill(12)"), "['12']");
    EXPECT_EQ(result("_vx.killwork(12)"), "['12:f']");
    // The refusal raises no exception, so an empty list alone does not say why. The script has to
    // look at the global error for the reason.
    EXPECT_EQ(result("_vx.kill(12)"), "[]");
    EXPECT_EQ(str(vxerror().value()), "boom");
}

// Nothing is sent for arguments that name nothing or hold a wrong id.
TEST_F(PyCommandsTest, RefusedArgumentsSendNothing) {
    // A single reply is scripted, and it is meant for the valid kill at the end. If one of the
    // refused calls sent something, that request would come first and the checks on it would fail.
    serve({PeerAction::reply(1, resultOf5())});
    // An id given as a unicode is read as its str; one that does not encode is refused.
    const char* notAscii =
        "UnicodeEncodeError: 'ascii' codec can't encode character u'\\xe9' in position 2: ordinal not in "
        "range(128)";
    // The methods do not refuse in the same way. Text that starts with a class name is an
    // exception; 'invalid reference', in quotes, is a str that modify returns; and None is what
    // modify and command return when their arguments make no command at all.
    const struct {
        const char* call;
        const char* error;
    } rows[] = {
        {"_vx.kill()", "RuntimeError: workids() and jobids() are both empty"},
        {"_vx.kill(2**40)", "RuntimeError: workids() and jobids() are both empty"},
        {"_vx.kill('12:frame1')", "RuntimeError: jobids() empty for job-mode command"},
        {"_vx.killwork('12.3')", "RuntimeError: workids() empty for work-mode command"},
        {"_vx.kill(u'12\\xe9')", notAscii},
        {"_vx.kill({'user': 'x'}, 12, 1.5)", "RuntimeError: incorrect parameter at pos[2]"},
        {"_vx.hist()", "RuntimeError: workids() and jobids() are both empty"},
        {"_vx.stats({'user': 'y'})", "RuntimeError: workids() and jobids() are both empty"},
        {"_vx.stdout('12', 0, 1)",
         "TypeError: stdout() argument 1 must be a list or tuple of strings, not str"},
        {"_vx.stderr([12], 0, 1)", "TypeError: stderr() argument 1 item 0 must be a string, not int"},
        {"_vx.modify({'priority': 10}, 12, 1.5)", "'invalid reference'"},
        {"_vx.modify({'priority': 10}, 2**40)", "'invalid reference'"},
        {"_vx.modify({'priority': 10}, u'12\\xe9')", notAscii},
        {"_vx.modify()", "None"},
        {"_vx.modify({'jobids': ['12']})", "None"},
        {"_vx.command('x')", "None"},
        {"_vx.command()", "None"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(result(row.call), row.error) << row.call;
    // The one request the peer sees is the kill that follows.
    EXPECT_EQ(result("_vx.kill({'jobids': ['12']}, 13)"), "['5']");
    const auto seen = sent(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->tag(), 207);
    const VxCommand* c = dynamic_cast<const VxCommand*>(seen[0]->content());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(textsOf(c->jobids()), "12");
    // Ids from a command dict go only where their key says. The same '12' given as a plain
    // argument would be in the work list too, and the 13 after the dict is ignored.
    EXPECT_EQ(c->workids().length(), 0);
}

TEST_F(PyCommandsTest, HistoryStatisticsAndLogsAskForTheirIds) {
    VxHistoryList* history = new VxHistoryList();
    history->pushOwned(new VxHistory());
    history->get(0)->jobid(12);
    VxLogList* stats = new VxLogList();
    VxLogList* logs = new VxLogList();
    // Both lists hold the same log, as the test is about what stats and stdout ask for, not about
    // how their answers differ.
    for (VxLogList* list : {stats, logs}) {
        list->pushOwned(new VxLog());
        list->get(0)->jobid(12);
        list->get(0)->data(VxString("text"));
    }
    serve({PeerAction::reply(1, history), PeerAction::reply(1, stats), PeerAction::reply(1, logs)});
    // With this log path stdout asks the peer for the log, as the third request shows.
    vxsetclientlogpath(VxString("USE_SUPERVISOR"));
    EXPECT_EQ(result("[h['jobid'] for h in _vx.hist(12)]"), "[12]");
    EXPECT_EQ(result("[l['data'] for l in _vx.stats({'user': 'y'}, '12:frame1')]"), "['text']");
    EXPECT_EQ(result("[l['data'] for l in _vx.stdout(['12', '12.3'], 0, 100)]"), "['text']");
    const auto seen = sent(3);
    ASSERT_EQ(seen.size(), 3u);
    const VxCommand* hist = dynamic_cast<const VxCommand*>(seen[0]->content());
    const VxCommand* stat = dynamic_cast<const VxCommand*>(seen[1]->content());
    const VxCommand* out = dynamic_cast<const VxCommand*>(seen[2]->content());
    ASSERT_TRUE(hist && stat && out);
    // History has no code of its own in the command: the action stays 0, and the ids are the only
    // thing that selects entries here.
    EXPECT_EQ(hist->action(), 0);
    EXPECT_EQ(textsOf(hist->jobids()), "12");
    EXPECT_EQ(filtersOf(stat->filters()), "user[y]");
    // stats takes a work id alone, which a job-mode command such as kill would refuse. The filter
    // dict before it is sent along and does not replace the id.
    EXPECT_EQ(textsOf(stat->workids()), "12:frame1");
    EXPECT_EQ(stat->jobids().length(), 0);
    // '12' is turned into subjob 0 of its job, while '12.3' keeps its subjob; each has its pos and
    // len pair.
    EXPECT_EQ(textsOf(out->jobids()), "12.0 12.3");
    EXPECT_EQ(filtersOf(out->filters()), "pos[0] len[100] pos[0] len[100]");
}

TEST_F(PyCommandsTest, CommandAndModifySendTheirRecords) {
    VxJobIdList* modified = new VxJobIdList();
    modified->pushOwned(new VxJobId(12));
    modified->pushOwned(new VxJobId(13));
    serve({PeerAction::reply(1, resultOf5()), PeerAction::reply(1, modified, 350)});
    // command gives the whole result as a dict with both lists, where kill with the same code
    // would return the job ids only.
    EXPECT_TRUE(same(eval("_vx.command({'jobids': ['12'], 'action': 207})").get(),
                     "{'workids': ['5:w'], 'jobids': ['5']}"));
    EXPECT_EQ(result("_vx.modify({'priority': 10}, '12', 13)"), "['12', '13']");
    const auto seen = sent(2);
    ASSERT_EQ(seen.size(), 2u);
    // The 'action' of the dict became the tag of the request.
    EXPECT_EQ(seen[0]->tag(), 207);
    EXPECT_EQ(seen[1]->tag(), 211);
    const VxModifyCommand* m = dynamic_cast<const VxModifyCommand*>(seen[1]->content());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(textsOf(m->jobids()), "12 13");
    // Ids given as arguments set the flag to 0, as they do for the other commands. The first dict
    // holds only attributes, so the ids after it are read and not ignored.
    EXPECT_EQ(m->restrictions(), 0);
    EXPECT_EQ(fieldsOf(m->fields()), "priority");
    EXPECT_EQ(m->job().priority(), 10);
}

TEST_F(PyCommandsTest, WorkerAndUserListEdits) {
    serve({PeerAction::reply(1), PeerAction::reply(1), PeerAction::reply(1)});
    {
        // The capture covers just the two refused calls and ends with this block. Those calls
        // report on the error stream and return False instead of raising, and they send nothing:
        // the three scripted replies are all used by the calls that follow.
        StreamCapture err(stderr);
        EXPECT_EQ(result("_vx.deleteworkerresources('host1', 'a')"), "False");
        EXPECT_EQ(result("_vx.deleteworkerproperties('host1', None)"), "False");
        EXPECT_EQ(err.text(),
                  "ERROR: 2nd argument to vx.deleteworkerresources() must be a list\n"
                  "ERROR: 2nd argument to vx.deleteworkerproperties() must be a list\n");
    }
    EXPECT_EQ(result("_vx.deleteworkerresources('127.0.0.1', ['a', 3])"), "True");
    EXPECT_EQ(result("_vx.setusers('m', 'u', '', 5)"), "True");
    EXPECT_EQ(result("_vx.setusers('m', 'u', 'g', 5)"), "True");
    // Leaving out the last argument is an error of the call itself, so this one raises a TypeError
    // and sends nothing.
    EXPECT_EQ(result("_vx.setusers('m', 'u', 'g')").rfind("TypeError", 0), 0u);
    const auto seen = sent(3);
    ASSERT_EQ(seen.size(), 3u);
    const VxStringList* names = dynamic_cast<const VxStringList*>(seen[0]->content());
    ASSERT_NE(names, nullptr);
    // The 3 in the list was dropped without a message, and only the str arrived.
    EXPECT_EQ(groupsOf(*names), "a");
    EXPECT_NE(seen[1]->tag(), 0);
    // An empty group and a named one are sent under the same tag.
    EXPECT_EQ(seen[1]->tag(), seen[2]->tag());
}

// kill lets other threads run while it waits on the network; stdout keeps them out.
TEST_F(PyCommandsTest, WaitsReleaseTheInterpreterOnlyWhereTheRowSays) {
    // The peer stalls on both calls, so each spends its time waiting for an answer that does not
    // come.
    serve({PeerAction::stall(1500), PeerAction::stall(1500)});
    vxsettimeout(600);
    vxsetclientlogpath(VxString("USE_SUPERVISOR"));
    // A second Python thread adds a tick about each millisecond, but it can run only while the
    // interpreter lock is free. The counter is read before kill, between the calls and after
    // stdout, so the differences show which wait let it run. The short sleep gets the thread going
    // before the first reading, and it is stopped and joined before the source ends.
    ASSERT_EQ(runPython("ticks = [0]\n"
                        "stop = [False]\n"
                        "def count():\n"
                        "    while not stop[0]:\n"
                        "        ticks[0] += 1\n"
                        "        time.sleep(0.001)\n"
                        "counter = threading.Thread(target=count)\n"
                        "counter.start()\n"
                        "time.sleep(0.05)\n"
                        "t0 = ticks[0]\n"
                        "_vx.kill(12)\n"
                        "t1 = ticks[0]\n"
                        "_vx.stdout(['12'], 0, 1)\n"
                        "t2 = ticks[0]\n"
                        "stop[0] = True\n"
                        "counter.join()\n"),
              "");
    const long t0 = PyInt_AsLong(pythonGlobal("t0")), t1 = PyInt_AsLong(pythonGlobal("t1")),
               t2 = PyInt_AsLong(pythonGlobal("t2"));
    // More than 20 ticks can only come from the wait itself. For stdout up to 2 are allowed, as
    // the interpreter may switch threads in the moments just before and after the call.
    EXPECT_GT(t1 - t0, 20);
    EXPECT_LE(t2 - t1, 2);
}

}  // namespace
