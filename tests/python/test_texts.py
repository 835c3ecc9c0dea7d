"""Texts given as unicode, as scripts meet them: wherever the module reads a text (dict
values and keys, package keys, lists) a unicode converts by the interpreter's default
encoding, as the str it encodes to would; one that does not encode ends the call with the
interpreter's UnicodeEncodeError, nothing sent or written."""

import os
import re
import shutil
import sys
import tempfile
import time
import unittest

import _vx
from testpeer import Peer, default_encoding

LOOPBACK = "127.0.0.1"

# Not in ASCII, the interpreter's default encoding.
FOREIGN = u"r\xe9nder"

# Job dicts, each with t where a text is read from it; archived, submitted and modified.
JOBS = [
    ("name", lambda t: {"name": t}),
    ("another text key", lambda t: {"name": "n", "prod_shot": t}),
    ("cwd", lambda t: {"cwd": t}),
    ("env value", lambda t: {"env": {"PATH": t}}),
    ("env name", lambda t: {"env": {t: "/bin"}}),
    ("package key", lambda t: {"package": {t: "v"}}),
    ("package key deep inside", lambda t: {"package": ["a", {"b": [{t: 1}]}]}),
    ("a child's name", lambda t: {"name": "top", "children": [{"name": "c"}, {"name": t}]}),
    ("an agenda item's host", lambda t: {"agenda": [{"name": "1", "host": t}]}),
    ("an agenda item's status", lambda t: {"agenda": [{"name": "1", "status": t}]}),
    ("a subjob's data", lambda t: {"subjobs": [{"id": 0, "data": t}]}),
    ("a callback's code", lambda t: {"callbacks": [{"id": 1, "code": t}]}),
]

# Calls that ask the farm, each with t where a text is read from its arguments.
SENT = [("submit: " + label, lambda t, job=job: _vx.submit([{"name": "a"}, job(t)], False))
        for label, job in JOBS] + [
    ("modify: the job under 'job'", lambda t: _vx.modify({"job": {"name": t}, "fields": ["name"]}, 12)),
    ("modify: a text key", lambda t: _vx.modify({"priority": 3, "notes": t}, 12)),
    ("modify: env value", lambda t: _vx.modify({"env": {"PATH": t}}, 12)),
    ("modify: env name", lambda t: _vx.modify({"env": {t: "/bin"}}, 12)),
    ("modify: package key", lambda t: _vx.modify({"package": {t: "v"}}, 12)),
    ("command: job ids as one text", lambda t: _vx.command({"jobids": t, "action": 210})),
    ("command: a filter's name", lambda t: _vx.command({"jobids": ["12"], "action": 210,
                                                        "filters": [{"name": t, "fields": [{"value": "x"}]}]})),
    ("command: a filter's value", lambda t: _vx.kill({"jobids": ["12"],
                                                      "filters": [{"name": "user", "fields": [{"value": t}]}]})),
    ("command: a filter's sign", lambda t: _vx.kill({"jobids": ["12"], "filters": [{"name": "user", "sign": t}]})),
    ("query: a field", lambda t: _vx.jobinfo({"fields": [{"value": "id"}, {"value": t}]})),
    ("query: a filter's name", lambda t: _vx.jobinfo({"filters": [{"name": t, "fields": [{"value": "x"}]}]})),
    ("query: a filter's value", lambda t: _vx.hostinfo({"filters": [{"name": "name", "fields": [{"value": t}]}]})),
    ("admin order: the lock", lambda t: _vx.admincommand({"lock": t, "action": 5})),
    ("admin order: a filter's name", lambda t: _vx.admincommand({"action": 5, "filters": [{"name": t}]})),
    ("log request: a job id of the list", lambda t: _vx.stdout(["12", t], 0, 5)),
]


class TextsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.path.exists("/etc/vx.conf"):
            os.remove("/etc/vx.conf")
        cls.peer = Peer(farm=True, lifetime=600)
        _vx.setsupervisor(LOOPBACK)
        _vx.setlogpath("USE_SUPERVISOR")
        _vx.settimeout(60000)

    @classmethod
    def tearDownClass(cls):
        cls.peer.stop()

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.assertEqual(sys.getdefaultencoding(), "ascii")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def logged(self):
        """The requests the peer logged, once its log stands still. Every request the peer
        answered is logged (Peer.requests); the wait is for one no answer follows."""
        seen = self.peer.requests(wait=0)
        while True:
            time.sleep(0.05)
            now = self.peer.requests(wait=0)
            if len(now) == len(seen):
                return now
            seen = now

    def sent(self, call):
        """The contents of the requests call() sent."""
        before = len(self.logged())
        call()
        return [r["content"] for r in self.logged()[before:]]

    def archived(self, job):
        path = os.path.join(self.folder, "job")
        self.assertEqual(_vx.archivejob(path, job, _vx.VX_API_BINARY), 1)
        return _vx.recoverjob(path)

    def test_a_unicode_that_does_not_encode_ends_the_call_with_nothing_written(self):
        path = os.path.join(self.folder, "job")
        for label, job in JOBS:
            for fmt in (_vx.VX_API_BINARY, _vx.VX_API_XML):
                with self.assertRaises(UnicodeEncodeError, msg=label):
                    _vx.archivejob(path, job(FOREIGN), fmt)
                self.assertFalse(os.path.exists(path), label)

    def test_a_unicode_that_does_not_encode_ends_the_call_with_nothing_sent(self):
        for label, call in SENT:
            before = len(self.logged())
            with self.assertRaises(UnicodeEncodeError, msg=label):
                call(FOREIGN)
            self.assertEqual(len(self.logged()), before, label)
        # The module works on.
        self.assertEqual([j["name"] for j in _vx.submit([{"name": "after"}], False)], ["after"])

    def test_values_of_other_kinds_keep_their_empty_text(self):
        # A text key given another type is the empty text.
        back = self.archived({"name": 2.5, "env": {"PATH": None}})
        self.assertEqual((back["name"], back["env"]), ("", {"PATH": ""}))

    def test_a_unicode_that_encodes_converts_as_its_text(self):
        # Under ASCII and under another default encoding in which the foreign text encodes:
        # the unicode gives what the str of its encoding gives.
        for encoding, text in [("ascii", u"render"), ("utf-8", FOREIGN)]:
            with default_encoding(encoding):
                plain = text.encode(encoding)
                self.assertEqual(self.archived({"name": text})["name"], plain)
                for label, job in JOBS:
                    self.assertEqual(self.archived(job(text)), self.archived(job(plain)), (encoding, label))
                for label, call in SENT:
                    given, expected = self.sent(lambda: call(text)), self.sent(lambda: call(plain))
                    self.assertEqual(len(given), 1, (encoding, label))
                    self.assertEqual(given, expected, (encoding, label))

class Mapping(object):
    """A mapping of the caller's own: packed by its keys()."""

    def __init__(self, items):
        self.items = dict(items)

    def keys(self):
        return list(self.items)

    def __getitem__(self, key):
        return self.items[key]

    def __len__(self):
        return len(self.items)


def job_places(prefix, send):
    """Rows of the texts and numbers a job dict holds, each sent by send(job, folder)."""
    return [(prefix + label, text, lambda t, d, job=job: send(job(t), d)) for label, text, job in [
        ("max_cpus", "*", lambda t: {"name": "a", "max_cpus": t}),
        ("a number of max_cpus", "3", lambda t: {"name": "a", "max_cpus": t}),
        ("a number key", "7", lambda t: {"name": "a", "priority": t}),
        ("a time key", "1700000000", lambda t: {"name": "a", "timesubmit": t}),
        ("the source host", "10.1.2.3", lambda t: {"name": "a", "sourcehost": t}),
        ("an agenda item's name", "f1", lambda t: {"name": "a", "agenda": [{"name": t}, {"name": "f2"}]}),
        ("an agenda item's number", "4", lambda t: {"name": "a", "agenda": [{"name": "f1", "pid": t}]}),
        ("an agenda item's address", "10.0.0.1", lambda t: {"name": "a", "agenda": [{"name": "f1", "address": t}]}),
        ("a package value", "v", lambda t: {"name": "a", "package": {"k": [t, "v"], "n": t}}),
        ("a package of one text", "v", lambda t: {"name": "a", "package": t}),
        ("an agenda item's package value", "v", lambda t: {"name": "a", "agenda": [{"name": "f1", "package": [t]}]}),
        ("a mapping's key", "k", lambda t: {"name": "a", "package": Mapping({t: "v", "w": "x"})}),
    ]]


def archive(job, folder):
    return _vx.archivejob(os.path.join(folder, "job"), job, _vx.VX_API_BINARY)


