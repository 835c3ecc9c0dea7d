"""Jobs and hosts as scripts see them, against vx_test_peer's small farm on 127.0.0.1:
submitting and querying jobs, the host dicts, archiving and recovering, the bounds of a
job tree, the queries the argument forms send, and that no call leaks."""

import os
import re
import resource
import shutil
import signal
import tempfile
import threading
import time
import unittest
import xml.etree.ElementTree as ElementTree

import _vx
import leakcheck
import peak
from testpeer import Peer, interrupted_call

LOOPBACK = "127.0.0.1"


def tree(levels):
    top = at = {"name": "1"}
    for i in range(2, levels + 1):
        child = {"name": str(i)}
        at["children"] = [child]
        at = child
    return top


def levels(job):
    n = 0
    while job is not None:
        n += 1
        job = job.get("children", [None])[0]
    return n


class Farm(unittest.TestCase):
    def setUp(self):
        if os.path.exists("/etc/vx.conf"):
            os.remove("/etc/vx.conf")
        _vx.setsupervisor(LOOPBACK)
        _vx.settimeout(5000)
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class JobsTest(Farm):
    def test_submitted_jobs_come_back_from_the_queries_with_their_ids(self):
        with Peer(farm=True):
            sent = _vx.submit([{"name": "a", "cpus": 0}, 3, {"name": "b", "package": ("x", 1)}], False)
            self.assertEqual([(j["id"], j["name"]) for j in sent], [(1, "a"), (2, "b")])
            for query in (_vx.jobinfo, _vx.joborder):
                jobs = query()
                self.assertEqual([(j["id"], j["name"], j["cpus"], j["status"]) for j in jobs],
                                 [(1, "a", 1, "pending"), (2, "b", 1, "pending")])
                self.assertEqual(jobs[1]["package"], ["x", "1"])
            self.assertEqual([j["id"] for j in _vx.submit([{}], True)], [3])

    def test_source_hosts_survive_queries_archives_and_recovery(self):
        with Peer(farm=True):
            _vx.submit([{"sourcehost": "10.1.2.3"}, {"sourcehost": 3355509251}], False)
            jobs = _vx.jobinfo()
            self.assertEqual([j["sourcehost"] for j in jobs], ["10.1.2.3", "200.1.2.3"])
            for fmt in (_vx.VX_API_BINARY, _vx.VX_API_XML):
                for job in jobs:
                    path = os.path.join(self.folder, "%d.%d" % (job["id"], fmt))
                    self.assertEqual(_vx.archivejob(path, job, fmt), 1)
                    self.assertEqual(_vx.recoverjob(path)["sourcehost"], job["sourcehost"])
            # And through submission again.
            again = _vx.submit(jobs, False)
            self.assertEqual([j["sourcehost"] for j in again], ["10.1.2.3", "200.1.2.3"])

    def test_job_trees_end_at_256_levels(self):
        selfish = {"name": "me"}
        selfish["children"] = [selfish]
        _vx.settimeout(60000)  # the peer logs the deep tree as XML, slowly on a busy machine
        with Peer(farm=True) as peer:
            for job in (tree(257), selfish):
                with self.assertRaises(RuntimeError) as caught:
                    _vx.submit([job], False)
                self.assertEqual(str(caught.exception), "job nesting deeper than 256 levels")
            self.assertEqual(peer.requests(1, wait=0.5), [])
            self.assertEqual([levels(j) for j in _vx.submit([tree(256)], False)], [256])
            self.assertEqual([levels(j) for j in _vx.jobinfo()], [256])

    def test_shared_children_are_bounded_by_the_jobs_they_unfold_to(self):
        # Each level holds the one below twice: 2**levels - 1 jobs from a few dicts.
        shared = ("job = {'name': 'l0'}\n"
                  "for i in range(1, %d): job = {'name': 'l%%d' %% i, 'children': [job, job]}\n"
                  "class Jobs(list): pass\n")
        refused = "job dicts hold more than 100000 jobs"
        # The peer outlives the refusals and the tree below on a busy machine.
        with Peer(farm=True, lifetime=1500) as peer:
            for name, statements, levels in [
                    ("archivejob", "_vx.archivejob('/tmp/j', job, 1)", 30),
                    ("submit", "_vx.submit([job], False)", 30),
                    ("submit of many jobs together", "_vx.submit([job] * 4, False)", 16),
                    ("a sequence of another kind", "_vx.submit(Jobs([job]), False)", 30),
                    ("children of another kind", "_vx.submit([{'children': Jobs([job, job])}], False)", 30)]:
                outcome, kib, seconds = peak.run(statements, shared % levels)
                self.assertEqual(outcome, refused, name)
                self.assertLess(seconds, peak.MOST_SECONDS, name)
                if "another kind" not in name:
                    # Plain lists are counted before any job is made.
                    self.assertLess(kib, 32 * 1024, name)
            self.assertFalse(os.path.exists("/tmp/j"))
            self.assertEqual(peer.requests(1, wait=0.5), [])
            # Below the bound the tree goes out whole, each path a job of its own.
            job = {"name": "l0"}
            for i in range(1, 9):
                job = {"name": "l%d" % i, "children": [job, job]}
            # The peer decodes and logs the 511 jobs before it answers: up to 4 s under the
            # memory checker on a shared core, so the client waits fifteen times that.
            _vx.settimeout(60000)
            sent, = _vx.submit([job], False)
            path = os.path.join(self.folder, "tree")
            self.assertEqual(_vx.archivejob(path, job, _vx.VX_API_BINARY), 1)
            for back in (sent, _vx.jobinfo()[0], _vx.recoverjob(path)):
                count, todo = 0, [back]
                while todo:
                    at = todo.pop()
                    count += 1
                    self.assertEqual(len(at.get("children", [])), 0 if at["name"] == "l0" else 2)
                    todo.extend(at.get("children", []))
                self.assertEqual(count, 511)

    def test_shared_values_are_bounded_by_what_they_build_and_walk(self):
        # 400 children share one value: a few objects that would copy into gigabytes, or
        # walk hundreds of millions of items, were the jobs alone counted.
        values = {"agenda": "[{'name': str(i)} for i in range(10000)]", "text": "'x' * (1 << 20)",
                  "env": "dict(('NAME%d' % i, 'value') for i in range(10000))", "nones": "[None] * 1000000",
                  "package": "range(1000000)", "packaged": "['p' * (1 << 20)] * 60"}
        setup = ("class Items(list): pass\n"
                 "class Names(dict): pass\n"
                 "def job(**shared):\n"
                 "    return {'name': 'top', 'children': [dict(shared, name='c%d' % i) for i in range(400)]}\n")
        built = "job dicts carry more than 268435456 bytes of records and texts"
        walked = "job dicts hold more than 16000000 items"
        sanitized = os.environ.get("VX_TEST_SANITIZED") == "1"
        shapes = [("job(agenda=agenda)", built), ("job(notes=text)", built), ("job(env=env)", built),
                  ("job(children=nones)", walked), ("job(package=package)", walked),
                  # Each package within its own bound; their texts together pass the budget.
                  ("job(package=packaged)", built),
                  # Of other kinds: counted as they are made.
                  ("job(agenda=Items(agenda))", built), ("job(env=Names(env))", built),
                  ("{'children': Items([{'notes': text}] * 400)}", built),
                  ("job(children=Items(nones))", walked)]
        calls = ["_vx.archivejob('/tmp/j', %s, 1)", "_vx.submit([%s], False)",
                 "_vx.modify({'job': %s, 'fields': ['name']}, 12)"]
        statements = [(call % shape, refusal) for shape, refusal in shapes for call in calls]
        # modify's own job keys: the same text under 400 names, of both kinds.
        statements += [("_vx.modify({'env': dict(('N%d' % i, text) for i in range(400))}, 12)", built),
                       ("_vx.modify({'env': Names(('N%d' % i, text) for i in range(400))}, 12)", built)]
        # The peer outlives the refusals and the long agenda on a busy machine.
        with Peer(farm=True, lifetime=1500) as peer:
            for statement, refusal in statements:
                made = "".join("%s = %s\n" % (name, value) for name, value in values.items()
                               if re.search(r"\b%s\b" % name, statement))
                outcome, kib, seconds = peak.run(statement, setup + made)
                # What a refusal walked is bounded by the item bound its text names (the
                # bound holds to the item: VxPyJobDictTest), what it built by its peak.
                self.assertEqual(outcome, refusal, statement)
                self.assertLess(seconds, peak.MOST_SECONDS, statement)
                if "Items" in statement or "Names" in statement:
                    # Built up to the budget (and the few jobs' own records), no further.
                    if not sanitized:
                        self.assertLess(kib, 256 * 1024 + 16 * 1024, statement)
                else:
                    # Plain values are counted before anything is built.
                    self.assertLess(kib, 32 * 1024, statement)
            self.assertFalse(os.path.exists("/tmp/j"))
            self.assertEqual(peer.requests(1, wait=0.5), [])
            # One long agenda goes out whole, and so do 100,000 ordinary jobs (one under
            # the next as children: the peer does not wait for a request of that size).
            long_agenda = {"name": "long", "agenda": [{"name": str(i)} for i in range(100000)]}
            # The peer decodes and logs the request before it answers: 25 s under the memory
            # checker on a shared core, so the client waits ten times that.
            _vx.settimeout(600000)
            sent, = _vx.submit([long_agenda], False)
            self.assertEqual([w["name"] for w in sent["agenda"]], [str(i) for i in range(100000)])
        ordinary = {"name": "frames", "children": [
            {"name": "frame %d" % i, "package": {"cmd": "render -f %d" % i},
             "env": {"SHOT": "sh010", "FRAME": str(i)}, "agenda": [{"name": str(i)}]} for i in range(1, 100000)]}
        path = os.path.join(self.folder, "ordinary")
        self.assertEqual(_vx.archivejob(path, ordinary, _vx.VX_API_BINARY), 1)
        back = _vx.recoverjob(path)["children"]
        self.assertEqual(len(back), 99999)
        self.assertEqual((back[-1]["name"], back[-1]["env"]["FRAME"], back[-1]["agenda"][0]["name"],
                          back[-1]["package"]), ("frame 99999", "99999", "99999", {"cmd": "render -f 99999"}))

    def test_a_package_counts_its_text_as_each_node_copies_it(self):
        # A thousand references to one 1 MiB text cost the caller 8 KB; copied into a node
        # each, they would take a gigabyte before the package's text bound saw the tree.
        # Plain lists are counted before anything is built, lists of another kind as each
        # node takes its copy: either way the call stops at the bound, in its words.
        setup = ("import os\n"
                 "os.environ['VXJOBID'], os.environ['VXSUBID'] = '42', '3'\n"
                 "MB = 'p' * (1 << 20)\n"
                 # With 63 of MB, 64 MiB of compact text exactly: the marks "(", "=", ")"
                 # of the root and its 64 children, and their texts.
                 "LAST = 'p' * ((1 << 20) - 3 - 64 * 3)\n"
                 "class Items(list): pass\n")
        refusal = "package text longer than 67108864 bytes"
        path = os.path.join(self.folder, "job")
        calls = [("archivejob", "_vx.archivejob(%r, {'package': %%s}, 1)" % path),
                 ("submit", "_vx.submit([{'package': %s}], False)"),
                 ("modify", "_vx.modify({'package': %s}, 12)"),
                 ("modify's job", "_vx.modify({'job': {'package': %s}, 'fields': ['data']}, 12)"),
                 ("an agenda item's, archived", "_vx.archivejob(%r, {'agenda': [{'package': %%s}]}, 1)" % path),
                 ("an agenda item's, submitted", "_vx.submit([{'agenda': [{'name': '1', 'package': %s}]}], False)"),
                 ("reportwork", "_vx.reportwork({'resultpackage': %s})"),
                 ("reportjob", "_vx.reportjob({'package': %s})")]
        with Peer(farm=True, lifetime=1500) as peer:
            for name, call in calls:
                for shared in ("[MB] * 1000", "Items([MB] * 1000)"):
                    outcome, kib, seconds = peak.run(call % shared, setup)
                    self.assertEqual(outcome, refusal, (name, shared))
                    self.assertLess(kib, 300 * 1024, (name, shared))
                    self.assertLess(seconds, peak.MOST_SECONDS, (name, shared))
            # At the bound the package goes out whole; a byte past it is refused.
            for value in ("[MB] * 63 + [LAST]", "Items([MB] * 63 + [LAST])"):
                self.assertEqual(peak.run("assert _vx.archivejob(%r, {'package': %s}, 1) == 1\n"
                                          "assert _vx.recoverjob(%r)['package'] == %s\n" % (path, value, path, value),
                                          setup)[0], "returned", value)
                os.remove(path)
                past = value.replace("LAST", "LAST + 'p'")
                self.assertEqual(peak.run(calls[0][1] % past, setup)[0], refusal, past)
            self.assertFalse(os.path.exists(path))
            self.assertEqual(peer.requests(1, wait=0.5), [])
            # The same calls with a small package are written and sent.
            os.environ["VXJOBID"], os.environ["VXSUBID"] = "42", "3"
            try:
                for name, call in calls:
                    eval(call % "[1]")
            finally:
                del os.environ["VXJOBID"], os.environ["VXSUBID"]
            self.assertEqual(_vx.recoverjob(path)["agenda"][0]["package"], ["1"])
            self.assertEqual(len(peer.requests(1, tag=602)), 1)
            self.assertEqual(sorted(r["tag"] for r in peer.requests() if r["tag"] in (200, 211)), [200, 200, 211, 211])

    def test_calls_nested_in_a_conversion_convert_within_what_it_has_left(self):
        # Children sharing a 1 MiB text, and a last child whose key collides with "id":
        # reading it compares the keys, and the key's __eq__ makes the same call on the same
        # job again, level after level up to the nesting bound. One level fits the job
        # conversion's bytes; the calls nested on one thread convert within one budget, so
        # the second level is refused where each level used to start afresh and eight of
        # them held 1.6 to 2 GB.
        setup = ("MB = 'n' * (1 << 20)\n"
                 "class Again(object):\n"
                 "    def __init__(self, call): self.call = call\n"
                 "    def __hash__(self): return hash('id')\n"
                 "    def __eq__(self, other):\n"
                 "        self.call()\n"
                 "        return False\n"
                 "def job(children, call, levels=None):\n"
                 "    top, made = {'name': 'top'}, [1]\n"
                 "    def again():\n"
                 "        if levels is None or made[0] < levels:\n"
                 "            made[0] += 1\n"
                 "            call(top)\n"
                 "    top['children'] = [{'notes': MB}] * children + [{Again(again): 1}]\n"
                 "    return top\n")
        refusal = "job dicts carry more than 268435456 bytes of records and texts"
        path = os.path.join(self.folder, "job")
        archive = "_vx.archivejob(%r, job(%%d, lambda j: _vx.archivejob(%r, j, 1)%%s), 1)" % (path, path)
        sanitized = os.environ.get("VX_TEST_SANITIZED") == "1"
        with Peer(farm=True, lifetime=1500) as peer:
            for name, statements in [
                    ("archivejob, 200 children a level", archive % (200, "")),
                    ("submit, 250 children a level", "_vx.submit([job(250, lambda j: _vx.submit([j], False))], False)"),
                    ("two levels that pass the budget only together", archive % (150, ", 2"))]:
                outcome, kib, seconds = peak.run(statements, setup)
                self.assertEqual(outcome, refusal, name)
                self.assertLess(seconds, peak.MOST_SECONDS, name)
                if not sanitized:
                    # The outer level's children, up to the budget, and no more.
                    self.assertLess(kib, 600 * 1024, name)
            self.assertFalse(os.path.exists(path))
            self.assertEqual(peer.requests(1, wait=0.5), [])
        # Levels that fit together are made, each writing its job.
        self.assertEqual(peak.run(archive % (100, ", 2"), setup)[0], "returned")
        self.assertEqual(len(_vx.recoverjob(path)["children"]), 101)

    def test_calls_nested_in_a_package_pack_within_what_it_has_left(self):
        # A package of a part and a mapping whose keys() makes the same call again with the
        # same package, level after level. Each level's part fits a package's bounds; the
        # packages being built on one thread share them, so a later level is refused where
        # each level used to build its whole tree (3.2 GB for eight levels of BIG).
        setup = ("import os\n"
                 "os.environ['VXJOBID'], os.environ['VXSUBID'] = '42', '3'\n"
                 # 3,993,990 nodes from 40 KB of lists.
                 "BIG = [[1] * 1000] * 3990\n"
                 # 12 MiB of compact text from one str: the sixth level passes the bound.
                 "TEXTS = ['p' * (1 << 20)] * 12\n"
                 "def nested(call, part, levels):\n"
                 "    made = [1]\n"
                 "    class Again(object):\n"
                 "        def __getitem__(self, key): return 1\n"
                 "        def keys(self):\n"
                 "            if made[0] < levels:\n"
                 "                made[0] += 1\n"
                 "                call(package)\n"
                 "            return []\n"
                 "    package = [part, Again()]\n"
                 "    call(package)\n")
        path = os.path.join(self.folder, "job")
        calls = [("archivejob", "lambda p: _vx.archivejob(%r, {'package': p}, 1)" % path),
                 ("submit", "lambda p: _vx.submit([{'package': p}], False)"),
                 ("modify", "lambda p: _vx.modify({'package': p}, 12)"),
                 ("modify's job", "lambda p: _vx.modify({'job': {'package': p}, 'fields': ['data']}, 12)"),
                 ("an agenda item's", "lambda p: _vx.archivejob(%r, {'agenda': [{'package': p}]}, 1)" % path),
                 ("reportwork", "lambda p: _vx.reportwork({'resultpackage': p})"),
                 ("reportjob", "lambda p: _vx.reportjob({'package': p})")]
        nodes, text = "package of more than 4000000 nodes", "package text longer than 67108864 bytes"
        # The nodes case builds one whole package of BIG before the refusal (6 s of
        # processor time, 15 to 25 s under the sanitizers); the text case, quick, shows the same
        # bounds shared for every method.
        sanitized = os.environ.get("VX_TEST_SANITIZED") == "1"
        # Under the sanitizers, whose peaks are not judged, archivejob alone shows the nodes.
        big = (calls[0],) if sanitized else (calls[0], calls[1], calls[5])
        cases = [(call, "BIG", nodes) for call in big] + [(call, "TEXTS", text) for call in calls]
        with Peer(farm=True, lifetime=1500) as peer:
            for (name, call), part, refusal in cases:
                outcome, kib, seconds = peak.run("nested(%s, %s, 8)" % (call, part), setup)
                self.assertEqual(outcome, refusal, (name, part))
                self.assertLess(seconds, peak.MOST_SECONDS, (name, part))
                if not sanitized:
                    # One level's tree (400 MB for BIG, 64 MB of texts) and no more.
                    self.assertLess(kib, (600 if part == "BIG" else 150) * 1024, (name, part))
            self.assertFalse(os.path.exists(path))
            self.assertEqual(peer.requests(1, wait=0.5), [])
            # One level is packed whole, written and sent (a whole package of BIG packs as
            # VxPyPackageTest shows).
            for (name, call), part, _ in cases[len(big):]:
                self.assertEqual(peak.run("nested(%s, %s, 1)" % (call, part), setup)[0], "returned", (name, part))
            self.assertEqual(_vx.recoverjob(path)["agenda"][0]["package"][0], ["p" * (1 << 20)] * 12)
            self.assertEqual(len(peer.requests(1, tag=200, wait=30)), 1)
            self.assertEqual(len(peer.requests(2, tag=211, wait=30)), 2)

    def test_a_dict_shared_by_many_jobs_costs_no_walk_of_its_keys_at_each(self):
        # Whether a dict can be counted before it is read is told at once: walking its
        # keys at every job and work item that shares it would cost their square. Both
        # cases read 20,000 jobs and as many work items, each a dict of 20,000 keys or
        # one of ten dicts of 2,000 side by side, so they hold as much memory at once:
        # read in linear time they take about as long, with the walk the large one takes
        # five times as long and more. Each lasts hundreds of milliseconds, best of three.
        path = os.path.join(self.folder, "shared")

        def cost(keys, side):
            dicts = [dict(("k%d" % i, 0) for i in range(keys)) for _ in range(side)]
            shared = [d for d in dicts for _ in range(keys)]
            job = {"name": "top", "children": shared, "agenda": shared}
            best = None
            for _ in range(3):
                start = time.clock()
                _vx.archivejob(path, job, 3)
                took = time.clock() - start
                best = took if best is None else min(best, took)
            return best

        small, large = cost(2000, 10), cost(20000, 1)
        self.assertLess(large / small, 2.5, (small, large))

    def test_a_failed_submission_is_false_and_leaves_the_error(self):
        with Peer("port=supervisor,tag=200,reply=4,gen=olderror:no room"):
            self.assertIs(_vx.submit([{"name": "a"}], False), False)
            self.assertEqual(_vx.error(), "no room")

    def test_the_generated_queue(self):
        os.environ["VX_TEST_PEER_JOBS"] = "20"
        try:
            with Peer(farm=True):
                jobs = _vx.jobinfo()
        finally:
            del os.environ["VX_TEST_PEER_JOBS"]
        self.assertEqual(len(jobs), 20)
        for job in jobs:
            self.assertEqual(len(job["env"]), 30)
            self.assertEqual([s["id"] for s in job["subjobs"]], [0, 1])
            self.assertEqual(job["pathmap"], {"directmap": {"/show": "S:/show", "/tools": "T:/tools"}})
            self.assertEqual(job["drivemap"], {"S": "artist@//files/show"})
            self.assertEqual(job["package"]["layers"], ["beauty", "shadow", "depth"])


