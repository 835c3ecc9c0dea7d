"""A farm that cannot be reached, or that hangs up in the middle of its reply, as scripts
meet it: every method whose failure shows only as an empty or neutral answer leaves the
client's reason in error(), the same text a failing jobinfo raises; a farm that answers
leaves error() as it was."""

import os
import unittest

import _vx
from testpeer import Peer

LOOPBACK = "127.0.0.1"
CONF = "/etc/vx.conf"
# A port nothing listens on in the test's own network namespace.
CLOSED = 1
# Any reply of the stand-in: its frame's header and three bytes of its body, then closed.
CUT = "reply=1,cut=12"
# The same stand-in refuses host queries with a reason of its own, which the steps below
# leave in error() before each call, so that each call shows what it recorded itself.
MARK = "the text before the call"
MARKER = "tag=101,reply=4,gen=olderror:" + MARK

JOB_COMMANDS = ["remove", "kill", "interrupt", "preempt", "block", "unblock", "suspend", "resume", "requeue",
                "retry", "migrate", "shove", "retire", "reset", "top", "bottom"]
WORK_COMMANDS = ["retrywork", "killwork", "blockwork", "unblockwork", "requeuework", "retirework"]


def submitted():
    """A job the stand-in farm holds, for the commands to act on: its id as text."""
    return str(_vx.submit([{"name": "target"}], False)[0]["id"])


def preference():
    """A preference the stand-in farm holds, for its deletion."""
    _vx.setpreference("t", "p", "v", "tier", "preset", "u", 1)


def command_row(name):
    method = getattr(_vx, name)
    work = name in WORK_COMMANDS
    suffix = ":f1" if work else ""
    return (name, lambda job, port: method(job + suffix), [], lambda job: [job + suffix], submitted)


# (name, call(job id text, supervisor port), what a failure answers, what the farm's answer
# gives (a function of the job id), what the farm must hold first).
ROWS = [command_row(name) for name in JOB_COMMANDS + WORK_COMMANDS] + [
    ("command", lambda job, port: _vx.command({"jobids": [job], "action": 210}), None,
     lambda job: {"jobids": [job]}, submitted),
    ("modify", lambda job, port: _vx.modify({"priority": 3}, job), [], lambda job: [job], submitted),
    ("submit", lambda job, port: bool(_vx.submit([{"name": "x"}], False)), False, lambda job: True, None),
    ("trigger", lambda job, port: _vx.trigger("e"), 0L, lambda job: 1L, None),
    ("waitfor", lambda job, port: _vx.waitfor("t", 2), 0L, lambda job: 1L, None),
    ("ping", lambda job, port: bool(_vx.ping(None)), False, lambda job: True, None),
    ("workerping", lambda job, port: bool(_vx.workerping(LOOPBACK)), False, lambda job: True, None),
    ("hostping", lambda job, port: bool(_vx.hostping(LOOPBACK, port)), False, lambda job: True, None),
    ("supervisorconfig", lambda job, port: bool(_vx.supervisorconfig()), False, lambda job: True, None),
    ("workerconfig", lambda job, port: bool(_vx.workerconfig(LOOPBACK)), False, lambda job: True, None),
    ("updatepassword", lambda job, port: _vx.updatepassword("ann", "pw"), 0, lambda job: 1, None),
    ("checkpassword", lambda job, port: _vx.checkpassword(), False, lambda job: True, None),
    ("isadmin", lambda job, port: _vx.isadmin("admin"), False, lambda job: True, None),
    ("admincommandstr", lambda job, port: _vx.admincommandstr("backup_supervisor"), False, lambda job: True, None),
    ("admincommand", lambda job, port: _vx.admincommand({"action": 5, "workers": ["w1"]}), None,
     lambda job: {"hostnames": ["w1"]}, None),
    ("workerlock", lambda job, port: _vx.workerlock("x"), [], lambda job: ["w1", "w2:50011"], None),
    ("updateresource", lambda job, port: _vx.updateresource("global.tokens", 2, 5), False, lambda job: True, None),
    ("updateworkerresources", lambda job, port: _vx.updateworkerresources(LOOPBACK, "host.gpus=2"), False,
     lambda job: True, None),
    ("updateworkerproperties", lambda job, port: _vx.updateworkerproperties(LOOPBACK, "os=linux"), False,
     lambda job: True, None),
    ("setpreference", lambda job, port: _vx.setpreference("t", "q", "v", "tier", "preset", "u", 1), False,
     lambda job: True, None),
    ("deletepreference", lambda job, port: _vx.deletepreference("t", "p", "tier", "preset", "u"), False,
     lambda job: True, preference),
]


def reach(peer):
    """Points the client at the supervisor, sub-supervisor and worker of peer, or at
    closed ports when peer is None; answers the supervisor's port."""
    ports = (peer.supervisor, peer.sub, peer.worker) if peer else (CLOSED,) * 3
    with open(CONF, "w") as conf:
        conf.write("supervisor_port = %d\nsupervisor_sub_port = %d\nworker_port = %d\n" % ports)
    return ports[0]


class UnreachedTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        _vx.setsupervisor(LOOPBACK)
        _vx.settimeout(500)

    def tearDown(self):
        _vx.settimeout(0)
        if os.path.exists(CONF):
            os.remove(CONF)

    def jobinfo_error(self):
        with self.assertRaises(RuntimeError) as caught:
            _vx.jobinfo()
        return str(caught.exception)

    def test_a_failed_conversation_is_named_by_error(self):
        # Two stand-ins at once: the client reads the configuration anew for every call,
        # which points it at the one each step wants.
        with Peer(MARKER, CUT, lifetime=600) as cut, Peer(farm=True, lifetime=600) as farm:
            def mark():
                reach(cut)
                self.assertEqual(_vx.hostinfo(), [])
                self.assertEqual(_vx.error(), MARK)

            reach(None)
            unreachable = self.jobinfo_error()
            reach(cut)
            hung_up = self.jobinfo_error()
            self.assertNotEqual(unreachable, hung_up)
            self.assertNotIn(MARK, [unreachable, hung_up])
            # Every row is played; the mismatches are reported together.
            wrong = []
            for name, call, failed, answered, holds in ROWS:
                for peer, case, reason in [(None, "unreachable", unreachable), (cut, "hung up", hung_up)]:
                    mark()
                    port = reach(peer)
                    got = (call("1", port), _vx.error())
                    if got != (failed, reason):
                        wrong.append((name, case, got))
                reach(farm)
                job = holds() if holds else "1"
                mark()
                port = reach(farm)
                got = (call(job, port), _vx.error())
                if got != (answered(job), MARK):
                    wrong.append((name, "answered", got))
            self.assertEqual(wrong, [])


if __name__ == "__main__":
    unittest.main()
