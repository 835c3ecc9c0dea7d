"""A job instance as a script runs it, against vx_test_peer's farm on 127.0.0.1: its
assignment (fetched, or installed from packed bytes), work items and their frame
variables, its reports, path conversion, and firing and waiting for events. What must
start from a fresh process (no assignment yet, lines on standard output, an ended
process) runs in a child interpreter."""

import ctypes
import ctypes.util
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest
import xml.etree.ElementTree as ElementTree

import _vx
import leakcheck
from testpeer import Peer

LOOPBACK = "127.0.0.1"
# The process log's lines and the instance's notes on standard output.
LOG_LINE = re.compile(r"\[\w{3} \d+, \d{4} |getting job details|loading development environment")
_libc = ctypes.CDLL(ctypes.util.find_library("c"))
_libc.getenv.restype = ctypes.c_char_p


# The library's test seam for the length of one wait of waitfor's listener (0 puts the
# listener's own 30 s back; below 0 every wait fails at once), so that a wait without a
# post need not last a whole pass.
_waitfor_pass_ms = getattr(ctypes.CDLL(_vx.__file__), "_Z19_vx_waitfor_pass_msi")
_waitfor_pass_ms.argtypes = [ctypes.c_int]


class waits_of(object):
    """Within the block, each wait of waitfor's listener lasts ms milliseconds."""

    def __init__(self, ms):
        self.ms = ms

    def __enter__(self):
        _waitfor_pass_ms(self.ms)

    def __exit__(self, *exc):
        _waitfor_pass_ms(0)


def frame_variable(name):
    """The variable as the process has it now (os.environ is a copy made at start-up)."""
    return _libc.getenv(name)


