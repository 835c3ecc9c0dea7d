"""Runs vx_test_peer (the loopback supervisor, sub-supervisor and worker) for a test of
the module and reads the requests it logged.

    with testpeer.Peer("port=supervisor,tag=400,reply=1,gen=intro:hello") as peer:
        _vx.setsupervisor("127.0.0.1")
        ...
        peer.requests(1)  # [{"port": 50001, "service": "supervisor", "tag": 400, ...}]

The peer serves three free ports of 127.0.0.1 and writes /etc/vx.conf naming them as
the supervisor, sub-supervisor and worker ports (then the lines given as conf), so the
tests run it inside tests/python/isolated.sh; the file is removed when the peer stops.
(Fixed ports would not do: a port the last peer closed stays held for a while.) Rules
are described in tests/support/peer/PeerRules.h; FIXTURES holds the XML fixtures.

Also the helpers of tests whose calls meet signals, threads and forks: in_child, the
watchdog of a case that could hang; Worker, a thread that calls the module in a loop;
interrupted_call, interrupted_after and interrupted_timed, what a call comes to when SIGINT
is on its way; sockets, how many this process has open.
And default_encoding, the interpreter's default encoding (which the module's unicode
reads use) set for the time of a with block.
"""

import errno
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import _vx

PROGRAM = os.environ.get("VX_TEST_PEER", "vx_test_peer")
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
CONF = "/etc/vx.conf"


class Peer(object):
    def __init__(self, *rules, **options):
        """Starts the program with these rules; options: farm (bool), lifetime (s), conf
        (more lines of the client configuration)."""
        self._dir = tempfile.mkdtemp(prefix="vx_test_peer.")
        self.log = os.path.join(self._dir, "requests.log")
        self.seen = os.path.join(self._dir, "requests.seen")
        args = [PROGRAM, "--log", self.log, "--seen", self.seen, "--lifetime", str(options.get("lifetime", 120)),
                "--supervisor-port", "0", "--sub-port", "0", "--worker-port", "0"]
        if options.get("farm"):
            args.append("--farm")
        for rule in rules:
            args += ["--rule", rule]
        # The peer carries its own sanitizer runtime when it has one; the interpreter's
        # preloaded one would clash with it.
        env = dict(os.environ)
        env.pop("LD_PRELOAD", None)
        self._process = subprocess.Popen(args, stdout=subprocess.PIPE, env=env)
        ready = ""
        if select.select([self._process.stdout], [], [], 10)[0]:
            ready = self._process.stdout.readline()
        if not ready.startswith("ready "):
            self.stop()
            raise RuntimeError("vx_test_peer did not start: %r" % ready)
        self.supervisor, self.sub, self.worker = [int(p) for p in ready.split()[1:4]]
        with open(CONF, "w") as conf:
            conf.write("supervisor_port = %d\nsupervisor_sub_port = %d\nworker_port = %d\n%s" % (
                self.supervisor, self.sub, self.worker, options.get("conf", "")))

    def requests(self, count=0, wait=5.0, tag=None):
        """The requests logged so far (of that tag only, when given), after waiting up to
        wait seconds for count of them. Every request the peer had taken when the call
        began is among them: the peer notes each in its seen file before it answers it,
        and its log, which follows, is waited for while the peer runs. A connection the
        client closed before its request was whole (a call a signal ended while it
        connected) is logged without a tag."""
        taken = os.path.getsize(self.seen) if os.path.exists(self.seen) else 0
        end = time.time() + wait
        settled = time.time() + 60
        while True:
            with open(self.log) as log:
                logged = [json.loads(line) for line in log if line.endswith("\n")]
            behind = len(logged) < taken and self._process.poll() is None and time.time() < settled
            if tag is not None:
                logged = [r for r in logged if r.get("tag") == tag]
            if not behind and (len(logged) >= count or time.time() >= end):
                return logged
            time.sleep(0.02)

    def stop(self):
        if self._process.poll() is None:
            self._process.terminate()
            self._process.wait()
        self._process.stdout.close()
        if os.path.exists(CONF):
            os.remove(CONF)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self._dir, ignore_errors=True)


def interrupted_call(call, wait_for_sender):
    """What call() came to while a SIGINT is on its way from a sender: "returned <value>",
    "interrupted", "raised <type>: <text>", or "interrupted after the call" when the signal
    was raised only once the call was over. wait_for_sender() waits until the sender is
    done; the signal may still come meanwhile."""
    try:
        try:
            outcome = "returned %r" % (call(),)
        except KeyboardInterrupt:
            outcome = "interrupted"
        except Exception as e:
            outcome = "raised %s: %s" % (type(e).__name__, e)
        wait_for_sender()
    except KeyboardInterrupt:
        outcome = "interrupted after the call"
        wait_for_sender()
    return outcome


