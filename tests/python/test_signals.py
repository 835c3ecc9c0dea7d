"""Ctrl-C as a user sends it (SIGINT from another process, the default handler) ends the
call it comes in: a wait on a farm that never answers, a listener without a limit, or
the reading of slow arguments. The caller's "except KeyboardInterrupt" gets it at once,
nothing more is sent, and the module works normally after."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import _vx
from testpeer import Peer, interrupted_call

LOOPBACK = "127.0.0.1"
# Tags of the requests these tests make.
JOBINFO, SUBMIT, WAITFOR, WAITFOR_END = 100, 200, 1100, 1102


def interrupted_after(seconds, call):
    """What call() came to with SIGINT sent from another process seconds into it, and how
    long the call took."""
    start = time.time()
    sender = subprocess.Popen(["/bin/sh", "-c", "sleep %s; kill -INT %d" % (seconds, os.getpid())])
    outcome = interrupted_call(call, sender.wait)
    return outcome, time.time() - start


class SignalTest(unittest.TestCase):
    def setUp(self):
        if os.path.exists("/etc/vx.conf"):
            os.remove("/etc/vx.conf")
        self.handler = signal.signal(signal.SIGINT, signal.default_int_handler)
        _vx.setsupervisor(LOOPBACK)
        _vx.settimeout(60000)

    def tearDown(self):
        signal.signal(signal.SIGINT, self.handler)
        _vx.settimeout(5000)

    def assertInterrupted(self, seconds, call, within):
        outcome, took = interrupted_after(seconds, call)
        self.assertEqual(outcome, "interrupted")
        self.assertLess(took, within)

    def test_ctrl_c_ends_a_wait_for_a_reply_that_never_comes(self):
        # The supervisor holds the first query for longer than the whole test.
        with Peer("port=supervisor,tag=%d,nth=1,stall=200000" % JOBINFO, farm=True, lifetime=240) as peer:
            self.assertInterrupted(0.5, _vx.jobinfo, 2.0)
            self.assertEqual(len(peer.requests(1, tag=JOBINFO)), 1)
            self.assertEqual(_vx.jobinfo(), [])

    def test_ctrl_c_ends_a_wait_for_a_trigger_without_a_limit(self):
        # The supervisor takes the wait and never posts back; the wait is still handed back.
        with Peer("port=supervisor,tag=%d,reply=1" % WAITFOR, farm=True) as peer:
            self.assertInterrupted(0.5, lambda: _vx.waitfor("never"), 2.0)
            self.assertEqual([r["tag"] for r in peer.requests(2)], [WAITFOR, WAITFOR_END])
            self.assertEqual(_vx.jobinfo(), [])

    def test_ctrl_c_while_the_arguments_are_read_sends_nothing(self):
        # Job dicts that take the module a while to read: each carries a package of many
        # items, packed anew for every job. No Python code runs while they are read, so
        # the signal waits until the reading ends. As many as take about 2 s, by the time
        # archivejob takes to read one, and few enough that the conversion stays within
        # its bounds.
        package = [0] * 100000
        path = os.path.join(tempfile.mkdtemp(), "job")
        start = time.time()
        for _ in range(3):
            self.assertEqual(_vx.archivejob(path, {"name": "slow", "package": package}, _vx.VX_API_BINARY), 1)
        shutil.rmtree(os.path.dirname(path))
        count = min(120, int(2.0 / ((time.time() - start) / 3)) + 1)
        jobs = [{"name": "slow %d" % i, "package": package} for i in range(count)]
        with Peer(farm=True) as peer:
            outcome, _ = interrupted_after(0.5, lambda: _vx.submit(jobs, False))
            self.assertEqual(outcome, "interrupted")
            self.assertEqual(peer.requests(1, wait=0.5), [])
            sent = _vx.submit([{"name": "after"}], False)
            self.assertEqual([j["name"] for j in sent], ["after"])
            self.assertEqual([r["tag"] for r in peer.requests(1)], [SUBMIT])

if __name__ == "__main__":
    unittest.main()
