"""The job and work commands' refusals as scripts meet them: nothing is sent, and
refused calls, however large their arguments, leak nothing."""

import os
import re
import shutil
import tempfile
import unittest

import _vx
import leakcheck
import peak
import testpeer

# The most ids one call's texts may name, job ids and work ids together.
ID_BOUND = 1800000
REFUSAL = "id texts name more than %d ids in one call" % ID_BOUND

# The most records (ids, groups, filters, fields, names) one call builds from its dicts
# and lists, ids included.
RECORD_BOUND = ID_BOUND
RECORD_REFUSAL = "arguments build more than %d records (ids, filters, fields, groups and names) in one call" % RECORD_BOUND

# The most bytes of text one call builds from its arguments.
TEXT_BOUND = 256 << 20
TEXT_REFUSAL = "arguments carry more than %d bytes of texts in one call" % TEXT_BOUND

# A filter dict of many keys, each with a list of values.
BIG_FILTER = dict(("key%d" % i, ["v%d" % j for j in range(10)]) for i in range(50))


class RefusalsLeakNothingTest(unittest.TestCase):
    def test_position_errors(self):
        leakcheck.flat(self, _vx.kill, (BIG_FILTER, 12, 1.5))
        leakcheck.flat(self, _vx.killwork, ("12:a", u"13:b"))

    def test_emptiness_errors(self):
        for method, args, error in [
                (_vx.kill, (BIG_FILTER,), "workids() and jobids() are both empty"),
                (_vx.killwork, (BIG_FILTER, "12.3"), "workids() empty for work-mode command"),
                (_vx.hist, (), "workids() and jobids() are both empty"),
                (_vx.stats, ({"jobids": [], "workids": [], "action": 207},), "workids() and jobids() are both empty")]:
            with self.assertRaises(RuntimeError) as caught:
                method(*args)
            self.assertEqual(str(caught.exception), error, method.__name__)
            leakcheck.flat(self, method, args)

    def test_modify_invalid_references(self):
        for args in [({"priority": 10, "notes": "n" * 1000}, 12, 1.5),
                     ({"priority": 10}, 2 ** 40), ({"priority": 10}, [12])]:
            self.assertEqual(_vx.modify(*args), "invalid reference")
            leakcheck.flat(self, _vx.modify, args)

    def test_log_requests_of_the_wrong_form(self):
        for args in [("12", 1000, 2000), ([12], 1000, 2000), (["12", None], 1000, 2000)]:
            self.assertRaises(TypeError, _vx.stdout, *args)
            leakcheck.flat(self, _vx.stdout, args)


class FarmAnswersTest(unittest.TestCase):
    """The stand-in farm answers every command, history, statistics and log request; ids of
    jobs it does not hold touch nothing."""

    def test_requests_for_jobs_the_farm_does_not_hold(self):
        with testpeer.Peer(farm=True) as peer:
            _vx.setsupervisor("127.0.0.1")
            _vx.setlogpath("USE_SUPERVISOR")
            calls = [(_vx.kill, (12,)), (_vx.remove, ("12",)), (_vx.top, (12,)), (_vx.killwork, ("12:a",)),
                     (_vx.hist, (12,)), (_vx.stats, (12,)),
                     # A work id text without a number names job 0: no emptiness error.
                     (_vx.stats, ({"jobids": ["x:y"], "action": 207},)), (_vx.stdout, (["12"], 0, 5)),
                     (_vx.stderr, (["12.1"], 0, 5)), (_vx.modify, ({"priority": 3}, 12))]
            for method, args in calls:
                self.assertEqual(method(*args), [], method.__name__)
            self.assertEqual(_vx.command({"jobids": ["12"], "action": 210}), {})
            tags = [r["tag"] for r in peer.requests(len(calls) + 1)]
            self.assertEqual(tags, [207, 201, 223, 605, 103, 110, 110, 104, 105, 211, 210])

    def test_commands_act_on_the_stored_jobs(self):
        with testpeer.Peer(farm=True):
            _vx.setsupervisor("127.0.0.1")
            _vx.setlogpath("USE_SUPERVISOR")
            a, b, c = [j["id"] for j in _vx.submit([{"name": n} for n in "abc"], False)]
            # Each method names the jobs or work items it touched, in its mode.
            for method, args, touched in [
                    (_vx.kill, (a, 99), [str(a)]),
                    (_vx.block, (str(b),), [str(b)]),
                    (_vx.remove, ({"jobids": [str(c)]},), [str(c)]),
                    (_vx.remove, (c,), []),
                    (_vx.killwork, ("%d:f1" % a, "99:f2"), ["%d:f1" % a]),
                    (_vx.modify, ({"priority": 77}, b), [str(b)]),
                    (_vx.top, (b,), [str(b)])]:
                self.assertEqual(method(*args), touched, (method.__name__, args))
            jobs = _vx.jobinfo()
            self.assertEqual([(j["id"], j["status"], j["priority"]) for j in jobs][0][:2], (b, "blocked"))
            self.assertEqual(dict((j["id"], j["status"]) for j in jobs), {a: "killed", b: "blocked"})
            self.assertEqual([j["priority"] for j in jobs if j["id"] == b], [77])
            self.assertEqual([h["jobid"] for h in _vx.hist(a, b)], [a, b])
            self.assertEqual([l["data"] for l in _vx.stats(a)], ["cpu=1.0"])
            logs = _vx.stdout(["%d" % a, "%d.2" % b], 4, 6)
            self.assertEqual([(l["jobid"], l["subid"], l["data"]) for l in logs],
                             [(a, 0, "ut of "), (b, 2, "ut of ")])
            self.assertEqual([l["data"] for l in _vx.stderr([str(a)], 0, 100)], ["stderr of %d.0\n" % a * 4])