def _interrupted(seconds, call, timed):
    """What call() came to with SIGINT sent from another process seconds after it began,
    the time the caller told the sender to start, just before the call, and the time the
    call ended; with timed, also the time the sender noted just before it sent the signal.

    The sender waits for a line on its standard input, written inside interrupted_call's
    try, so the signal's clock starts there: a sender (or a Popen) that starts late on a
    busy machine neither sends the signal before the try nor counts against the call. It
    sends nothing when its input closes without a line. It runs without the sanitizer
    runtime the interpreter may preload, which only slows its start."""
    script = "read go || exit 0; sleep %s; %skill -INT %d" % (seconds, "date +%s.%N; " if timed else "", os.getpid())
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    sender = subprocess.Popen(["/bin/sh", "-c", script], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE if timed else None, env=env)
    marks = {}

    def started():
        try:
            marks["go"] = time.time()
            sender.stdin.write("go\n")
        finally:
            sender.stdin.close()
        try:
            return call()
        finally:
            marks["end"] = time.time()

    outcome = interrupted_call(started, sender.wait)
    sent = None
    if timed:
        text = sender.stdout.read()
        sender.stdout.close()
        sent = float(text) if text.strip() else None
    return outcome, marks.get("go"), marks.get("end"), sent


def interrupted_after(seconds, call):
    """What call() came to with SIGINT sent from another process seconds into it, and how
    long the call took from the moment the sender was told to start (infinite where the
    call never began, so that no bound holds)."""
    outcome, go, end, _ = _interrupted(seconds, call, False)
    return outcome, end - go if go is not None and end is not None else float("inf")


def interrupted_timed(seconds, call):
    """What call() came to with SIGINT sent from another process seconds into it, and how
    many seconds after the sender noted the time, just before it sent the signal, the call
    ended (infinite where the signal was not sent or the call never ended, so that no
    bound holds): neither the sender's start nor its sleep counts against the call."""
    outcome, _, end, sent = _interrupted(seconds, call, True)
    return outcome, end - sent if end is not None and sent is not None else float("inf")


def sockets():
    """The sockets this process has open."""
    count = 0
    for fd in os.listdir("/proc/self/fd"):
        try:
            count += os.readlink("/proc/self/fd/" + fd).startswith("socket:")
        except OSError:
            pass  # the listing's own descriptor, closed meanwhile
    return count


# In a child of in_child, the descriptor it answers on: a scenario that closes every
# descriptor leaves this one open.
ANSWER = [None]


def in_child(scenario, limit=30):
    """What scenario() returns (a value json carries) when run in a child process of this
    one; "hung" when the child has not answered within limit seconds and was killed (the
    watchdog of calls that could hang with the interpreter's threads stuck), or how the
    child ended when it ended without an answer (a crash)."""
    reader, writer = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(reader)
        ANSWER[0] = writer
        try:
            result = scenario()
        except BaseException as e:
            result = "raised %s: %s" % (type(e).__name__, e)
        os.write(writer, json.dumps(result) + "\n")
        os._exit(0)
    os.close(writer)
    answer = ""
    end = time.time() + limit
    while not answer.endswith("\n") and time.time() < end:
        try:
            if not select.select([reader], [], [], max(0, end - time.time()))[0]:
                break
            more = os.read(reader, 65536)
        except (OSError, select.error) as e:
            if e.args[0] == errno.EINTR:  # a signal of the caller's own
                continue
            raise
        if not more:
            break
        answer += more
    os.close(reader)
    if answer.endswith("\n"):
        os.waitpid(pid, 0)
        return json.loads(answer)
    # The pipe closes as the child exits; give it a moment to become a zombie.
    for _ in range(100):
        ended, status = os.waitpid(pid, os.WNOHANG)
        if ended:
            if os.WIFSIGNALED(status):
                return "died of signal %d" % os.WTERMSIG(status)
            return "exited with %d and no answer" % os.WEXITSTATUS(status)
        if time.time() < end:
            time.sleep(0.01)
        else:
            break
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    return "hung"


class Worker(object):
    """A thread that makes call (getsupervisor by default) in a loop until stopped, taking
    lock (when given) across each call, as the threads of a farm tool do; counts its
    calls and those that raised. Made once its first call has begun."""

    def __init__(self, call=None, lock=None):
        self.call = call or _vx.getsupervisor
        self.lock = lock or threading.Lock()
        self.stopping = threading.Event()
        self.started = threading.Event()
        self.calls = self.failures = 0
        self.thread = threading.Thread(target=self._run)
        self.thread.daemon = True
        self.thread.start()
        self.started.wait()

    def _run(self):
        while not self.stopping.is_set():
            with self.lock:
                self.started.set()
                try:
                    self.call()
                except Exception:
                    self.failures += 1  # a poll the farm did not answer: the next may
                self.calls += 1
            time.sleep(0.001)

    def stop(self):
        self.stopping.set()
        self.thread.join()


class default_encoding(object):
    """sys.setdefaultencoding(name) for the time of a with block."""

    def __init__(self, name):
        self.name = name

    def __enter__(self):
        if not hasattr(sys, "setdefaultencoding"):
            reload(sys)  # gives back sys.setdefaultencoding, which site removes
        self.before = sys.getdefaultencoding()
        sys.setdefaultencoding(self.name)

    def __exit__(self, *exc):
        sys.setdefaultencoding(self.before)
