"""The client's settings, identity and pings as scripts see them, against vx_test_peer on
127.0.0.1: what each method gives back, the argument errors, the interpreter lock while a
call waits, threads sharing the settings, and that no call leaks."""

import os
import pwd
import re
import threading
import time
import unittest

import _vx
import _vx25
import leakcheck
import testpeer
from testpeer import Peer

LOOPBACK = "127.0.0.1"
# The MAC address of a reply whose sender set none.
MAC = r"[0-9a-f]{2}(:[0-9a-f]{2}){5}"
EPOCH = 946702800


class Isolated(unittest.TestCase):
    """Each test starts from the built-in configuration, reaching the peer through the
    supervisor override, with a short time-out."""

    def setUp(self):
        if os.path.exists("/etc/vx.conf"):
            os.remove("/etc/vx.conf")
        _vx.setsupervisor(LOOPBACK)
        _vx.settimeout(2000)
        _vx.setlogpath("")

    tearDown = setUp


class SettingsTest(Isolated):
    def test_each_setting_reads_back_what_was_set_or_the_configuration(self):
        with open("/etc/vx.conf", "w") as conf:
            conf.write("client_timeout = 1234\nclient_logpath = /configured\n")
        for set_, get, value, back in [
                (_vx.settimeout, _vx.gettimeout, 5000, 5000),
                (_vx.settimeout, _vx.gettimeout, 0, 1234),
                (_vx.settimeout, _vx.gettimeout, -1, 1234),
                (_vx.settimeout, _vx.gettimeout, 2 ** 31 - 1, 2 ** 31 - 1),
                (_vx.setsupervisor, _vx.getsupervisor, "farm-a", "farm-a"),
                (_vx.setsupervisor, _vx.getsupervisor, u"farm-b", "farm-b"),
                (_vx.setsupervisor, _vx.getsupervisor, "", ""),
                (_vx.setlogpath, _vx.getlogpath, "/logs", "/logs"),
                (_vx.setlogpath, _vx.getlogpath, "", "/configured")]:
            self.assertIsNone(set_(value))
            got = get()
            self.assertEqual(got, back, (set_.__name__, value))
            self.assertIs(type(got), type(back))
        os.remove("/etc/vx.conf")
        _vx.settimeout(0)
        self.assertEqual(_vx.gettimeout(), 600000)

    def test_identity(self):
        self.assertEqual(_vx.version(), "6.10-1")
        self.assertIs(type(_vx.error()), str)

    def test_every_name_shares_one_state(self):
        _vx.setsupervisor("h")
        self.assertEqual(_vx25.getsupervisor(), "h")

    def test_methods_without_parameters_ignore_arguments(self):
        _vx.settimeout(4321)
        self.assertEqual(_vx.gettimeout(1, 2), 4321)
        self.assertEqual(_vx.version("x"), "6.10-1")
        self.assertEqual(_vx.getsupervisor(None), LOOPBACK)

    def test_arguments_refused_before_anything_changes(self):
        _vx.settimeout(4321)
        _vx.setsupervisor("kept")
        _vx.setlogpath("/kept")
        for method, args, error in [
                (_vx.settimeout, ("x",), TypeError),
                (_vx.settimeout, (2 ** 40,), OverflowError),
                (_vx.settimeout, (-2 ** 31 - 1,), OverflowError),
                (_vx.settimeout, (), TypeError),
                (_vx.settimeout, (1.5,), TypeError),
                (_vx.setsupervisor, (None,), TypeError),
                (_vx.setsupervisor, (1,), TypeError),
                (_vx.setsupervisor, ("a\0b",), TypeError),
                (_vx.setsupervisor, (u"\xe9",), UnicodeEncodeError),
                (_vx.setsupervisor, ("a", "b"), TypeError),
                (_vx.setlogpath, (), TypeError),
                (_vx.setlogpath, (["/x"],), TypeError),
                (_vx.ping, (), TypeError),
                (_vx.ping, (1,), TypeError),
                (_vx.workerping, (None,), TypeError),
                (_vx.hostping, (LOOPBACK,), TypeError),
                (_vx.hostping, (LOOPBACK, "50001"), TypeError),
                (_vx.hostping, (LOOPBACK, 2 ** 40), OverflowError)]:
            self.assertRaises(error, method, *args)
        self.assertEqual(_vx.gettimeout(), 4321)
        self.assertEqual(_vx.getsupervisor(), "kept")
        self.assertEqual(_vx.getlogpath(), "/kept")


