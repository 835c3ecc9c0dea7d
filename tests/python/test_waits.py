"""Calls that wait on the farm while other threads, signal handlers and forked children
use the module: neither a wait nor a conversion that runs the caller's code holds one of
the module's locks, so

- a do-nothing timer signal leaves a call beside looping threads its own time-out;
- Ctrl-C ends main's call promptly while a worker thread waits minutes in its own;
- handlers that call the module inside its calls nest to a fixed depth, past which the
  call is refused before it connects;
- a call made inside a handler neither takes nor loses the outer call's exception, and a
  handler that raises after the call already keeps one has its own come out after it;
- a child forked while another thread waits, or inside a handler, and a pool's processes
  can call the module; a fork beside a conversion that runs the caller's code, which
  waits for the forking thread's lock or the import lock, returns in parent and child;
- a call beside a conversion that runs the caller's code, which waits for a lock the
  calling thread holds, returns, and so does the conversion, with its result; a
  conversion of the assignment's job beside a call that replaces the assignment gives
  the job whole;
- three threads, a handler every millisecond and signals from other processes all get
  their calls' own results.

Each case runs in a child under a watchdog: a lock held across a wait, or while the
caller's code runs, hangs it."""

import gc
import imp
import multiprocessing
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import weakref

import _vx
from testpeer import Peer, Worker, in_child, interrupted_after, sockets

LOOPBACK = "127.0.0.1"
# Tags of the requests these tests make.
JOBINFO, WAITFOR, WAITFOR_END = 100, 1100, 1102
# Rules of a supervisor that never answers a query (the first one only, or every one).
STALL_FIRST = "port=supervisor,tag=%d,nth=1,stall=200000" % JOBINFO
STALL_EVERY = "port=supervisor,tag=%d,stall=200000" % JOBINFO
# The default time-out, at which a call waits two minutes for a reply that never comes:
# a call over in a few seconds was not ended by it.
LONG_TIMEOUT = 600000
PROMPT = 6.0
# The time-out of the checks of the farm a case makes after its scenario: far beyond what
# the stand-in farm takes to answer them on a busy machine.
CHECK_TIMEOUT = 60000
NESTING_REFUSED = re.compile(r"nest at most (\d+)")


def child_calls():
    """What a forked child's calls give: settings, an expression and a query of the farm,
    each in a child of its own under a watchdog."""
    return in_child(lambda: [_vx.getsupervisor(), _vx.rangesplit("1-3"), _vx.jobinfo()], limit=15)


CHILD_CALLS = [LOOPBACK, ["1", "2", "3"], []]


def split_range(last):
    """The frames 1 to last, as a process of a pool reads them."""
    return _vx.rangesplit("1-%d" % last)


def ticking(handler, seconds):
    """Runs handler on SIGALRM every seconds from now on."""
    signal.signal(signal.SIGALRM, handler)
    signal.setitimer(signal.ITIMER_REAL, seconds, seconds)


def stop_ticking():
    signal.setitimer(signal.ITIMER_REAL, 0)


def raising_once_listening(exception):
    """Raises exception on SIGALRM once a call listens, its one socket open beside those
    open now. A tick that comes before, or between two of the call's waits (which then do
    not see it), is followed by another half a second later."""
    before = sockets()

    def expire(*_):
        if sockets() - before == 1:
            stop_ticking()
            raise exception

    ticking(expire, 0.5)


def signalling_once_handed_back(peer, number):
    """A process that sends signal number to this one once the peer has the hand-back of
    a wait."""
    sends = "for i in $(seq 1000); do grep -q '\"tag\": %d' %s && exec kill -%d %d; sleep 0.01; done" % (
        WAITFOR_END, peer.log, number, os.getpid())
    return subprocess.Popen(["/bin/sh", "-c", sends])


class Garbage(object):
    """A cycle whose death the cycle collector tells a weakref callback."""


