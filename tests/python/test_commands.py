"""The job and work commands' refusals as scripts meet them: nothing is sent, and
refused calls, however large their arguments, leak nothing."""

import unittest

import _vx
import leakcheck
import testpeer

# A filter dict of many keys, each with a list of values.
BIG_FILTER = dict(("key%d" % i, ["v%d" % j for j in range(20)]) for i in range(200))


class RefusalsLeakNothingTest(unittest.TestCase):
    def test_position_errors(self):
        leakcheck.flat(self, _vx.kill, (BIG_FILTER, 12, 1.5))
        leakcheck.flat(self, _vx.killwork, ("12:a", u"13:b"))

    def test_emptiness_errors(self):
        leakcheck.flat(self, _vx.kill, (BIG_FILTER,))
        leakcheck.flat(self, _vx.killwork, (BIG_FILTER, "12.3"))
        leakcheck.flat(self, _vx.hist, ())
        leakcheck.flat(self, _vx.stats, ({"jobids": ["x:y"], "action": 207},))

    def test_modify_invalid_references(self):
        for args in [({"priority": 10, "notes": "n" * 1000}, 12, 1.5),
                     ({"priority": 10}, 2 ** 40), ({"priority": 10}, u"12")]:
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
                     (_vx.hist, (12,)), (_vx.stats, (12,)), (_vx.stdout, (["12"], 0, 5)),
                     (_vx.stderr, (["12.1"], 0, 5)), (_vx.modify, ({"priority": 3}, 12))]
            for method, args in calls:
                self.assertEqual(method(*args), [], method.__name__)
            self.assertEqual(_vx.command({"jobids": ["12"], "action": 210}), {})
            tags = [r["tag"] for r in peer.requests(len(calls) + 1)]
            self.assertEqual(tags, [207, 201, 223, 605, 103, 110, 104, 105, 211, 210])


if __name__ == "__main__":
    unittest.main()