def ping_rule(port, answer):
    return "port=%s,tag=400,%s" % (port, answer)


class PingTest(Isolated):
    def test_each_ping_reads_what_the_peer_says_of_itself(self):
        fixture = os.path.join(testpeer.FIXTURES, "intro.xml")
        for method, args, port, answer, expected in [
                (_vx.ping, (None,), "supervisor", "reply=1", r"127\.0\.0\.1 <3\.0-8"),
                (_vx.workerping, (LOOPBACK,), "worker", "reply=1", r"127\.0\.0\.1 <3\.0-22"),
                (_vx.hostping, (LOOPBACK, "sub"), "sub", "reply=1", r"127\.0\.0\.1 <3\.0-22"),
                (_vx.ping, (None,), "supervisor", "reply=1,gen=olderror:old farm",
                 r"127\.0\.0\.1 old farm"),
                (_vx.ping, (LOOPBACK,), "supervisor", "reply=1,gen=intro:farm 6.10",
                 r"127\.0\.0\.1 %s farm 6\.10" % MAC),
                (_vx.workerping, (LOOPBACK,), "worker", "reply=1,content=" + fixture,
                 r"127\.0\.0\.1 %s a peer from a fixture" % MAC),
                (_vx.hostping, (LOOPBACK, "worker"), "worker", "reply=1,content=" + fixture,
                 r"127\.0\.0\.1 a peer from a fixture"),
                # Another class of content answers, saying nothing.
                (_vx.ping, (None,), "supervisor", "reply=1,gen=error:5", r""),
                (_vx.ping, (None,), "supervisor", "reply=3", r""),
                (_vx.ping, (None,), "supervisor", "close", r""),
                (_vx.hostping, (LOOPBACK, 1), "supervisor", "reply=1", r""),
                # Not the port of its low 16 bits.
                (_vx.hostping, (LOOPBACK, "supervisor+"), "supervisor", "reply=1", r""),
                (_vx.hostping, (LOOPBACK, -1), "supervisor", "reply=1", r"")]:
            with Peer(ping_rule(port, answer)) as peer:
                if method is _vx.hostping and isinstance(args[1], str):
                    number = getattr(peer, args[1].rstrip("+"))
                    args = (LOOPBACK, number + 65536 if args[1].endswith("+") else number)
                out = method(*args)
                self.assertIs(type(out), str)
                self.assertTrue(re.match(expected + "$", out), (method.__name__, answer, out))
                if not expected:
                    # The pings that reach no peer are those it would have answered.
                    self.assertEqual(len(peer.requests(1, wait=0.5)), 0 if answer == "reply=1" else 1)
                else:
                    request = peer.requests(1)[0]
                    self.assertEqual((request["service"], request["tag"], request["version"]),
                                     (port, 400, 530))
                    self.assertEqual(request["user"], pwd.getpwuid(os.getuid()).pw_name)

    def test_a_host_replaces_the_supervisor_for_that_ping_only(self):
        _vx.setsupervisor("no-such-host.invalid")
        with Peer(ping_rule("supervisor", "reply=1,gen=intro:s")) as peer:
            self.assertTrue(_vx.ping(LOOPBACK).endswith(" s"))
            self.assertEqual(_vx.getsupervisor(), "no-such-host.invalid")
            self.assertEqual(len(peer.requests(1)), 1)

    def test_an_error_reply_fails_the_ping_and_leaves_the_peers_text(self):
        with Peer(ping_rule("supervisor", "reply=4,gen=olderror:the peer refuses")):
            self.assertEqual(_vx.ping(None), "")
            self.assertEqual(_vx.error(), "the peer refuses")
        # Neither a later success nor a read clears it.
        with Peer(ping_rule("supervisor", "reply=1")):
            self.assertNotEqual(_vx.ping(None), "")
            self.assertEqual(_vx.error(), "the peer refuses")


