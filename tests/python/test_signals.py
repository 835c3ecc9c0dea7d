"""Ctrl-C as a user sends it (SIGINT from another process, the default handler) ends the
call it comes in: a wait on a farm that never answers, a listener without a limit, or
the reading of slow arguments. The caller's "except KeyboardInterrupt" gets it at once,
nothing more is sent, and the module works normally after.

Handlers of the script's own run inside the wait as they would at any other point: they
may call the module, stop and join a worker thread that calls it, or take a lock such a
worker holds; one that raises ends the call promptly, one that does not leaves the call
its result, also when it outlasts the time the wait had left."""

import ctypes
import fcntl
import hashlib
import os
import random
import shutil
import signal
import tempfile
import thread
import threading
import time
import unittest

import _vx
import testpeer
from testpeer import Peer, Worker, in_child, interrupted_after, interrupted_call, interrupted_timed, sockets

LOOPBACK = "127.0.0.1"
# Tags of the requests these tests make.
JOBINFO, SUBMIT, WAITFOR, WAITFOR_END = 100, 200, 1100, 1102
# The time-out of the tests' calls unless a case sets its own: a minute, far beyond what
# the stand-in farm takes to answer a check on a busy machine, so that a call over in a
# few seconds was not ended by it.
TIMEOUT = 60000
# How soon after Ctrl-C was sent a wait on the farm ends: far beyond the few milliseconds
# noticing it takes, under the sanitizers too, and far short of the time-out.
PROMPT = 1.5


def incompressible(count):
    """Names of count jobs that do not compress, so that a paced reply takes its time."""
    return [hashlib.sha1(str(i)).hexdigest() for i in range(count)]


def signal_this_thread(number):
    """Sends signal number to the thread that calls this, and to no other."""
    pthread_kill = ctypes.CDLL(None).pthread_kill
    pthread_kill.argtypes = [ctypes.c_ulong, ctypes.c_int]
    pthread_kill(thread.get_ident(), number)  # the interpreter's ident is pthread_self()


def busy(seconds):
    """Keeps the processor busy for seconds, as a slow handler does."""
    end = time.time() + seconds
    while time.time() < end:
        pass


class DescriptorCloser(object):
    """Called (from a handler or a thread) once a call has its socket open, closes every
    descriptor from 3 on but the one the child answers on, as daemons and job wrappers do,
    then opens files of 140 bytes made beforehand, which take the lowest numbers freed;
    only the first time."""

    def __init__(self, directory, count=12):
        self.paths = [os.path.join(directory, "file %d" % i) for i in range(count)]
        for path in self.paths:
            with open(path, "w") as f:
                f.write("c" * 140)
        self.before = sockets()
        self.closed_at = None
        self.opened = []

    def __call__(self, *_):
        if self.closed_at is not None or sockets() == self.before:
            return
        self.closed_at = time.time()
        keep = testpeer.ANSWER[0]
        os.closerange(3, keep)
        os.closerange(keep + 1, 4096)
        self.opened = [os.open(path, os.O_RDWR) for path in self.paths]

    def keep_trying(self, seconds):
        """Calls itself every millisecond until it has closed, for at most seconds."""
        end = time.time() + seconds
        while self.closed_at is None and time.time() < end:
            self()
            time.sleep(0.001)

    def files(self):
        """Each file's offset ("closed" where its number is closed), NUL bytes (those a
        signal noted at its number wrote, each moving the offset on by one) and size;
        closes them."""
        seen = []
        for fd, path in zip(self.opened, self.paths):
            try:
                offset = os.lseek(fd, 0, os.SEEK_CUR)
                os.close(fd)
            except OSError:
                offset = "closed"
            with open(path) as f:
                seen.append([offset, f.read().count("\0"), os.path.getsize(path)])
        return seen


def calls_the_module(seen):
    # Both lock rules: getsupervisor lets the interpreter lock go, rangesplit keeps it.
    seen.append([_vx.getsupervisor(), _vx.rangesplit("1-2")])
    raise KeyboardInterrupt


def joins_a_worker(seen):
    seen[0].stop()
    raise KeyboardInterrupt


def takes_the_workers_lock(seen):
    worker = seen[0]
    worker.stopping.set()
    with worker.lock:
        seen.append("locked")
    raise KeyboardInterrupt


class SignalTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        if os.path.exists("/etc/vx.conf"):
            os.remove("/etc/vx.conf")
        self.handler = signal.signal(signal.SIGINT, signal.default_int_handler)
        _vx.setsupervisor(LOOPBACK)
        _vx.settimeout(TIMEOUT)

    def tearDown(self):
        signal.signal(signal.SIGINT, self.handler)
        _vx.settimeout(5000)

    def assertInterrupted(self, seconds, call):
        outcome, after = interrupted_timed(seconds, call)
        self.assertEqual(outcome, "interrupted")
        self.assertLess(after, PROMPT)

    def test_ctrl_c_ends_a_wait_for_a_reply_that_never_comes(self):
        # The supervisor holds the first query for longer than the whole test.
        with Peer("port=supervisor,tag=%d,nth=1,stall=200000" % JOBINFO, farm=True, lifetime=240) as peer:
            self.assertInterrupted(0.5, _vx.jobinfo)
            self.assertEqual(len(peer.requests(1, tag=JOBINFO)), 1)
            self.assertEqual(_vx.jobinfo(), [])

    def test_ctrl_c_ends_a_wait_for_a_trigger_without_a_limit(self):
        # The supervisor takes the wait and never posts back; the wait is still handed back.
        with Peer("port=supervisor,tag=%d,reply=1" % WAITFOR, farm=True) as peer:
            self.assertInterrupted(0.5, lambda: _vx.waitfor("never"))
            self.assertEqual([r["tag"] for r in peer.requests(2)], [WAITFOR, WAITFOR_END])
            self.assertEqual(_vx.jobinfo(), [])

    def test_ctrl_c_ends_a_call_whose_reply_trickles_in(self):
        # The supervisor sends jobinfo's reply 32 bytes a millisecond, for some seconds. The
        # library takes each piece as it comes, so a signal at a random moment of the call
        # often finds it busy between two waits rather than in one. Each call ends soon
        # after its signal: a third of the reply's whole time is far beyond what the call
        # takes to notice it, and far short of waiting for the reply's end.
        jobs = 3000
        names = incompressible(jobs)

        def scenario():
            start = time.time()
            count = len(_vx.jobinfo())
            whole = time.time() - start
            rng = random.Random(76)
            late = []
            for trial in range(30):
                at = whole * rng.uniform(0.05, 0.4)
                outcome, after = interrupted_timed(at, _vx.jobinfo)
                if outcome != "interrupted" or after > whole / 3:
                    late.append([trial, outcome, round(at, 2), round(after, 2)])
            return [count, whole >= 2.0, late]

        with Peer("port=supervisor,tag=%d,pace=32:1" % JOBINFO, farm=True, lifetime=900):
            _vx.submit([{"name": name} for name in names], False)
            outcome = in_child(scenario, limit=600)
        self.assertEqual(outcome, [jobs, True, []])

    def test_ctrl_c_to_another_thread_ends_a_call_made_from_a_handler(self):
        # A progress timer's handler calls the module while the outer call waits on a
        # supervisor that never answers. Ctrl-C then goes to a thread other than the main
        # one, as the kernel may hand a process's signal to any of its threads: it
        # interrupts none of the main thread's waits, and only the byte the interpreter
        # notes on its wake-up descriptor tells the handler's call of it. That call waits
        # for a reply that never comes, or reads one that trickles in (32 bytes every 5 ms,
        # some 20 s in all), at a time-out of 60 s; a signal at a few moments of it ends
        # both calls with KeyboardInterrupt within 3 s of its sending, far beyond what
        # noticing it takes and far short of the time-out's next step or the reply's end.
        jobs = 3000
        never = "port=supervisor,tag=%d,stall=200000" % JOBINFO
        trickles = ["port=supervisor,tag=%d,nth=1,stall=200000" % JOBINFO,
                    "port=supervisor,tag=%d,pace=32:5" % JOBINFO]
        rows = [
            # row, the supervisor's rules (the outer call's query is the first), seconds
            # into the handler's call
            ("a reply that never comes, 0.5 s in", [never], 0.5),
            ("a reply that trickles in, 0.3 s in", trickles, 0.3),
            ("a reply that trickles in, 2 s in", trickles, 2.0),
        ]

        def scenario(seconds):
            _vx.settimeout(60000)
            inside, sent = threading.Event(), []

            def progress(*_):
                inside.set()
                return _vx.jobinfo()

            def ctrl_c():
                if inside.wait(20):
                    time.sleep(seconds)
                    sent.append(time.time())
                    signal_this_thread(signal.SIGINT)

            signal.signal(signal.SIGALRM, progress)
            sender = threading.Thread(target=ctrl_c)
            sender.start()
            ended = []

            def outer():
                try:
                    return len(_vx.jobinfo())
                finally:
                    ended.append(time.time())

            signal.setitimer(signal.ITIMER_REAL, 0.3)
            outcome = interrupted_call(outer, sender.join)
            return [outcome, bool(sent) and ended[0] - sent[0] < 3.0]

        outcomes, expected = {}, {}
        for row, rules, seconds in rows:
            with Peer(*rules, farm=True, lifetime=240):
                if len(rules) > 1:
                    _vx.submit([{"name": name} for name in incompressible(jobs)], False)
                outcomes[row] = in_child(lambda: scenario(seconds), limit=90)
                expected[row] = ["interrupted", True]
        self.assertEqual(outcomes, expected)

    def test_a_stream_of_slow_handlers_leaves_a_call_its_progress_and_its_time_out(self):
        # A timer signal whose handler takes longer than its period (a profiler's, on a busy
        # machine), at 1 kHz and at 10 kHz, so that a new signal is noted before each wait,
        # and a timer that never stops while the call runs: a call that reads nothing
        # while signals come then hangs, and the watchdog reports it. A reply that comes 32
        # bytes a millisecond (about half a second in all) at a time-out of 2 s comes whole;
        # a supervisor that never answers leaves the call its time-out error. The handlers
        # themselves hold the thread for as long as the interpreter runs each next one
        # nested in the last (seconds on a busy machine), which no call can shorten, so
        # the verdict is how the call ends, not when.
        jobs = 300
        rates = [("1 kHz", 0.001, 0.0011), ("10 kHz", 0.0001, 0.00015)]
        replies = [("paced", "tag=%d,pace=32:1" % JOBINFO, jobs),
                   ("never", "tag=%d,stall=200000" % JOBINFO, "raised RuntimeError")]
        outcomes, expected = {}, {}
        for reply, rule, result in replies:
            with Peer("port=supervisor," + rule, farm=True, lifetime=600):
                if reply == "paced":
                    _vx.submit([{"name": name} for name in incompressible(jobs)], False)
                for rate, period, handler in rates:

                    def scenario():
                        _vx.settimeout(2000)
                        signal.signal(signal.SIGALRM, lambda *_: busy(handler))
                        signal.setitimer(signal.ITIMER_REAL, period, period)
                        try:
                            return len(_vx.jobinfo())
                        except Exception as e:
                            return "raised %s" % type(e).__name__
                        finally:
                            signal.setitimer(signal.ITIMER_REAL, 0)

                    row = "%s reply, %s" % (reply, rate)
                    outcomes[row] = in_child(scenario, limit=60)
                    expected[row] = result
        self.assertEqual(outcomes, expected)

    def test_descriptors_closed_during_a_call_are_neither_read_nor_written(self):
        # A tool that closes every descriptor it does not know of, the module's pipe and the
        # library's socket among them, and then opens files, which take the freed numbers,
        # once a call whose reply comes 32 bytes a millisecond at a time-out of 5 s has its
        # socket open: from a timer's handler (a tick every 3 ms), from another thread
        # beside those ticks, and from another thread with no signal. The call fails within
        # a second of the close, its socket gone, and none of the files is read: each one's
        # offset stays at the NUL bytes written to it (a signal noted at its number writes
        # one where the offset is). Where a handler closed them none is written either;
        # another thread's close is noticed at the module's next wake, so a tick may note a
        # signal in one before that. At its end the library closes its socket's old number,
        # which may be one of the files by then.
        jobs = 300
        rows = [("a handler", True, False), ("another thread, with ticks", True, True),
                ("another thread, no signal", False, True)]
        outcomes, expected = {}, {}
        with Peer("port=supervisor,tag=%d,pace=32:1" % JOBINFO, farm=True, lifetime=240):
            _vx.submit([{"name": name} for name in incompressible(jobs)], False)
            for row, ticks, thread in rows:

                def scenario():
                    _vx.settimeout(5000)
                    directory = tempfile.mkdtemp()
                    closer = DescriptorCloser(directory)
                    signal.signal(signal.SIGALRM, closer if not thread else lambda *_: None)
                    if ticks:
                        signal.setitimer(signal.ITIMER_REAL, 0.003, 0.003)
                    other = threading.Thread(target=closer.keep_trying, args=(5,))
                    if thread:
                        other.start()
                    try:
                        outcome = "returned %d" % len(_vx.jobinfo())
                    except Exception as e:
                        outcome = "raised %s" % type(e).__name__
                    end = time.time()
                    signal.setitimer(signal.ITIMER_REAL, 0)
                    if thread:
                        other.join()
                    during = closer.closed_at is not None and closer.closed_at < end
                    ended = during and end - closer.closed_at < 1.0
                    files = closer.files()
                    shutil.rmtree(directory)
                    closed = len([offset for offset, _, _ in files if offset == "closed"])
                    read = [offset for offset, nuls, _ in files if offset not in (nuls, "closed")]
                    changed = [[nuls, size] for _, nuls, size in files if (nuls, size) != (0, 140)]
                    written = changed if not thread else []
                    return [outcome, ended, closed <= 1, read, written]

                outcomes[row] = in_child(scenario)
                expected[row] = ["raised RuntimeError", True, True, [], []]
        self.assertEqual(outcomes, expected)

    def test_the_wake_up_descriptor_is_the_modules_only_during_its_calls(self):
        # To see a signal that comes between two waits, the module makes a pipe of its own
        # the interpreter's wake-up descriptor for the time of a call on the main thread.
        # Between calls none is set, and a wake-up descriptor of the caller's stays set
        # across calls (the waits then only see signals that interrupt them).
        def scenario():
            reader, writer = os.pipe()
            fcntl.fcntl(writer, fcntl.F_SETFL, os.O_NONBLOCK)
            seen = []
            for own in (-1, writer):
                signal.set_wakeup_fd(own)
                for call in (_vx.getsupervisor, lambda: _vx.rangesplit("1-2")):
                    call()
                    seen.append(signal.set_wakeup_fd(own) == own)
            signal.set_wakeup_fd(-1)
            # A thread other than the main one leaves it alone too.
            signal.set_wakeup_fd(writer)
            worker = threading.Thread(target=_vx.getsupervisor)
            worker.start()
            worker.join()
            seen.append(signal.set_wakeup_fd(-1) == writer)
            return seen

        self.assertEqual(in_child(scenario), [True] * 5)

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

    def test_handlers_that_use_the_module_or_its_threads_end_a_wait_promptly(self):
        # A supervisor that never answers, at a time-out of a minute: a call that ends
        # within 10 s ended by the handler, not by the time-out. The supervisor had the
        # call's request (the signal came during the wait, not before it), and answers
        # the check that follows, which the stall of the first query would hold otherwise.
        calls = [("jobinfo", _vx.jobinfo, "port=supervisor,tag=%d,nth=1,stall=200000" % JOBINFO, JOBINFO),
                 ("waitfor", lambda: _vx.waitfor("never"), "port=supervisor,tag=%d,reply=1" % WAITFOR, WAITFOR)]
        handlers = [
            # handler, what it leaves in seen besides the worker, whether it needs one
            (calls_the_module, [["127.0.0.1", ["1", "2"]]], False),
            (joins_a_worker, [], True),
            (takes_the_workers_lock, ["locked"], True),
        ]
        outcomes, expected = {}, {}
        for name, call, rule, tag in calls:
            for handler, leaves, worker in handlers:

                def scenario():
                    seen = [Worker()] if worker else []
                    signal.signal(signal.SIGINT, lambda *_: handler(seen))
                    outcome, took = interrupted_after(0.5, call)
                    left = [s for s in seen if not isinstance(s, Worker)]
                    return [outcome, took < 10.0, left]

                row = "%s, %s" % (name, handler.__name__)
                with Peer(rule, farm=True, lifetime=240) as peer:
                    outcome = in_child(scenario)
                    asked = len(peer.requests(1, tag=tag))
                    outcomes[row] = [outcome, asked]
                    expected[row] = [["interrupted", True, leaves], 1]
                    if asked == 1:
                        self.assertEqual(_vx.jobinfo(), [], row)
        self.assertEqual(outcomes, expected)

    def test_a_handler_that_outlasts_the_time_left_leaves_the_call_its_result(self):
        # The supervisor answers half a second late; the handler, which does not raise,
        # takes 2 s, more than the 1 s a step of the reply's read waits at this time-out.
        def pause(*_):
            time.sleep(2)

        rows = [
            ("jobinfo", "tag=%d,delay=500" % JOBINFO, lambda: [j["name"] for j in _vx.jobinfo()], ["before"]),
            ("submit", "tag=%d,delay=500" % SUBMIT,
             lambda: [j["name"] for j in _vx.submit([{"name": "held back"}], False)], ["held back"]),
        ]
        outcomes, expected = {}, {}
        for name, rule, call, result in rows:

            def scenario():
                _vx.settimeout(5000)
                signal.signal(signal.SIGINT, pause)
                outcome, _ = interrupted_after(0.2, call)
                return outcome

            with Peer(rule, farm=True) as peer:
                _vx.submit([{"name": "before"}], False)
                outcome = in_child(scenario)
                names = [j["name"] for j in _vx.jobinfo()]
                outcomes[name] = [outcome, sorted(names), len(peer.requests(0, wait=0, tag=SUBMIT))]
                # The farm holds each job once, submitted once.
                expected[name] = ["returned %r" % (result,), sorted(set(["before"] + result)), len(set(names))]
        self.assertEqual(outcomes, expected)


if __name__ == "__main__":
    unittest.main()
