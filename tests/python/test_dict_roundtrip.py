"""Dicts the module hands out, changed by a script and given back: a "package" or
"resultpackage" of None, as the module hands it out where a text holds no package, leaves
the "data" or "result" the script set; a package that is not None still replaces it."""

import os
import re
import shutil
import tempfile
import unittest

import _vx
from testpeer import Peer

LOOPBACK = "127.0.0.1"

# Where each text sits in a job dict, with its package partner.
PLACES = [
    ("job data", lambda j: j, "data", "package"),
    ("work data", lambda j: j["agenda"][0], "data", "package"),
    ("work result", lambda j: j["agenda"][0], "result", "resultpackage"),
    ("subjob data", lambda j: j["subjobs"][0], "data", "package"),
    ("subjob result", lambda j: j["subjobs"][0], "result", "resultpackage"),
]


class HandedOutJobDictTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.path = os.path.join(self.folder, "job")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def handed_out(self):
        """A job dict as recoverjob hands it out, its packages None."""
        self.assertEqual(_vx.archivejob(self.path, {"name": "j", "agenda": [{"name": "1"}], "subjobs": [{}]}, 1), 1)
        job = _vx.recoverjob(self.path)
        for label, place, _, package in PLACES:
            self.assertIsNone(place(job)[package], label)
        return job

    def test_each_text_set_beside_a_none_package_is_archived(self):
        for fmt in (1, 2):
            job = self.handed_out()
            for label, place, text, _ in PLACES:
                place(job)[text] = label
            self.assertEqual(_vx.archivejob(self.path, job, fmt), 1)
            back = _vx.recoverjob(self.path)
            self.assertEqual([place(back)[text] for _, place, text, _ in PLACES], [l for l, _, _, _ in PLACES],
                             fmt)

    def test_a_package_that_is_not_none_still_replaces_its_text(self):
        for label, place, text, package in PLACES:
            job = self.handed_out()
            place(job)[text] = "lost"
            place(job)[package] = {"k": label}
            self.assertEqual(_vx.archivejob(self.path, job, 1), 1)
            back = _vx.recoverjob(self.path)
            self.assertEqual((place(back)[text], place(back)[package]), ("(=(k=%s))" % label, {"k": label}))

    def test_a_job_from_the_farm_given_back_keeps_its_data(self):
        with Peer(farm=True) as peer:
            _vx.setsupervisor(LOOPBACK)
            _vx.setlogpath("USE_SUPERVISOR")
            job = _vx.submit([{"name": "j"}], False)[0]
            self.assertIsNone(job["package"])
            job["data"] = "set by the script"
            again = _vx.submit([job], False)[0]
            self.assertEqual([j["data"] for j in _vx.jobinfo() if j["id"] == again["id"]], ["set by the script"])
            # modify sends the data as given, as one changed field.
            self.assertEqual(_vx.modify({"data": "changed", "package": None}, again["id"]), [str(again["id"])])
            sent = peer.requests(1, tag=211)[0]["content"]
        self.assertEqual(re.findall(r"<data>(.*?)</data>", sent), ["changed"])
        self.assertEqual(sent.count("<name>data</name>"), 1)

if __name__ == "__main__":
    unittest.main()