def collected_inside(convert, callback):
    """convert() with a garbage cycle waiting whose death runs callback, and the cycle
    collector just run: its next collection, which the thousands of new objects of
    convert's result start, runs callback inside the conversion."""
    gc.collect()
    garbage = Garbage()
    garbage.cycle = garbage
    ref = weakref.ref(garbage, callback)  # noqa: F841
    del garbage
    return convert()


class WaitTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        if os.path.exists("/etc/vx.conf"):
            os.remove("/etc/vx.conf")
        _vx.setsupervisor(LOOPBACK)
        _vx.settimeout(CHECK_TIMEOUT)

    def test_a_do_nothing_timer_leaves_a_call_beside_looping_threads_its_own_time_out(self):
        # A progress timer every 10 ms while threads loop over queries of a supervisor
        # that never answers: main's query fails at its time-out like theirs, not after
        # a call of theirs for each tick (tens of seconds, or never).
        timeout = 2000

        def scenario(threads):
            _vx.settimeout(timeout)
            for _ in range(threads):
                Worker(_vx.jobinfo)
            ticking(lambda *_: None, 0.01)
            start = time.time()
            try:
                outcome = "returned %r" % (_vx.jobinfo(),)
            except RuntimeError as e:
                outcome = "raised %s" % e
            took = time.time() - start
            stop_ticking()
            return [outcome, took < 4 * timeout / 1000.0]

        outcomes, expected = {}, {}
        for threads in (2, 3):
            with Peer(STALL_EVERY, farm=True, lifetime=240):
                outcomes[threads] = in_child(lambda: scenario(threads))
            expected[threads] = ["raised tcp receive socket timed out", True]
        self.assertEqual(outcomes, expected)

    def test_ctrl_c_ends_a_call_while_a_worker_waits_in_its_own(self):
        # Both calls wait on a supervisor that never answers; SIGINT comes half a second
        # into main's.
        def works_a_while(seen):
            time.sleep(0.01)
            raise KeyboardInterrupt

        def starts_a_calling_thread(seen):
            thread = threading.Thread(target=lambda: seen.append(_vx.getsupervisor()))
            thread.start()
            seen.append(thread)
            raise KeyboardInterrupt

        rows = [
            # handler, times in a row, what its threads' calls gave
            ("works 10 ms then raises", works_a_while, 1, []),
            ("starts a thread that calls the module then raises", starts_a_calling_thread, 1, [LOOPBACK]),
            ("the default handler, twice", signal.default_int_handler, 2, []),
        ]
        outcomes, expected = {}, {}
        for name, handler, times, leaves in rows:

            def scenario(peer):
                _vx.settimeout(LONG_TIMEOUT)
                seen = []
                if handler is signal.default_int_handler:
                    signal.signal(signal.SIGINT, handler)
                else:
                    signal.signal(signal.SIGINT, lambda *_: handler(seen))
                Worker(_vx.jobinfo)
                peer.requests(1, tag=JOBINFO)  # the worker waits
                ends = []
                for _ in range(times):
                    outcome, took = interrupted_after(0.5, _vx.jobinfo)
                    ends.append([outcome, took < PROMPT])
                for thread in [s for s in seen if isinstance(s, threading.Thread)]:
                    thread.join(PROMPT)
                return [ends, [s for s in seen if not isinstance(s, threading.Thread)]]

            with Peer(STALL_EVERY, farm=True, lifetime=240) as peer:
                outcomes[name] = in_child(lambda: scenario(peer))
            expected[name] = [[["interrupted", True]] * times, leaves]
        self.assertEqual(outcomes, expected)

    def test_handlers_calling_inside_calls_nest_to_a_bound(self):
        # A status handler queries the farm every 5 ms while each query takes half a
        # second: each handler's call is interrupted by the next tick, whose handler calls
        # again inside it. Main's own query never gets an answer; after two seconds the
        # handler raises KeyboardInterrupt instead, which ends it. It raises once: a tick
        # that came while it ran, handled after that, does nothing, however many come.
        def scenario():
            sys.setrecursionlimit(20000)
            _vx.settimeout(LONG_TIMEOUT)
            before = sockets()
            state = {"sockets": 0, "calls": 0, "refused": [], "raised": [], "stopped": False}
            end = time.time() + 2

            def status(*_):
                if state["stopped"]:
                    return
                if time.time() >= end:
                    state["stopped"] = True
                    stop_ticking()
                    raise KeyboardInterrupt
                # The module's calls under way, main's and those of the handlers below,
                # each hold their connection to the farm: the sockets open. (Counting the
                # handlers that are inside a call would also count one whose call has
                # ended but that is still on the stack while the handlers of the ticks
                # that came meanwhile run.)
                state["sockets"] = max(state["sockets"], sockets() - before)
                state["calls"] += 1
                try:
                    _vx.jobinfo()
                except RuntimeError as e:
                    if NESTING_REFUSED.search(str(e)):
                        state["refused"].append(str(e))
                    else:
                        state["raised"].append(str(e))

            outcome = "returned"
            start = time.time()
            # The ticks start inside the try: on a busy machine the first may come before
            # main's query, and its handler's calls then nest from main's own code.
            try:
                ticking(status, 0.005)
                _vx.jobinfo()
            except KeyboardInterrupt:
                outcome = "interrupted"
            took = time.time() - start
            bounds = set(int(NESTING_REFUSED.search(text).group(1)) for text in state["refused"])
            bound = min(bounds) if bounds else 0
            return {"outcome": outcome, "prompt": took < PROMPT, "bounds": len(bounds),
                    "raised": state["raised"], "bound": bound, "sockets": state["sockets"],
                    "calls": state["calls"], "refused": len(state["refused"])}

        with Peer(STALL_FIRST, "port=supervisor,tag=%d,delay=500" % JOBINFO, farm=True, lifetime=240) as peer:
            seen = in_child(scenario)
            sent = len(peer.requests(0, wait=0.5, tag=JOBINFO))
        self.assertIsInstance(seen, dict, seen)
        bound = seen["bound"]
        seen["sent"] = sent
        self.assertEqual([seen["outcome"], seen["prompt"], seen["bounds"], seen["raised"]],
                         ["interrupted", True, 1, []], seen)
        # Main's call and the handlers' nest at most bound deep: as many connections at
        # once, at most.
        self.assertGreater(bound, 1, seen)
        self.assertGreater(seen["sockets"], 1, seen)
        self.assertLessEqual(seen["sockets"], bound, seen)
        # Many calls were refused, each before its request was sent.
        self.assertGreater(seen["refused"], 10, seen)
        self.assertLessEqual(sent, 1 + seen["calls"] - seen["refused"], seen)

    def test_a_call_inside_a_handler_leaves_the_outer_calls_exception(self):
        # waitfor's wait never ends by itself; a timer at 0.5 s into its listening raises
        # Timeout, which makes waitfor hand the wait back, and the supervisor answers that
        # 3 s late. A status handler inside the hand-back asks for the supervisor.
        class Timeout(Exception):
            pass

        def scenario(peer):
            _vx.settimeout(LONG_TIMEOUT)
            seen = []

            def status(*_):
                try:
                    seen.append("returned %r" % _vx.getsupervisor())
                except Exception as e:
                    seen.append("raised %s: %s" % (type(e).__name__, e))

            signal.signal(signal.SIGUSR1, status)
            sender = signalling_once_handed_back(peer, signal.SIGUSR1)
            raising_once_listening(Timeout("half a second"))
            try:
                outcome = "returned %r" % _vx.waitfor("never")
            except Timeout as e:
                outcome = "raised Timeout: %s" % e
            sender.wait()
            return [outcome, seen]

        rules = ["port=supervisor,tag=%d,reply=1" % WAITFOR, "port=supervisor,tag=%d,delay=3000" % WAITFOR_END]
        with Peer(*rules, farm=True) as peer:
            self.assertEqual(in_child(lambda: scenario(peer)), ["raised Timeout: half a second", ["returned '127.0.0.1'"]])
            self.assertEqual([r["tag"] for r in peer.requests(2)], [WAITFOR, WAITFOR_END])

    def test_a_second_handlers_exception_comes_out_after_the_calls_own(self):
        # As above, Timeout at 0.5 s into waitfor's listening makes it hand its wait back,
        # which the supervisor answers 3 s late. A second signal comes once the supervisor
        # has the hand-back.
        # The call raises Timeout, and a second handler's exception comes out after it, at
        # the interpreter's next instruction as for any signal that comes during a call:
        # before the 2 s sleep after the call ends, never lost. One that does not raise
        # leaves the script Timeout to catch.
        class Timeout(Exception):
            pass

        class Stop(Exception):
            pass

        def raises_its_own(*_):
            raise Stop("the second handler")

        rows = [
            # name, the second signal, its handler, what the script got
            ("Ctrl-C, the default handler", signal.SIGINT, signal.default_int_handler, "KeyboardInterrupt()"),
            ("a handler raising its own exception", signal.SIGUSR1, raises_its_own, "Stop('the second handler',)"),
            ("a handler that does nothing", signal.SIGUSR1, lambda *_: None, "Timeout, then slept 2 s"),
        ]

        def scenario(peer, number, handler):
            _vx.settimeout(LONG_TIMEOUT)
            signal.signal(number, handler)
            sender = signalling_once_handed_back(peer, number)
            raising_once_listening(Timeout("half a second"))
            try:
                try:
                    got = "returned %r" % _vx.waitfor("never")
                except Timeout:
                    got = "Timeout"
                time.sleep(2)
                got += ", then slept 2 s"
            except (KeyboardInterrupt, Stop) as e:
                got = repr(e)
            sender.wait()
            return got

        outcomes, expected = {}, {}
        rules = ["port=supervisor,tag=%d,reply=1" % WAITFOR, "port=supervisor,tag=%d,delay=3000" % WAITFOR_END]
        for name, number, handler, got in rows:
            with Peer(*rules, farm=True) as peer:
                outcomes[name] = in_child(lambda: scenario(peer, number, handler))
            expected[name] = got
        self.assertEqual(outcomes, expected)

    def test_a_child_forked_beside_a_waiting_call_can_call_the_module(self):
        # The first query waits on a supervisor that never answers it; the child's own
        # query is answered.
        def while_a_thread_waits(peer):
            Worker(_vx.jobinfo)
            peer.requests(1, tag=JOBINFO)
            return child_calls()

        def inside_a_handler(peer):
            # Main's query waits; a worker loops over queries of the hosts meanwhile. The
            # handler forks, then ends main's query.
            seen = []

            def forks(*_):
                seen.append(child_calls())
                raise KeyboardInterrupt

            Worker(_vx.hostinfo)
            signal.signal(signal.SIGALRM, forks)
            signal.setitimer(signal.ITIMER_REAL, 0.5)
            try:
                outcome = "returned %r" % (_vx.jobinfo(),)
            except KeyboardInterrupt:
                outcome = "interrupted"
            return [outcome] + seen

        def a_pool_beside_looping_threads(peer):
            # Main's query waits, threads loop over queries and settings, and a pool of
            # processes calls the module.
            Worker(_vx.jobinfo)
            peer.requests(1, tag=JOBINFO)
            Worker(_vx.hostinfo)
            Worker()
            pool = multiprocessing.Pool(2)
            try:
                return pool.map(split_range, [1, 2, 3, 4])
            finally:
                pool.terminate()

        outcomes, expected = {}, {}
        for scenario, result in [(while_a_thread_waits, CHILD_CALLS), (inside_a_handler, ["interrupted", CHILD_CALLS]),
                                 (a_pool_beside_looping_threads, [["1"], ["1", "2"], ["1", "2", "3"], ["1", "2", "3", "4"]])]:
            with Peer(STALL_FIRST, farm=True, lifetime=240) as peer:
                _vx.settimeout(LONG_TIMEOUT)
                outcomes[scenario.__name__] = in_child(lambda: scenario(peer))
                expected[scenario.__name__] = result
        self.assertEqual(outcomes, expected)

    def test_a_fork_beside_a_conversion_running_the_callers_code_returns_in_parent_and_child(self):
        # A worker's conversion runs the caller's code (a weakref callback of the cycle
        # collector) that imports, or takes a lock the forking thread holds around its
        # fork; the fork comes from main or from a thread, by os.fork or by Popen, while
        # that code waits. The parent's fork returns, the worker's conversion ends with its
        # result and the child's module calls return.
        text = "(=" + "(=(a=1))" * 5000 + ")"
        rounds = 3

        class Garbage(object):
            pass

        def scenario(how, where, waits_for):
            held = threading.Lock()
            inside, converting = threading.Event(), [False]
            go, done = threading.Semaphore(0), threading.Semaphore(0)
            take, let_go = (imp.acquire_lock, imp.release_lock) if waits_for == "import" else (held.acquire, held.release)
            conversions = []

            def callback(_):
                if converting[0]:
                    inside.set()
                    if waits_for == "import":
                        import json  # noqa: F401
                    else:
                        with held:
                            pass

            def worker():
                for _ in range(rounds):
                    go.acquire()
                    gc.collect()  # the next collection comes inside the conversion
                    garbage = Garbage()
                    garbage.cycle = garbage
                    ref = weakref.ref(garbage, callback)  # noqa: F841
                    del garbage
                    converting[0] = True
                    conversions.append(_vx.packageStrToDict(text) == [{"a": "1"}] * 5000)
                    converting[0] = False
                    done.release()

            def fork_once():
                take()
                inside.clear()
                go.release()
                inside.wait()  # no time-out: its polls would start a collection of their own
                try:
                    if how == "popen":
                        return subprocess.Popen(["/bin/true"]).wait()
                    pid = os.fork()
                    if pid == 0:
                        answered = [_vx.rangesplit("1-3"), _vx.getsupervisor()] == [["1", "2", "3"], LOOPBACK]
                        os._exit(0 if answered else 3)
                    return os.waitpid(pid, 0)[1]
                finally:
                    let_go()
                    done.acquire()  # the round's conversion ends before the next takes the lock

            converter = threading.Thread(target=worker)
            converter.start()
            statuses = []
            forking = lambda: statuses.extend(fork_once() for _ in range(rounds))
            if where == "main":
                forking()
            else:
                forker = threading.Thread(target=forking)
                forker.start()
                forker.join()
            converter.join()
            return {"statuses": statuses, "conversions": conversions}

        outcomes, expected = {}, {}
        for how in ["fork", "popen"]:
            for where in ["main", "thread"]:
                for waits_for in ["import", "lock"]:
                    row = "%s from %s, the caller's code waiting for the %s" % (how, where, waits_for)
                    outcomes[row] = in_child(lambda: scenario(how, where, waits_for))
                    expected[row] = {"statuses": [0] * rounds, "conversions": [True] * rounds}
        self.assertEqual(outcomes, expected)

    def test_a_call_beside_a_conversion_waiting_for_the_callers_lock_returns(self):
        # A worker's conversion runs the caller's code (a weakref callback of the cycle
        # collector) that takes the tool's own lock, which main holds while it calls the
        # module, directly or from a SIGALRM handler. Main's calls return, main lets the
        # lock go, and the worker's conversion ends with its result. The worker's methods
        # keep the interpreter lock (packageStrToDict) or let it go (recoverjob); main's
        # let it go (getsupervisor) or keep it (rangesplit).
        rounds = 3
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, "job")
        agenda = [{"name": str(i)} for i in range(5000)]
        self.assertEqual(_vx.archivejob(path, {"name": "big", "agenda": agenda}, _vx.VX_API_BINARY), 1)
        text = "(=" + "(=(a=1))" * 5000 + ")"
        conversions = {
            "packageStrToDict": lambda: _vx.packageStrToDict(text) == [{"a": "1"}] * 5000,
            "recoverjob": lambda: [w["name"] for w in _vx.recoverjob(path)["agenda"]] == [str(i) for i in range(5000)]}
        calls = {"getsupervisor": (_vx.getsupervisor, LOOPBACK),
                 "rangesplit": (lambda: _vx.rangesplit("1-3"), ["1", "2", "3"])}

        def scenario(converting, calling, how):
            held = threading.Lock()
            inside, within = threading.Event(), [False]
            go, done = threading.Semaphore(0), threading.Semaphore(0)
            results, answers = [], []
            call, _ = calls[calling]

            def callback(_):
                if within[0]:
                    inside.set()
                    with held:
                        pass

            def worker():
                for _ in range(rounds):
                    go.acquire()
                    within[0] = True
                    results.append(collected_inside(conversions[converting], callback))
                    within[0] = False
                    done.release()

            signal.signal(signal.SIGALRM, lambda *_: answers.append(call()))
            converter = threading.Thread(target=worker)
            converter.start()
            for n in range(rounds):
                with held:
                    inside.clear()
                    go.release()
                    inside.wait()  # no time-out: its polls would start a collection of their own
                    if how == "directly":
                        answers.append(call())
                    else:
                        os.kill(os.getpid(), signal.SIGALRM)
                        while len(answers) == n:
                            time.sleep(0.001)
                done.acquire()
            converter.join()
            return {"answers": answers, "conversions": results}

        outcomes, expected = {}, {}
        for converting in sorted(conversions):
            for calling, (_, answer) in sorted(calls.items()):
                for how in ["directly", "from a handler"]:
                    row = "%s beside a conversion of %s, %s" % (calling, converting, how)
                    outcomes[row] = in_child(lambda: scenario(converting, calling, how), limit=20)
                    expected[row] = {"answers": [answer] * rounds, "conversions": [True] * rounds}
        self.assertEqual(outcomes, expected)

    def test_a_conversion_of_the_assignments_job_beside_a_call_replacing_it_gives_the_job_whole(self):
        # A worker converts the current assignment's job (an agenda of 5,000 items), and
        # the caller's code its conversion runs waits while main installs another
        # assignment, which deletes the first. The worker gets the first job whole.
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        names = [str(i) for i in range(5000)]
        jobs = {"big": [{"name": n} for n in names], "small": []}
        for name, agenda in jobs.items():
            self.assertEqual(_vx.archivejob(os.path.join(folder, name), {"name": name, "agenda": agenda},
                                            _vx.VX_API_BINARY), 1)

        def scenario():
            _vx._setjob(os.path.join(folder, "big"))
            inside, replaced = threading.Event(), threading.Event()
            got = []

            def callback(_):
                inside.set()
                replaced.wait()  # no time-out: its polls would start a collection of their own

            worker = threading.Thread(target=lambda: got.append(collected_inside(_vx.jobobj, callback)))
            worker.start()
            inside.wait()
            _vx._setjob(os.path.join(folder, "small"))
            replaced.set()
            worker.join()
            return [got[0]["name"], [w["name"] for w in got[0]["agenda"]] == names, _vx.jobobj()["name"]]

        self.assertEqual(in_child(scenario, limit=20), ["big", True, "small"])

    def test_threads_and_signals_of_every_kind_each_get_their_calls_results(self):
        # Main and two threads call the module for 15 s, each result checked against the
        # farm: queries, submits, pings and settings. Meanwhile a handler calls the module
        # every millisecond, another process sends SIGUSR1 and subprocesses end (SIGCHLD).
        seconds, submits = 15, 200
        names = ["stress %d" % i for i in range(submits)]

        def scenario():
            _vx.settimeout(20000)
            hosts = _vx.hostinfo()
            # Appended to by each thread and by handlers that may interrupt any of main's
            # steps: no lock of the test's own, which a handler could wait for for ever.
            wrong, counts = [], {}
            end = time.time() + seconds

            def check(family, call, right, right_error=lambda e: False):
                try:
                    got = call()
                    if not right(got):
                        wrong.append("%s gave %r" % (family, got))
                except Exception as e:
                    if not right_error(e):
                        wrong.append("%s raised %s: %s" % (family, type(e).__name__, e))
                counts[family] = counts.get(family, 0) + 1  # a race may lose one of a shared family

            def queries():
                while time.time() < end:
                    # Jobs of the submitting thread, in its order, each once.
                    check("jobinfo", _vx.jobinfo, lambda jobs: [j["name"] for j in jobs] == names[:len(jobs)])
                    check("hostinfo", _vx.hostinfo, lambda got: got == hosts)

            def submitting():
                for name in names:
                    if time.time() >= end:
                        break
                    check("submit", lambda: _vx.submit([{"name": name}], False),
                          lambda sent: [j["name"] for j in sent] == [name])
                settings()

            def settings():
                while time.time() < end:
                    check("ping", lambda: _vx.ping(None), lambda got: got.startswith(LOOPBACK + " "))
                    check("gettimeout", _vx.gettimeout, lambda got: got == 20000)
                    check("rangesplit", lambda: _vx.rangesplit("2-4"), lambda got: got == ["2", "3", "4"])

            def spawning():
                while time.time() < end:
                    subprocess.call(["/bin/true"])
                    time.sleep(0.01)

            signals = {"SIGALRM": 0, "SIGUSR1": 0, "SIGCHLD": 0}

            def handler(name, call):
                def handle(*_):
                    signals[name] += 1
                    call()
                return handle

            # A handler's call runs the handlers of the signals that came meanwhile, which
            # call again inside it: at a tick a millisecond (slower calls under the
            # sanitizers) they nest to the bound, where a call is refused.
            def refused(got):
                return isinstance(got, RuntimeError) and NESTING_REFUSED.search(str(got))

            in_handler = [lambda: check("getsupervisor", _vx.getsupervisor, lambda got: got == LOOPBACK, refused),
                          lambda: check("rangesplit", lambda: _vx.rangesplit("1-2"), lambda got: got == ["1", "2"],
                                        refused)]
            signal.signal(signal.SIGUSR1, handler("SIGUSR1", in_handler[1]))
            signal.signal(signal.SIGCHLD, handler("SIGCHLD", lambda: None))
            usr1 = "while kill -USR1 %d 2>/dev/null; do sleep 0.01; done" % os.getpid()
            sender = subprocess.Popen(["/bin/sh", "-c", usr1])
            ticking(handler("SIGALRM", lambda: [call() for call in in_handler]), 0.001)
            threads = [threading.Thread(target=target) for target in (submitting, settings, spawning)]
            for thread in threads:
                thread.daemon = True
                thread.start()
            queries()
            for thread in threads:
                thread.join(max(0, end + 30 - time.time()))
            stop_ticking()
            sender.terminate()
            sender.wait()
            return {"ended": [t.is_alive() for t in threads] == [False] * 3, "wrong": wrong[:20],
                    "counts": sorted(f for f, n in counts.items() if n > 0),
                    "submits": counts.get("submit", 0), "signals": sorted(s for s, n in signals.items() if n > 0)}

        with Peer(farm=True, lifetime=240) as peer:
            seen = in_child(scenario, limit=120)
            self.assertIsInstance(seen, dict, seen)
            self.assertEqual(
                [seen["ended"], seen["wrong"], seen["counts"], seen["signals"]],
                [True, [], ["getsupervisor", "gettimeout", "hostinfo", "jobinfo", "ping", "rangesplit", "submit"],
                 ["SIGALRM", "SIGCHLD", "SIGUSR1"]])
            # The farm holds each job submitted, once.
            self.assertEqual([j["name"] for j in _vx.jobinfo()], names[:seen["submits"]])


if __name__ == "__main__":
    unittest.main()