def child(code):
    """Runs code in a new interpreter with the module loaded: (status, the lines of stdout
    that are not the process log's, stderr)."""
    run = subprocess.Popen([sys.executable, "-u", "-c", "import _vx\n_vx.setsupervisor('127.0.0.1')\n" +
                            textwrap.dedent(code)], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = run.communicate()
    lines = [l for l in out.splitlines() if not LOG_LINE.match(l)]
    return run.returncode, lines, err


# Packed records, written field by field: a field is an int16 id and an int16 kind
# (1 int, 3 text, 4 record: class code and length first), values big-endian.
def integer(field, value):
    return struct.pack(">hhi", field, 1, value)


def text(field, value):
    return struct.pack(">hhi", field, 3, len(value)) + value


def nested(field, code, body):
    return struct.pack(">hhii", field, 4, code, len(body)) + body


def packed(*fields):
    return struct.pack(">i", 1) + "".join(fields)


JOB_PART = packed(nested(1, 1, integer(1, 4711) + text(8, "shot")))          # the job: id, name
SUBJOB_PART = packed(nested(2, 4, integer(1, 2) + text(3, "node\0seven")))  # the subjob: id, host


class Instance(unittest.TestCase):
    def setUp(self):
        if os.path.exists("/etc/vx.conf"):
            os.remove("/etc/vx.conf")
        _vx.setsupervisor(LOOPBACK)
        _vx.settimeout(5000)
        os.environ["VXJOBID"] = "42"
        os.environ["VXSUBID"] = "3"


class AssignmentTest(Instance):
    def test_without_an_assignment_the_instance_knows_no_job(self):
        status, out, err = child("""
            print _vx.jobobj(), _vx.subjobobj(), _vx.jobid(), _vx.subid()
        """)
        self.assertEqual((status, out), (0, ["{} {} 0 0"]))
        self.assertIn("ERROR: couldn't obtain assignment", err)

    def test_the_worker_assignment_names_job_subjob_and_path_map(self):
        with Peer(farm=True) as peer:
            self.assertIsNone(_vx._init_assign())
            self.assertEqual(peer.requests(1)[0]["tag"], 100)
            job, subjob = _vx.jobobj(), _vx.subjobobj()
            self.assertEqual((job["id"], job["name"], len(job["agenda"])), (42, "instance fixture", 3))
            self.assertEqual((subjob["id"], subjob["host"]), (3, "render1"))
            self.assertEqual((_vx.jobid(), _vx.subid()), (42, 3))
            self.assertEqual(_vx.workerpathmap(), {"directmap": {"/mnt/proj": "/local/proj"}})
            self.assertEqual(_vx.convertpath("/mnt/proj/a.exr"), "/local/proj/a.exr")

    def test_packed_assignments_merge_and_bad_ones_change_nothing(self):
        self.assertIsNone(_vx._assignment(JOB_PART, SUBJOB_PART))
        self.assertEqual((_vx.jobid(), _vx.jobobj()["name"]), (4711, "shot"))
        self.assertEqual((_vx.subid(), _vx.subjobobj()["host"]), (2, "node"))
        for args, error in (((1,), TypeError), ((SUBJOB_PART, u"x"), TypeError), (("x",), ValueError),
                            ((SUBJOB_PART, "x"), ValueError)):
            self.assertRaises(error, _vx._assignment, *args)
            self.assertEqual((_vx.jobid(), _vx.subid()), (4711, 2), args)
        _vx._assignment()
        self.assertEqual((_vx.jobobj()["name"], _vx.subjobobj()["host"]), ("", ""))

    def test_installing_assignments_keeps_memory_flat(self):
        leakcheck.flat(self, _vx._assignment, (JOB_PART, SUBJOB_PART), 10000)


class ConvertPathTest(Instance):
    def test_paths_convert_through_the_given_or_the_assignment_map(self):
        _vx._assignment(packed(nested(15, 154, nested(1, 56, integer(1, 1) + text(10, "/a") + text(30, "/net/a")) +
                                      nested(2, 55, integer(1, 1) + text(10, "/a")))))
        cases = [
            (("/a/b", {"directmap": {"/a": "/x"}}), "/x/b"),
            (("/a/b",), "/net/a/b"),
            (("/a/b", {"directmap": {"/a": "/x"}}, 3), "/net/a/b"),
            (("/c/d", {}), "/c/d"),
        ]
        for args, expected in cases:
            self.assertEqual(_vx.convertpath(*args), expected, args)
        with self.assertRaisesRegexp(RuntimeError, "insufficient number of args"):
            _vx.convertpath()
        for refused in ("x", 3, {"directmap": 1}):
            self.assertRaises(TypeError, _vx.convertpath, "/a", refused)


class WorkTest(Instance):
    def test_items_come_in_turn_with_their_frames_and_confirmations(self):
        os.environ["VX_FRAME_PADDING"] = "3"
        with Peer(farm=True) as peer:
            _vx._init_assign()
            names = []
            for expected in (("1", "1", "1", "1"), ("2-3", "2", "3", "1"), ("4-10x2", "4", "10", "2")):
                work = _vx.requestwork()
                names.append(work["name"])
                self.assertEqual(work["name"], expected[0])
                self.assertEqual([frame_variable("VX_FRAME_" + n) for n in ("RANGE", "START", "END", "STEP")],
                                 list(expected))
            self.assertEqual(frame_variable("VX_PADDED_FRAME_END"), "010")
            self.assertEqual(_vx.requestwork()["status"], _vx.requestwork()["status"])
            seen = peer.requests(16)
        sub = [(r["tag"], r["service"]) for r in seen if r["service"] == "sub"]
        # Each handed-out item is asked for and confirmed; the done answer is not confirmed.
        self.assertEqual(sub[:6], [(600, "sub"), (602, "sub")] * 3)

    def test_a_development_job_hands_out_its_agenda_without_the_farm(self):
        folder = tempfile.mkdtemp()
        try:
            path = os.path.join(folder, "job.xml")
            self.assertEqual(_vx.archivejob(path, {"name": "dev", "agenda": [{"name": "1"}, {"name": "2"}]}, 2), 1)
            with Peer() as peer:
                status, out, err = child("""
                    print _vx._setjob(%r)
                    print [_vx.requestwork()["name"] for i in range(3)]
                """ % path)
                self.assertEqual(peer.requests(0, 0.5), [])
            self.assertEqual((status, out), (0, ["0", "['1', '2', '']"]), (out, err))
        finally:
            shutil.rmtree(folder)


def sent_fields(request):
    """The fields of a logged record by element name: a plain field's text, a nested
    object's value."""
    record = ElementTree.fromstring("<logged>%s</logged>" % request["content"]).find("object")
    return dict((f.tag, f.findtext("object/value") if f.find("object") is not None else f.text or "")
                for f in record)


class ReportTest(Instance):
    def test_report_keys_reach_the_peer(self):
        # Addresses read as the job dicts read them: a dotted text is that address, an int
        # of 0..2^32-1 its 32 bits (sent as a signed 32-bit value).
        work = [
            ({"address": "10.9.8.7"}, {"address": str(0x0A090807)}),
            ({"address": 3232235777}, {"address": str(3232235777 - 2 ** 32)}),  # 192.168.1.1
            ({"address": 167772161L}, {"address": "167772161"}),  # 10.0.0.1
            ({"address": 2 ** 32}, {"address": "-1"}),
            ({"address": "12"}, {"address": "12"}),
            # The library names this host and keeps the dict's job, work and subjob ids.
            ({"pid": 7, "id": 8, "subid": 9, "host": "elsewhere", "name": "f1", "status": "complete"},
             {"pid": "7", "id": "8", "sub_id": "9", "host": socket.gethostname(), "name": "f1", "status": "16"}),
        ]
        # The subjob's ids come from the assignment, whatever the dict says.
        subjob = ({"id": 5, "status": "running", "data": "d", "result": "r"},
                  {"id": "3", "pid": "42", "status": "336", "data": "d", "result": "r"})
        with Peer(farm=True) as peer:
            _vx._init_assign()
            for given, _ in work:
                self.assertIsNone(_vx.reportwork(given))
            self.assertIsNone(_vx.reportjob(subjob[0]))
            reports = peer.requests(len(work), tag=602)
            jobs = peer.requests(1, tag=206)
        self.assertEqual(len(reports), len(work))
        for (given, expected), request in zip(work, reports):
            fields = sent_fields(request)
            self.assertEqual(dict((k, fields[k]) for k in expected), expected, given)
        fields = sent_fields(jobs[0])
        self.assertEqual(dict((k, fields[k]) for k in subjob[1]), subjob[1])

    def test_work_reports_send_what_the_dict_says(self):
        with Peer(farm=True) as peer:
            _vx._init_assign()
            self.assertIsNone(_vx.reportwork({"name": "f1", "status": "complete", "resultpackage": {"a": "1"},
                                              "result": "lost", "other": object()}))
            report = peer.requests(1, tag=602)[0]
        self.assertIn("f1", report["content"])
        self.assertIn("(a=1)", report["content"])
        self.assertNotIn("lost", report["content"])

    def test_handed_out_dicts_sent_back_keep_the_texts_set_beside_a_none_package(self):
        with Peer(farm=True) as peer:
            _vx._init_assign()
            work = _vx.requestwork()
            subjob = _vx.subjobobj()
            self.assertEqual((work["resultpackage"], subjob["package"], subjob["resultpackage"]), (None,) * 3)
            work["status"] = "complete"
            work["result"] = "frame ok"
            self.assertIsNone(_vx.reportwork(work))
            subjob["data"], subjob["result"] = "subjob data", "subjob result"
            self.assertIsNone(_vx.reportjob(subjob))
            # A package that is not None still replaces the text.
            work["resultpackage"] = {"frame": "2"}
            self.assertIsNone(_vx.reportwork(work))
            # requestwork confirms its item with the same tag as a report, as running.
            reports = [sent_fields(r) for r in peer.requests(4, tag=602)]
            jobs = [sent_fields(r) for r in peer.requests(1, tag=206)]
        self.assertEqual([r["result"] for r in reports if r["status"] == "16"], ["frame ok", "(=(frame=2))"])
        self.assertEqual([(j["data"], j["result"]) for j in jobs], [("subjob data", "subjob result")])

    def test_wrong_reports_print_their_line_or_raise_and_send_nothing(self):
        with Peer(farm=True) as peer:
            status, out, err = child("""
                _vx._init_assign()
                results = _vx.reportwork(), _vx.reportwork([]), _vx.reportjob(3), _vx.reportjob()
                print results
                for method, dict in ((_vx.reportwork, {'host': 3}), (_vx.reportjob, {'data': 1})):
                    try:
                        method(dict)
                    except TypeError as e:
                        print e
                print _vx.reportjob('running')
            """)
            tags = [r["tag"] for r in peer.requests(2)]
        self.assertEqual(status, 0, err)
        lines = out
        self.assertEqual(lines[:2], ["ERROR: unable to report back work status.",
                                     "ERROR: unable to report back job status-- input not a string representing "
                                     "status or a dict representing a subjob"])
        self.assertEqual(lines[2], "(None, None, None, None)")
        self.assertIn("'host'", lines[3])
        self.assertIn("'data'", lines[4])
        self.assertEqual(lines[5], "None")
        self.assertEqual(tags, [100, 206])

    def test_a_shutdown_order_ends_the_instance(self):
        with Peer("port=worker,tag=206,reply=203", farm=True):
            status, out, _ = child("""
                _vx._init_assign()
                _vx.reportjob('running')
                print 'still running'
            """)
        self.assertEqual((status, out), (1, []))


class EventTest(Instance):
    def test_trigger_fires_and_tells_a_refusal(self):
        with Peer(farm=True) as peer:
            self.assertEqual(_vx.trigger("e"), 1L)
            self.assertEqual(peer.requests(1)[0]["tag"], 803)
        with Peer("port=supervisor,tag=803,reply=4,gen=olderror:no such event"):
            status, out, err = child("""
                print repr(_vx.trigger('e')), _vx.error()
            """)
        self.assertEqual((status, out), (0, ["0L no such event"]))
        self.assertIn("ERROR: couldn't execute event(s).", err)
        self.assertRaises(TypeError, _vx.trigger, 3)

    def test_waitfor_returns_when_the_post_comes_back(self):
        # The post ends the wait as it comes, with the listener's own waits of 30 s.
        # Without a limit only the post ends it.
        with Peer(farm=True) as peer:
            self.assertEqual(_vx.waitfor("t", 2), 1L)
            self.assertEqual([r["tag"] for r in peer.requests(2)], [1100, 1102])
            self.assertEqual(_vx.waitfor("t"), 1L)
        self.assertRaises(TypeError, _vx.waitfor, 3)
        self.assertRaises(TypeError, _vx.waitfor, "t", "2")

    def test_waitfor_without_a_post_ends_at_its_limit_and_hands_the_wait_back(self):
        # Short waits: the limit, not the first quiet wait, ends the call; a listener that
        # fails ends it at once with 0L. Either way the wait is handed back. The upper
        # bounds are ten times what the calls take (a pass past the limit; at once).
        for pass_ms, answer, least, most in [(200, 1L, 2.0, 22.0), (-1, 0L, 0.0, 1.5)]:
            with waits_of(pass_ms), Peer("port=supervisor,tag=1100,reply=1", farm=True) as peer:
                start = time.time()
                self.assertEqual(_vx.waitfor("t", 2), answer, pass_ms)
                took = time.time() - start
                self.assertEqual([r["tag"] for r in peer.requests(2)], [1100, 1102], pass_ms)
            self.assertTrue(least <= took < most, (pass_ms, took))

    @unittest.skipUnless(os.environ.get("VX_SLOW_TESTS") == "1", "slow: waits out a pass of the listener")
    def test_waitfor_without_a_post_returns_after_its_limit(self):
        with Peer("port=supervisor,tag=1100,reply=1", farm=True, lifetime=200) as peer:
            self.assertEqual(_vx.waitfor("t", 2), 1L)
            self.assertEqual([r["tag"] for r in peer.requests(2)], [1100, 1102])


if __name__ == "__main__":
    unittest.main()