class ArchiveFilesTest(Farm):
    def archive_in_child(self, path, job, fmt, limit):
        """archivejob's result in a child held to a file size limit, under a watchdog."""
        pid = os.fork()
        if pid == 0:
            try:
                signal.alarm(60)
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
                os._exit(_vx.archivejob(path, job, fmt))
            finally:
                os._exit(99)
        return os.waitpid(pid, 0)[1]

    def test_a_failed_archive_keeps_the_old_one_and_a_cut_one_is_not_a_job(self):
        path = os.path.join(self.folder, "job")
        new = {"name": "new", "notes": "n" * 100000}
        for fmt in (_vx.VX_API_BINARY, _vx.VX_API_XML):
            for limit in (100, 4096, 65536):
                self.assertEqual(_vx.archivejob(path, {"name": "old"}, fmt), 1)
                with open(path, "rb") as f:
                    old = f.read()
                self.assertEqual(self.archive_in_child(path, new, fmt, limit), 0, (fmt, limit))
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), old, (fmt, limit))
                self.assertEqual(_vx.recoverjob(path)["name"], "old")
                self.assertEqual(os.listdir(self.folder), ["job"])
        # Cut inside the notes, inside a nested record, inside a field header.
        self.assertEqual(_vx.archivejob(path, new, _vx.VX_API_BINARY), 1)
        with open(path, "rb") as f:
            whole = f.read()
        for length in (len(whole) - 1, len(whole) // 2, 4096, 30, 6):
            with open(path, "wb") as f:
                f.write(whole[:length])
            self.assertEqual(_vx.recoverjob(path), 0, length)


def holding(levels, leaf):
    """levels lists nested, leaf innermost."""
    value = [leaf]
    for _ in range(levels - 1):
        value = [value]
    return value


def innermost(value):
    """The levels of one-item lists nested in value and what the innermost holds, read
    without recursion (Python's own comparison of such deep lists passes its recursion
    limit)."""
    levels = 0
    while isinstance(value, list) and len(value) == 1:
        levels += 1
        value = value[0]
    return levels, value


class ArchiveFormsTest(Farm):
    # Job dicts holding t where a text is archived, and where it is found in the dict read
    # back.
    FIELDS = [
        ("name", lambda t: {"name": t}, lambda j: j["name"]),
        ("notes", lambda t: {"name": "n", "notes": t}, lambda j: j["notes"]),
        ("cwd", lambda t: {"cwd": t}, lambda j: j["cwd"]),
        ("env name", lambda t: {"env": {t: "/bin"}}, lambda j: [k for k in j["env"] if j["env"][k] == "/bin"][0]),
        ("env value", lambda t: {"env": {"PATH": t}}, lambda j: j["env"]["PATH"]),
        ("work name", lambda t: {"agenda": [{"name": t}]}, lambda j: j["agenda"][0]["name"]),
        ("package key", lambda t: {"package": {t: "v"}}, lambda j: j["package"].keys()[0]),
        ("package value", lambda t: {"package": {"k": t}}, lambda j: j["package"]["k"]),
    ]
    # Texts the XML reader cannot take back: Latin-1, a terminal colour code, other control
    # bytes, a byte sequence that is not UTF-8, a UTF-16 surrogate half, U+FFFF.
    UNREADABLE = ["caf\xe9", "red \x1b[31m", "a\x01b", "bell\x07", "cut\xc3", "\xed\xa0\x80", "\xef\xbf\xbf"]
    # Texts it takes back as themselves.
    READABLE = ["caf\xc3\xa9", "tab\there", "two\nlines", "dos\r\nline", "<a & \"b\">'", "\x7f", "\xf4\x8f\xbf\xbf"]

    def test_a_text_the_xml_form_cannot_hold_is_refused_and_the_old_archive_stays(self):
        old = os.path.join(self.folder, "old.xml")
        fresh = os.path.join(self.folder, "fresh.xml")
        binary = os.path.join(self.folder, "job.bin")
        self.assertEqual(_vx.archivejob(old, {"name": "old", "notes": "kept"}, _vx.VX_API_XML), 1)
        with open(old, "rb") as f:
            before = f.read()
        for label, job, found in self.FIELDS:
            for text in self.UNREADABLE:
                case = (label, text)
                self.assertEqual(_vx.archivejob(old, job(text), _vx.VX_API_XML), 0, case)
                self.assertEqual(_vx.archivejob(fresh, job(text), _vx.VX_API_XML), 0, case)
                self.assertFalse(os.path.exists(fresh), case)
                # The binary form carries every byte.
                self.assertEqual(_vx.archivejob(binary, job(text), _vx.VX_API_BINARY), 1, case)
                self.assertEqual(found(_vx.recoverjob(binary)), text, case)
            for text in self.READABLE:
                case = (label, text)
                self.assertEqual(_vx.archivejob(fresh, job(text), _vx.VX_API_XML), 1, case)
                self.assertEqual(found(_vx.recoverjob(fresh)), text, case)
                os.remove(fresh)
        with open(old, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(_vx.recoverjob(old)["notes"], "kept")

    def test_a_job_read_from_the_farm_is_archived_as_its_texts_allow(self):
        fresh = os.path.join(self.folder, "farm.xml")
        with Peer(farm=True):
            _vx.submit([{"name": "latin", "notes": "caf\xe9"}, {"name": "utf8", "notes": "caf\xc3\xa9"}], False)
            latin, utf8 = _vx.jobinfo()
        self.assertEqual(_vx.archivejob(fresh, latin, _vx.VX_API_XML), 0)
        self.assertFalse(os.path.exists(fresh))
        self.assertEqual(_vx.archivejob(fresh, utf8, _vx.VX_API_XML), 1)
        self.assertEqual(_vx.recoverjob(fresh)["notes"], "caf\xc3\xa9")

    def test_a_package_the_packer_takes_reads_back_whole_in_both_forms(self):
        # The readers build 4,096 levels, the package's own node the first: 4,095 lists
        # and the text inside them.
        for fmt in (_vx.VX_API_BINARY, _vx.VX_API_XML):
            for levels in (4094, 4095, 4096, 4097):
                path = os.path.join(self.folder, "deep.%d.%d" % (fmt, levels))
                case = (fmt, levels)
                if levels <= 4095:
                    self.assertEqual(_vx.archivejob(path, {"package": holding(levels, "x")}, fmt), 1, case)
                    self.assertEqual(innermost(_vx.recoverjob(path)["package"]), (levels, "x"), case)
                    continue
                with self.assertRaises(RuntimeError) as caught:
                    _vx.archivejob(path, {"package": holding(levels, "x")}, fmt)
                self.assertEqual(str(caught.exception), "package nesting deeper than 4096 levels", case)
                self.assertFalse(os.path.exists(path), case)


class HostsTest(Farm):
    def test_the_host_dict(self):
        with Peer(farm=True):
            hosts = _vx.hostinfo()
            self.assertEqual(hosts, _vx.hostorder())
        self.assertEqual(len(hosts), 1)
        host = hosts[0]
        self.assertEqual(set(host), set("state description name cluster resources restrictions properties "
                                        "stats jobtypes reason locks groups lastupdate address macaddress flags "
                                        "flagsstring subjobs".split()))
        self.assertEqual((host["name"], host["state"], host["address"], host["macaddress"], host["lastupdate"]),
                         ("render1", "active", "200.1.2.3", "0A:1B:2C:3D:4E:5F", 1700000000))
        self.assertEqual([(s["id"], s["pid"], s["slots"]) for s in host["subjobs"]], [(0, 1000, 2)])


def sent_query(request):
    """The field values and the filters (name, values) of a logged query."""
    root = ElementTree.fromstring("<logged>%s</logged>" % request["content"].encode("latin-1"))
    query = root.find("object")
    fields = [f.findtext("name") or "" for f in query.findall("./field_list/object/item/object")]
    filters = [(f.findtext("name") or "", [v.findtext("name") or "" for v in f.findall("./fields/object/item/object")])
               for f in query.findall("./filter_list/object/item/object")]
    return fields, filters


class QueryFormsTest(Farm):
    def test_each_argument_form_sends_its_query(self):
        cases = [
            ((), [], []),
            (({"user": "x"},), [], [("user", ["x"])]),
            (({"id": 12},), [], [("id", ["12"])]),
            (({"fields": [{"value": "id"}]},), ["id"], []),
            ((["id", None], {"status": ("running", None)}), ["id", ""], [("status", ["running"])]),
            (("x", {"user": "y"}), [], []),
            ((["id"], "x"), ["id"], []),
            ((["id"], {"v": 2 ** 33}), ["id"], [("v", ["8589934592"])]),
            (({"filters": [{"name": "n", "fields": [{"value": "a"}]}, 1]},), [], [("n", ["a"])]),
            (({"filters": []},), [], []),
        ]
        with Peer(farm=True) as peer:
            for args, _, _ in cases:
                _vx.jobinfo(*args)
            seen = peer.requests(len(cases))
        self.assertEqual(len(seen), len(cases))
        for (args, fields, filters), request in zip(cases, seen):
            self.assertEqual(request["tag"], 100)
            self.assertEqual(sent_query(request), (fields, filters), args)

    def test_a_sequence_whose_items_raise_sends_nothing(self):
        class Raising(list):
            def __getitem__(self, i):
                raise ValueError("item %d" % i)

        with Peer(farm=True) as peer:
            with self.assertRaises(ValueError):
                _vx.jobinfo({"filters": Raising([{}])})
            with self.assertRaises(ValueError):
                _vx.submit(Raising([{}]), False)
            self.assertEqual(peer.requests(1, wait=0.5), [])


class InterruptTest(Farm):
    """Ctrl-C while a call waits on a stalled farm is raised by that call, whether the call
    would have raised or returned, and the module works on."""

    def setUp(self):
        Farm.setUp(self)
        # Far beyond what the stand-in farm takes to answer the checks after the
        # interrupts on a busy machine.
        _vx.settimeout(60000)
        self.handler = signal.signal(signal.SIGINT, signal.default_int_handler)

    def tearDown(self):
        signal.signal(signal.SIGINT, self.handler)
        Farm.tearDown(self)

    def outcome(self, peer, tag, call):
        """What call() came to with SIGINT sent once the peer has its request (of that tag)."""
        def interrupt():
            if peer.requests(1, wait=10, tag=tag):
                os.kill(os.getpid(), signal.SIGINT)

        sender = threading.Thread(target=interrupt)
        sender.start()
        return interrupted_call(call, sender.join)

    def test_ctrl_c_during_a_wait_is_raised_by_the_call(self):
        # Each query's first request stalls for far longer than the interrupt takes to
        # come (milliseconds, busy or not); unanswered, jobinfo would raise RuntimeError
        # and hostinfo return [].
        stalls = ["port=supervisor,tag=%d,nth=1,stall=20000" % tag for tag in (100, 101)]
        with Peer(*stalls, farm=True) as peer:
            for query, tag in [(_vx.jobinfo, 100), (_vx.hostinfo, 101)]:
                self.assertEqual((query.__name__, self.outcome(peer, tag, query)), (query.__name__, "interrupted"))
            self.assertEqual(_vx.jobinfo(), [])
            self.assertEqual([h["name"] for h in _vx.hostinfo()], ["render1"])


class LeakTest(Farm):
    def test_calls_leak_nothing(self):
        job = {"name": "n", "agenda": [{"name": "a"}], "env": {"A": "b"}, "package": [1, {"x": 2}]}
        leakcheck.flat(self, _vx.archivejob, (os.path.join(self.folder, "f"), job, 300))
        leakcheck.flat(self, _vx.archivejob, (os.path.join(self.folder, "f"), "job", 1))
        with Peer(farm=True):
            leakcheck.flat(self, _vx.submit, ([job, job, job], False), times=1000)
        big = dict(("key%d" % i, ["v%d" % i, i, None]) for i in range(200))
        with Peer("port=supervisor,tag=100,reply=4,gen=olderror:boom"):
            leakcheck.flat(self, _vx.jobinfo, (["id", "name"], big), times=1000)


if __name__ == "__main__":
    unittest.main()
