"""The methods that open, write, read or remove a file by a path the caller gives refuse a
path holding a NUL byte with TypeError, as open() does, and touch no file: the bytes
before the NUL would name another file."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

import _vx


def snapshot(folder):
    """Every file under folder with its bytes."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(root, name), "rb") as f:
                files[os.path.join(root, name)] = f.read()
    return files


class NulPathTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        # What the bytes before the NUL name: an archive of another job, a folder of job
        # types.
        self.other = os.path.join(self.folder, "other")
        self.assertEqual(_vx.archivejob(self.other, {"name": "other"}, 1), 1)
        self.types = os.path.join(self.folder, "types")
        os.makedirs(os.path.join(self.types, "maya"))
        with open(os.path.join(self.types, "maya", "job.conf"), "w") as conf:
            conf.write("icon = maya.png\nbinding = python\n")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def test_a_path_with_a_nul_byte_is_refused_and_touches_no_file(self):
        job = {"name": "new", "notes": "n" * 1000}
        calls = [
            ("archivejob, binary", self.other, lambda p: _vx.archivejob(p, job, 1)),
            ("archivejob, XML", self.other, lambda p: _vx.archivejob(p, job, 2)),
            ("recoverjob", self.other, _vx.recoverjob),
            ("jobtypeavailable", self.types, _vx.jobtypeavailable),
            ("setlogpath", self.folder, _vx.setlogpath),
        ]
        # Without the NUL the same calls reach the files: the refusal is the NUL's.
        self.assertEqual(_vx.recoverjob(self.other)["name"], "other")
        self.assertIn("maya", _vx.jobtypeavailable(self.types))
        before = snapshot(self.folder)
        logpath = _vx.getlogpath()
        for label, named, call in calls:
            for path in (named + "\0.job", unicode(named + "\0.job"), "\0" + named):
                self.assertRaises(TypeError, call, path)
                self.assertEqual(snapshot(self.folder), before, (label, path))
                self.assertEqual(_vx.getlogpath(), logpath, (label, path))

    def test_development_mode_refuses_a_job_file_path_with_a_nul_byte(self):
        # In a child: a path taken would switch the process into development mode.
        code = textwrap.dedent("""
            import _vx
            _vx.setsupervisor('127.0.0.1')
            _vx.settimeout(2000)
            for path in (%r, %r):
                try:
                    print _vx._setjob(path)
                except TypeError:
                    print 'TypeError'
            print _vx.jobobj().get('name')
        """) % (self.other + "\0.job", unicode(self.other + "\0"))
        run = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, err = run.communicate()
        self.assertEqual(run.returncode, 0, err)
        self.assertNotIn("loading development environment", out)
        lines = [l for l in out.splitlines() if not l.startswith("[")]  # not the process log's
        self.assertEqual(lines, ["TypeError", "TypeError", "None"], out)


if __name__ == "__main__":
    unittest.main()