class LocalLogsTest(unittest.TestCase):
    """Logs read straight from the log tree, which anyone may write to: a log replaced by a
    link to a file only the caller may read shows nothing of it."""

    def setUp(self):
        self.root = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.root, "job", "0", "1"))
        self.secret = os.path.join(self.root, "secret")
        with open(self.secret, "w") as f:
            f.write("the caller's own text")
        os.chmod(self.secret, 0o600)

    def tearDown(self):
        _vx.setlogpath("")
        shutil.rmtree(self.root)

    def test_a_link_in_place_of_a_log_reads_as_no_log(self):
        job = os.path.join(self.root, "job", "0", "1")
        os.symlink(self.secret, os.path.join(job, "1_0.out"))
        with open(os.path.join(job, "1_1.out"), "w") as f:
            f.write("real output")
        _vx.setlogpath(self.root)
        logs = _vx.stdout(["1", "1.1"], 0, 100)
        self.assertEqual([(l["subid"], l["data"]) for l in logs], [(0, ""), (1, "real output")])


def assert_refused_sending_nothing(test, cases, most_kib, refusal, setup=""):
    """Each (name, statements) raises refusal with a peak growth below most_kib, and the
    peer receives nothing. What a refusal would have built is counted by its peak; its
    processor time is only a backstop against a call that runs away."""
    with testpeer.Peer(farm=True) as peer:
        for name, statements in cases:
            outcome, kib, seconds = peak.run(statements, setup)
            test.assertEqual(outcome, refusal, name)
            test.assertLess(kib, most_kib, name)
            test.assertLess(seconds, peak.MOST_SECONDS, name)
        test.assertEqual(peer.requests(1, wait=0.5), [])