# Every place a method reads a text or a number of the caller's: (what, the text as str,
# call(t, folder) with t there). At the stand-in farm jobs 1 to 5 are queued and an
# assignment is installed; the folder holds the archived job "saved".
READS = [
    ("kill: a dict's job id list", "5", lambda t, d: _vx.kill({"jobids": [t]})),
    ("kill: a dict's job id text", "5", lambda t, d: _vx.kill({"jobids": t})),
    ("kill: a positional job id", "5", lambda t, d: _vx.kill(t)),
    ("kill: a positional job id after a filter", "5", lambda t, d: _vx.kill({"user": "nobody"}, t)),
    ("modify: a dict's job id list", "5", lambda t, d: _vx.modify({"jobids": [t], "priority": 3})),
    ("modify: a positional job id", "5", lambda t, d: _vx.modify({"priority": 3}, t)),
    ("modify: a number key", "7", lambda t, d: _vx.modify({"priority": t}, "5")),
    ("modify: max_cpus", "*", lambda t, d: _vx.modify({"max_cpus": t}, "5")),
    ("modify: a number of max_cpus", "3", lambda t, d: _vx.modify({"max_cpus": t}, "5")),
    ("command: a job id", "5", lambda t, d: _vx.command({"jobids": [t], "action": 210})),
    ("command: the action", "210", lambda t, d: _vx.command({"jobids": ["5"], "action": t})),
    ("command: a flag and the limit", "3", lambda t, d: _vx.command({"jobids": ["5"], "action": 210,
                                                                    "restrictions": t, "limit": t})),
    ("command: a filter's flag", "1", lambda t, d: _vx.command({"jobids": ["5"], "action": 210,
                                                               "filters": [{"name": "user", "neg": t}]})),
    ("hist: a positional job id", "5", lambda t, d: _vx.hist(t)),
    ("hist: a dict's job id list", "5", lambda t, d: _vx.hist({"jobids": [t]})),
    ("stats: a positional job id", "5", lambda t, d: _vx.stats(t)),
    ("killwork: a dict's work id list", "5:f1", lambda t, d: _vx.killwork({"workids": [t]})),
    ("killwork: a positional work id", "5:f1", lambda t, d: _vx.killwork(t)),
    ("migrate: a group", "fast", lambda t, d: _vx.migrate({"jobids": ["5"], "groups": [t]})),
    ("block: a filter's name", "user", lambda t, d: _vx.block({t: "nobody"}, "5")),
    ("block: a filter's value", "nobody", lambda t, d: _vx.block({"user": t}, "5")),
    ("block: a filter's value list", "nobody", lambda t, d: _vx.block({"user": ["x", t]}, "5")),
    ("jobinfo: a filter's name", "name", lambda t, d: _vx.jobinfo({t: "shot"})),
    ("jobinfo: a field name", "id", lambda t, d: _vx.jobinfo([t, "name"])),
    ("stdout: a job id", "5", lambda t, d: _vx.stdout([t], 0, 5)),
    ("workerlock: the lock text", "1", lambda t, d: _vx.workerlock(t)),
    ("workerlock: a filter's name", "name", lambda t, d: _vx.workerlock({t: "node7"}, "1")),
    ("workerlock: a filter's value", "node7", lambda t, d: _vx.workerlock({"name": t}, "1")),
    ("admincommand: user and password", "bob", lambda t, d: _vx.admincommand({"action": 5, "username": t,
                                                                             "password": t})),
    ("admincommand: the action", "5", lambda t, d: _vx.admincommand({"action": t, "workers": ["w1"]})),
    ("admincommand: a user", "bob", lambda t, d: _vx.admincommand({"action": 5, "userlist": [t]})),
    ("admincommand: a worker", "w1", lambda t, d: _vx.admincommand({"action": 5, "workers": [t]})),
    ("admincommand: a section name", "s", lambda t, d: _vx.admincommand({"action": 5, "config": {t: {"o": "v"}}})),
    ("admincommand: the lock", "7", lambda t, d: _vx.admincommand({"action": 5, "lock": t})),
] + job_places("submit: ", lambda job, d: _vx.submit([job], False)) + \
    job_places("archivejob: ", archive) + [
    ("archivejob: the path", "job", lambda t, d: _vx.archivejob(os.path.join(d, t), {"name": "a"}, 1)),
    ("archivejob: the format", "2", lambda t, d: _vx.archivejob(os.path.join(d, "job"), {"name": "a"}, t)),
    ("recoverjob: the path", "saved", lambda t, d: _vx.recoverjob(os.path.join(d, t))),
    ("reportwork: a number key", "8", lambda t, d: _vx.reportwork({"name": "f1", "id": t})),
    ("reportwork: the address", "10.9.8.7", lambda t, d: _vx.reportwork({"name": "f1", "address": t})),
    ("reportwork: a package value", "v", lambda t, d: _vx.reportwork({"name": "f1", "resultpackage": {"a": t}})),
    ("convertpath: the path", "/a/b", lambda t, d: _vx.convertpath(t, {"directmap": {"/a": "/x"}})),
    ("rangesplit", "1-10", lambda t, d: _vx.rangesplit(t, "12")),
    ("rangechunk: the range", "1-10", lambda t, d: _vx.rangechunk(2, t)),
    ("rangechunk: the chunk size", "2", lambda t, d: _vx.rangechunk(t, "1-10")),
    ("jobconfig: the type", "maya", lambda t, d: _vx.jobconfig(t, "binding")),
    ("jobconfig: the key", "binding", lambda t, d: _vx.jobconfig("maya", t)),
    ("jobconfig: resolve", "1", lambda t, d: _vx.jobconfig("maya", "icon", t)),
    ("configDictToStr: the template", "o", lambda t, d: _vx.configDictToStr({"o": "v"}, t)),
    ("deleteworkerresources: a name", "gp", lambda t, d: _vx.deleteworkerresources("w1", [t])),
    ("deleteworkerproperties: a name", "gp", lambda t, d: _vx.deleteworkerproperties("w1", ["a", t])),
]


