"""Texts given as unicode, as scripts meet them: wherever the module reads a text (dict
values and keys, package keys, lists) a unicode converts by the interpreter's default
encoding, as the str it encodes to would; one that does not encode ends the call with the
interpreter's UnicodeEncodeError, nothing sent or written."""

import os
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
        """The requests the peer logged, once its log stands still (it logs a moment after
        it answers)."""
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
        # A unicode inside a package, and a loose text (a work item's name), are not read
        # as texts: they stay what any value of another type gives there.
        back = self.archived({"agenda": [{"name": FOREIGN}], "package": {"k": [FOREIGN, "v"]}})
        self.assertEqual(back["agenda"][0]["name"], "")
        self.assertEqual(back["package"], {"k": [None, "v"]})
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

if __name__ == "__main__":
    unittest.main()