class CurrentTimeTest(Isolated):
    def test_the_supervisors_clock_in_unix_seconds(self):
        for answer, expected in [("gen=time:+100000", time.time() + 100000),
                                 # Past 2038 in Unix seconds: no 32-bit wrap.
                                 ("gen=time:2147483000", 2147483000 + EPOCH)]:
            with Peer("port=supervisor,tag=107,reply=1," + answer) as peer:
                now = _vx.currenttime()
                self.assertIs(type(now), int, answer)
                self.assertLess(abs(now - expected), 5, answer)
                self.assertEqual(peer.requests(1)[0]["tag"], 107)

    def test_without_an_answer_the_local_clock(self):
        with Peer("port=supervisor,tag=107,close"):
            now = _vx.currenttime()
            self.assertIs(type(now), int)
            self.assertLess(abs(now - time.time()), 5)


class Counter(threading.Thread):
    """Counts while the test waits, so a test sees whether the interpreter ran."""

    def __init__(self):
        threading.Thread.__init__(self)
        self.daemon = True
        self.count = 0
        self.stopped = False

    def run(self):
        while not self.stopped:
            self.count += 1

    def during(self, call, *args):
        """The count's growth while call(*args) runs."""
        start = self.count
        call(*args)
        return self.count - start


class LockTest(Isolated):
    def test_other_threads_run_while_a_ping_waits_and_const_does_not_wait_for_it(self):
        counter = Counter()
        counter.start()
        try:
            with Peer(ping_rule("supervisor", "stall=1500")):
                self.assertGreater(counter.during(_vx.ping, None), 1000)
            with Peer(ping_rule("supervisor", "stall=1500")):
                waiting = threading.Thread(target=_vx.ping, args=(None,))
                waiting.start()
                time.sleep(0.3)
                # The ping's wait holds none of the module's locks: const, which keeps the
                # interpreter lock, runs at once instead of waiting for the farm's answer.
                self.assertEqual(_vx.CONST("VX_REVERSE"), 1)
                self.assertTrue(waiting.is_alive())
                waiting.join()
        finally:
            counter.stopped = True
            counter.join()

    def test_threads_sharing_the_settings_read_only_values_set(self):
        hosts = ["host-%d" % i for i in range(4)]
        timeouts = [1000 + i for i in range(4)]
        seen = []

        def work(i):
            for _ in xrange(300):
                _vx.setsupervisor(hosts[i])
                _vx.settimeout(timeouts[i])
                seen.append((_vx.getsupervisor(), _vx.gettimeout()))
                _vx.hostping(LOOPBACK, 1)

        threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(len(seen), 1200)
        for host, timeout in seen:
            self.assertIn(host, hosts)
            self.assertIn(timeout, timeouts)


class LeakTest(Isolated):
    def test_calls_leak_nothing(self):
        leakcheck.flat(self, _vx.settimeout, ("x",))
        leakcheck.flat(self, _vx.settimeout, (1000,))
        leakcheck.flat(self, _vx.setsupervisor, (LOOPBACK,))
        leakcheck.flat(self, _vx.getsupervisor, ())
        leakcheck.flat(self, _vx.version, (1.5, [2]))
        leakcheck.flat(self, _vx.error, ())
        leakcheck.flat(self, _vx.hostping, (LOOPBACK, 2 ** 40))
        leakcheck.flat(self, _vx.ping, (LOOPBACK,), times=1000)
        leakcheck.flat(self, _vx.hostping, (LOOPBACK, 1), times=1000)


if __name__ == "__main__":
    unittest.main()
