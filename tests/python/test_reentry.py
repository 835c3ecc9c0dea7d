"""Module calls made from Python code that runs inside another module call on the same
thread: from a weakref callback that the cycle collector runs while a result is being
built they raise RuntimeError, from a key's __eq__ while the arguments are read they run,
and either way the outer call gives its own result, without a hang or a crash."""

import gc
import os
import shutil
import tempfile
import unittest
import weakref

import _vx

REFUSED = "%s: the module was called from inside one of its own calls"

# Inner calls, one of each lock rule: rangesplit keeps the interpreter lock,
# getsupervisor lets it go.
INNER = [("rangesplit", lambda: _vx.rangesplit("1-3"), ["1", "2", "3"]),
         ("getsupervisor", lambda: _vx.getsupervisor(), "127.0.0.1")]


def outcome_of(call):
    try:
        return ("returned", call())
    except Exception as e:
        return (type(e).__name__, str(e))


class Node(object):
    pass


def collected_during(call, callback):
    """call() with garbage cycles waiting whose death runs callback, and the cycle
    collector set to start after a few dozen more objects: inside call's conversion."""
    threshold = gc.get_threshold()
    refs = []
    gc.collect()
    gc.disable()
    try:
        for _ in range(5):
            node = Node()
            node.cycle = node
            refs.append(weakref.ref(node, callback))
            del node
        gc.set_threshold(gc.get_count()[0] + 50)
        gc.enable()
        return call()
    finally:
        gc.set_threshold(*threshold)
        gc.enable()
        gc.collect()


class CallingKey(object):
    """A dict key that hashes like the text the module looks up; comparing it makes the
    inner call."""

    def __init__(self, like, inner, seen):
        self.like, self.inner, self.seen = like, inner, seen

    def __hash__(self):
        return hash(self.like)

    def __eq__(self, other):
        self.seen.append(outcome_of(self.inner))
        return False


class ReentryTest(unittest.TestCase):
    def setUp(self):
        _vx.setsupervisor("127.0.0.1")
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def outer_conversions(self):
        """(name, call, check of its result) for a method of each lock rule whose result
        is thousands of new objects: packageStrToDict keeps the interpreter lock,
        recoverjob lets it go."""
        path = os.path.join(self.folder, "job")
        agenda = [{"name": str(i)} for i in range(5000)]
        self.assertEqual(_vx.archivejob(path, {"name": "big", "agenda": agenda}, _vx.VX_API_BINARY), 1)
        text = "(=" + "(=(a=1))" * 5000 + ")"
        return [("packageStrToDict", lambda: _vx.packageStrToDict(text),
                 lambda r: self.assertEqual(r, [{"a": "1"}] * 5000)),
                ("recoverjob", lambda: _vx.recoverjob(path),
                 lambda r: self.assertEqual((r["name"], [w["name"] for w in r["agenda"]]),
                                            ("big", [str(i) for i in range(5000)])))]

    def test_a_call_from_a_conversion_raises_and_the_outer_call_gives_its_result(self):
        for outer, call, check in self.outer_conversions():
            for inner, inner_call, _ in INNER:
                seen = []
                result = collected_during(call, lambda ref: seen.append(outcome_of(inner_call)))
                check(result)
                self.assertEqual(seen, [("RuntimeError", REFUSED % inner)] * 5, (outer, inner))
                # The module works on, from the same thread.
                self.assertEqual(_vx.rangesplit("1-2"), ["1", "2"])

    def test_a_call_while_the_arguments_are_read_runs(self):
        # archivejob lets the interpreter lock go, convertpath keeps it; each looks up a
        # key that the calling key hashes like (and building the dict compares them once).
        path = os.path.join(self.folder, "job")
        for inner, inner_call, expected in INNER:
            seen = []
            job = {CallingKey("name", inner_call, seen): 1, "name": "n"}
            pathmap = {CallingKey("directmap", inner_call, seen): 1, "directmap": {"/a": "/x"}}
            for call, result in [(lambda: _vx.archivejob(path, job, _vx.VX_API_BINARY), 1),
                                 (lambda: _vx.convertpath("/a/b", pathmap), "/x/b")]:
                before = len(seen)
                self.assertEqual(call(), result, inner)
                self.assertGreater(len(seen), before, inner)
            self.assertEqual([o for o in seen if o != ("returned", expected)], [], inner)
            self.assertEqual(_vx.recoverjob(path)["name"], "n")

if __name__ == "__main__":
    unittest.main()