class UnicodeReadsAsItsStrTest(unittest.TestCase):
    """A farm tool that reads its input with json.loads gives the module a unicode for every
    text: wherever a method reads a text or a number, a unicode does what the str of its
    default encoding does, and one that does not encode raises UnicodeEncodeError."""

    def setUp(self):
        self.assertEqual(sys.getdefaultencoding(), "ascii")
        if os.path.exists("/etc/vx.conf"):
            os.remove("/etc/vx.conf")
        self.types = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.types, "maya"))
        with open(os.path.join(self.types, "maya", "job.conf"), "w") as conf:
            conf.write("icon = maya.png\nbinding = python\n")
        os.environ["VXPATH"] = self.types

    def tearDown(self):
        del os.environ["VXPATH"]
        shutil.rmtree(self.types, ignore_errors=True)

    def outcome(self, call, text, first=None):
        """What call(text) does at a fresh stand-in farm: its return (or the type of what it
        raised), the requests the farm received from it (in the order of their tags and
        contents) and the files it wrote (name and bytes). With first, call(first) is made
        before it at the same farm, and what that does comes first: a call that raises
        before it sends or writes anything leaves the farm and the folder as they were."""
        folder = tempfile.mkdtemp()

        def made(t):
            try:
                return call(t, folder)
            except Exception as e:
                return type(e)

        def written():
            files = {}
            for name in set(os.listdir(folder)) - {"saved"}:
                with open(os.path.join(folder, name), "rb") as f:
                    files[name] = f.read()
            return files

        try:
            with Peer(farm=True) as peer:
                _vx.setsupervisor(LOOPBACK)
                _vx.setlogpath("USE_SUPERVISOR")
                _vx.settimeout(60000)
                self.assertEqual([j["id"] for j in _vx.submit([{"name": "j"}] * 5, False)], [1, 2, 3, 4, 5])
                _vx._init_assign()
                self.assertEqual(_vx.archivejob(os.path.join(folder, "saved"), {"name": "s"}, 1), 1)
                # A history request of job 9999 marks where a call's requests begin: the farm
                # has had all of those before once it answers it.
                self.assertEqual(_vx.hist(9999), [])
                outcomes = []
                if first is not None:
                    outcomes.append([made(first), None, written()])
                    self.assertEqual(_vx.hist(9999), [])
                outcomes.append([made(text), None, written()])
                # Stopped, the farm has logged every request it received.
                peer.stop()
                log = peer.requests(wait=0)
            marks = [at for at, r in enumerate(log)
                     if r.get("tag") == 103 and "<id>9999</id>" in r.get("content", "")]
            ends = marks[1:] + [len(log)]
            for outcome, begin, end in zip(outcomes, marks, ends):
                # A report's sequence number counts the process's reports.
                outcome[1] = sorted((r.get("tag"), re.sub(r"<seq>\d+</seq>", "<seq/>", r.get("content", "")))
                                    for r in log[begin + 1:end])
            return [tuple(outcome) for outcome in outcomes]
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_unicode_reads_as_the_str_of_its_default_encoding(self):
        def brief(outcome):
            """Its return, the tags of its requests and the names of its files."""
            return outcome[0], [tag for tag, _ in outcome[1]], sorted(outcome[2])

        wrong = []
        for label, text, call in READS:
            # The unicode that does not encode goes first, at the farm of the str's row.
            foreign, plain = self.outcome(call, text, first=unicode(text) + FOREIGN)
            self.assertNotEqual(plain[0], UnicodeEncodeError, label)
            [given] = self.outcome(call, unicode(text))
            if given != plain:
                wrong.append("%s, ASCII unicode: %r, as str: %r" % (label, brief(given), brief(plain)))
            if foreign != (UnicodeEncodeError, [], {}):
                wrong.append("%s, a unicode that does not encode: %r" % (label, brief(foreign)))
        self.assertEqual(wrong, [], "%d of %d rows:\n%s" % (len(wrong), 2 * len(READS), "\n".join(wrong)))


if __name__ == "__main__":
    unittest.main()