class IdBoundTest(unittest.TestCase):
    """One call's id texts name at most ID_BOUND ids, its job ids and work ids counted
    together (a text without a separator names one of each): past that the call raises,
    naming the bound, before it builds what the texts name, and sends nothing."""

    def assert_refused_sending_nothing(self, cases, most_kib):
        assert_refused_sending_nothing(self, cases, most_kib, REFUSAL)

    def test_texts_past_the_bound_are_refused_whole(self):
        half = "0-%d" % (ID_BOUND // 2 - 1)  # half the bound as job ids, half as work ids
        cases = [
            ("one text past the bound", "_vx.kill('0-%d')" % (ID_BOUND // 2)),
            ("a text of ten million ids", "_vx.kill('0-9999999')"),
            ("subjobs multiplying past it", "_vx.kill('1-2000.0-999')"),
            ("texts passing it only together", "_vx.kill(%r, %r, 7)" % (half, half)),
            ("many texts passing it together", "_vx.killwork(*['0-99999'] * 10)"),
            ("a filter dict before them", "_vx.remove({'user': 'x'}, '0-999999', '0-999999')"),
            ("the history", "_vx.hist('0-9999999')"),
            # A part the range reader stops at its own bound is refused whole, never cut
            # to the elements before the one it refused.
            ("a later element past the frame bound", "_vx.kill('1-5,6-12000000')"),
            ("subjobs past it after a small first part", "_vx.kill('7.0-2,3-12000000')"),
            ("the same in the second of two texts", "_vx.kill(7, '1-5,6-12000000')"),
            ("a work id text cut the same way", "_vx.killwork('1-5,6-12000000:a')"),
            ("a first element past the frame bound", "_vx.kill('0-10000000')"),
        ]
        # What the texts name would take hundreds of megabytes.
        self.assert_refused_sending_nothing(cases, 32 * 1024)

    def test_ids_of_command_dicts_share_the_bound(self):
        # A sequence that claims far more items than it will be asked for.
        endless = "class Endless(object):\n    def __len__(self): return 10 ** 12\n    def __getitem__(self, i): return '1'\n"
        cases = [
            ("job ids past it as items", "_vx.kill({'jobids': ['1'] * %d})" % (ID_BOUND + 1)),
            ("job and work ids past it only together",
             "_vx.kill({'jobids': ('1',) * %d, 'workids': ['1:a'] * %d})" % (ID_BOUND // 2 + 1, ID_BOUND // 2)),
            ("a work id text among items past it", "_vx.command({'workids': ['1:a'] * %d, 'jobids': '1', 'action': 207})" % ID_BOUND),
            ("the history", "_vx.hist({'workids': ['1:a'] * %d})" % (ID_BOUND + 1)),
            ("modify's dict with its job arguments", "_vx.modify({'jobids': ['1'] * %d, 'priority': 1}, 7)" % ID_BOUND),
            ("modify's job arguments alone", "_vx.modify({'priority': 1}, *[7] * %d)" % (ID_BOUND + 1)),
        ]
        # The statements' own lists take 8 bytes an item (some 28 MB for modify's arguments,
        # list and tuple); the ids they name would take about 140 each.
        self.assert_refused_sending_nothing(cases, 40 * 1024)
        with testpeer.Peer(farm=True) as peer:
            # A sequence that tells its length only by running its code is stopped at the
            # bound as its ids are made, never walked to the length it claims.
            outcome, kib, _ = peak.run("_vx.kill({'workids': Endless()})", setup=endless)
            self.assertEqual(outcome, REFUSAL)
            self.assertLess(kib, 512 * 1024)
            self.assertEqual(peer.requests(1, wait=0.5), [])
        # At the bound the call is made (here to no supervisor: nothing listens). A text
        # is one id, however long, never one per character.
        for statements in ["print(_vx.kill({'jobids': ['1'] * %d, 'workids': ('1:a',) * %d}))" % (ID_BOUND // 2, ID_BOUND // 2),
                           "print(_vx.kill({'jobids': '1' * %d}))" % (ID_BOUND + 1)]:
            self.assertEqual(peak.run(statements)[0], "returned", statements)

    def test_calls_within_the_bound_are_unchanged(self):
        with testpeer.Peer(farm=True) as peer:
            _vx.setsupervisor("127.0.0.1")
            self.assertEqual(_vx.kill("0-999"), [])
            # The peer logs so large a request slowly under the sanitizers on a busy machine.
            request, = peer.requests(1, wait=60)
        self.assertEqual(request["tag"], 207)
        for kind in ("job_id", "work_id"):
            ids = re.findall(r"<object type = '%s'>\s*<id>(\d+)</id>" % kind, request["content"])
            self.assertEqual(ids, [str(i) for i in range(1000)], kind)
        # At the bound itself the call is made (here to no supervisor: nothing listens).
        half = "0-%d" % (ID_BOUND // 2 - 1)
        self.assertEqual(peak.run("print(_vx.kill(%r))" % half)[0], "returned")
        self.assertEqual(peak.run("_vx.killwork(%r, '0:a')" % half)[0], REFUSAL)



class CallRecordBoundTest(unittest.TestCase):
    """Every record a call builds from the lists of its dicts counts against one bound,
    shared with its ids: a list that many filters share counts once for each. Past the
    bound the call raises naming it, having built little and sent nothing."""

    # Plain lists, tuples and dicts tell their size without running code: a call past the
    # bound is refused before anything is built, so the peak is the statements' own list
    # (8 bytes an item: 32 MB for four million).
    PLAIN_KIB = 48 * 1024

    def test_small_objects_that_name_millions_of_records_are_refused(self):
        shared = "[{'name': 'status', 'value': 'pending', 'fields': [{'value': 'x'}] * %d}] * %d"
        cases = [
            ("four million groups", "_vx.kill({'jobids': ['1'], 'groups': ['g'] * 4000000})"),
            ("four million filters", "_vx.kill({'jobids': ['1'], 'filters': [{'name': 'user', 'value': 'x'}] * 4000000})"),
            ("2,000 filters sharing 2,000 fields", "_vx.jobinfo({'filters': %s})" % (shared % (2000, 2000))),
            ("4,000 filters sharing 4,000 fields", "_vx.jobinfo({'filters': %s})" % (shared % (4000, 4000))),
        ]
        assert_refused_sending_nothing(self, cases, self.PLAIN_KIB, RECORD_REFUSAL)

    def test_every_list_of_every_family_counts(self):
        past = RECORD_BOUND + 1
        shared_fields = "[{'name': 'user', 'fields': [{'value': 'x'}] * 1000}] * 2000"
        # One section of 2,000 options under 1,000 names.
        config = "c = dict(('o%d' % j, 'v') for j in range(2000))\n_vx.admincommand({'config': dict(('s%d' % i, c) for i in range(1000))})"
        cases = [
            ("command dict: filters sharing fields", "_vx.kill({'jobids': ['1'], 'filters': %s})" % shared_fields),
            ("command dict: ids and groups only together",
             "_vx.kill({'jobids': ['1'] * %d, 'groups': ('g',) * %d})" % (RECORD_BOUND // 2, RECORD_BOUND // 2 + 1)),
            ("generic command: filters", "_vx.command({'jobids': ['1'], 'action': 207, 'filters': %s})" % shared_fields),
            ("modify dict: fields", "_vx.modify({'fields': [{'value': 'x'}] * %d}, 7)" % past),
            ("command filter dict", "_vx.kill({'user': ['x'] * %d}, 7)" % RECORD_BOUND),
            ("history filter dict", "_vx.hist({'user': ('x',) * %d}, 7)" % RECORD_BOUND),
            ("query field list", "_vx.jobinfo(['name'] * %d)" % past),
            ("query filter dict", "_vx.hostinfo({'name': ['x'] * %d})" % RECORD_BOUND),
            ("query dict: fields", "_vx.jobinfo({'fields': [{'value': 'x'}] * %d})" % past),
            ("query dict: filters sharing fields", "_vx.hostinfo({'filters': %s})" % shared_fields),
            ("log request: an id and two filters each", "_vx.stdout(['1'] * %d, 0, 5)" % (RECORD_BOUND // 3 + 1)),
            ("admin order: filters sharing fields", "_vx.admincommand({'filters': %s})" % shared_fields),
            ("admin order: users", "_vx.admincommand({'userlist': ['u'] * %d})" % past),
            ("admin order: workers", "_vx.admincommand({'workers': ('w',) * %d})" % past),
            ("admin order: sections sharing options", config),
            ("worker list edit", "_vx.deleteworkerresources('h', ['r'] * %d)" % past),
        ]
        assert_refused_sending_nothing(self, cases, self.PLAIN_KIB, RECORD_REFUSAL)

    def test_lists_that_run_code_are_stopped_at_the_bound(self):
        # A list subclass tells its size only through its own code: its items are counted
        # as they are built, so the call stops at the bound, never at the 16 million
        # fields the filters name together.
        setup = "class L(list): pass\nf = {'name': 'user', 'fields': L([{'value': 'x'}] * 4000)}\n"
        with testpeer.Peer(farm=True) as peer:
            for statements in ["_vx.jobinfo({'filters': L([f] * 4000)})",
                               "_vx.kill({'jobids': ['1'], 'filters': L([f] * 4000)})"]:
                outcome, kib, _ = peak.run(statements, setup)
                self.assertEqual(outcome, RECORD_REFUSAL, statements)
                self.assertLess(kib, 1024 * 1024, statements)
            self.assertEqual(peer.requests(1, wait=0.5), [])

    def test_a_call_at_the_bound_goes_out_whole(self):
        kill = "_vx.kill({'jobids': ['1'], 'groups': ['g'] * %d})"
        query = "_vx.jobinfo({'fields': [{}] * %d, 'filters': [{'name': 'user', 'fields': [{'value': 'x'}] * 1799}] * 1000})"
        # At the bound (one id and the rest groups; 1,000 filters sharing 1,799 fields) each
        # call is made, here to no supervisor: nothing listens, and the test peer would not
        # take in frames that large within its receive time-out on a busy machine.
        self.assertEqual(peak.run(kill % (RECORD_BOUND - 1))[0], "returned")
        self.assertEqual(peak.run(query % 0)[0], "unable to connect to host")
        # One past it, each is refused.
        for statements in [kill % RECORD_BOUND, query % 1]:
            self.assertEqual(peak.run(statements)[0], RECORD_REFUSAL, statements)
        # What is counted is what goes out: every group, filter and shared field.
        with testpeer.Peer(farm=True) as peer:
            _vx.setsupervisor("127.0.0.1")
            filters = [{"name": "user", "fields": [{"value": "x"}] * 100}] * 200
            self.assertEqual(_vx.kill({"jobids": ["1"], "groups": ["g"] * 2000, "filters": filters}), [])
            # The peer logs so large a request slowly under the sanitizers on a busy machine.
            request, = peer.requests(1, wait=60)
        self.assertEqual(request["tag"], 207)
        content = request["content"]
        self.assertEqual([content.count(s) for s in ("<item>g</item>", "<name>user</name>", "<name>x</name>")],
                         [2000, 200, 200 * 100])



class CallTextBoundTest(unittest.TestCase):
    """Every byte of text a call builds from its arguments counts against one bound before
    it is copied: each positional text, and the copy of its text's name each work id gets.
    A call made from the caller's code inside another one on the same thread draws on what
    that call has left. Past the bound the call raises naming it, having built little and
    sent nothing."""

    # A 1 MB text; and level(inner), a kill whose groups are a thousand references to a
    # 100 KB text (100 MB of groups, each copied) and then one whose reading calls inner:
    # a call made while another call's arguments are read.
    SETUP = """
MB = 'm' * (1 << 20)
CHUNK = 'g' * (100 << 10)
class Groups(list):
    def __init__(self, inner):
        list.__init__(self, range(1001))
        self.inner = inner
    def __getitem__(self, i):
        if i < 1000:
            return CHUNK
        if self.inner is not None:
            self.inner()
        return 'g'
def level(inner=None):
    return lambda: _vx.kill({'jobids': ['1'], 'groups': Groups(inner)})
"""

    def test_texts_past_the_bound_are_refused_whole(self):
        # 1.8 million ids, each with a copy of a 1,000-byte name: 1.8 GB from a 1 KB text.
        named = "'0-%d:' + 'x' * 1000" % (ID_BOUND - 1)
        cases = [("%s: a name copied for each of 1.8 million ids" % m, "_vx.%s(%s)" % (m, named))
                 for m in ("killwork", "kill", "hist", "stats")]
        cases += [
            ("kill: 1,000 references to one 1 MB text", "_vx.kill(*[MB] * 1000)"),
            ("rangesplit: the same", "_vx.rangesplit(*[MB] * 1000)"),
            # Three calls, each within the bound alone, inside one another: 100 MB of
            # groups at each of the two outer ones, and 100 MB more at the innermost.
            ("three nested calls of groups", "level(level(level()))()"),
            ("positional texts of a call nested in two", "level(level(lambda: _vx.kill(*[MB] * 100)))()"),
            ("range texts of a call nested in two", "level(level(lambda: _vx.rangesplit(*[MB] * 100)))()"),
            ("a work id name copied 100,000 times in a call nested in two",
             "level(level(lambda: _vx.killwork('0-99999:' + 'x' * 1000)))()"),
        ]
        # Refused before their texts are copied; the nested ones having built the outer
        # calls' groups, up to the bound.
        assert_refused_sending_nothing(self, cases, 2 * TEXT_BOUND // 1024, TEXT_REFUSAL, self.SETUP)

    def test_calls_at_the_bound_are_made(self):
        # A work id text and its one id's name: 2 + 2 * n bytes. At the bound the call is
        # made (here to no supervisor: nothing listens); one byte of name more is refused.
        at = (TEXT_BOUND - 2) // 2
        for n, outcome in [(at, "returned"), (at + 1, TEXT_REFUSAL)]:
            self.assertEqual(peak.run("_vx.killwork('0:' + 'y' * %d)" % n)[0], outcome, n)
        # Nested calls that fit together are made; an inner call's texts count for the
        # outer one only while it runs, so calls made one after another each fit.
        for statements in ["level(level())()",
                           "level(lambda: (level()(), level()(), _vx.killwork('0-99999:' + 'x' * 1000)))()"]:
            self.assertEqual(peak.run(statements, self.SETUP)[0], "returned", statements)
        # What is counted is what goes out: the name once for each id.
        with testpeer.Peer(farm=True) as peer:
            _vx.setsupervisor("127.0.0.1")
            self.assertEqual(_vx.killwork("0-2:abc", "7:" + "n" * 100), [])
            request, = peer.requests(1)
        self.assertEqual(request["tag"], 605)
        self.assertEqual(re.findall(r"<name>(\w*)</name>", request["content"]),
                         ["abc"] * 3 + ["n" * 100])


if __name__ == "__main__":
    unittest.main()
