"""The job and work commands' refusals as scripts meet them: nothing is sent, and
refused calls, however large their arguments, leak nothing."""

import unittest

import _vx
import leakcheck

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


if __name__ == "__main__":
    unittest.main()
