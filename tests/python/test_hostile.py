"""Arguments of the script's own classes whose code, run while the module reads them,
changes or frees what the module is reading: keys whose comparison replaces the dict
above, sequences that mutate or lie, mappings that drop themselves, finalisers and a
Python codec as the default encoding. Every case returns or raises (the process lives;
under the sanitizers, no report), and the arguments' reference counts are as before."""

import codecs
import gc
import os
import shutil
import signal
import sys
import tempfile
import time
import unittest
import weakref

import _vx
import testpeer

# What the hostile code of a case reaches: the containers it changes, by name. Held here
# from before the call to after the reference counts are compared, so that freeing an
# item of one of them leaves the counts of the arguments as they were.
SCENE = {}


# What the module reads after the hostile code freed it is made large enough that the
# interpreter takes its memory from the C heap, where the sanitizers see every use after
# free (its own small-object pool reuses freed blocks unseen): hostile objects carry
# padding slots, texts pass 512 bytes, dicts hold more than five keys, lists go on past
# the item whose reading frees them.
PAD = tuple("_pad%d" % i for i in range(100))
LONG = 1000


def fresh(text):
    """A str of its own (no constant of the code, so dropping it frees it); two
    characters or more."""
    return text[:1] + text[1:]


def long_text(text):
    return fresh(text + " " * LONG)


def fresh_u(text):
    return fresh(text).decode("ascii")


def long_u(text):
    return long_text(text).decode("ascii")


def padded(d, count=8):
    """d with enough more keys that its table lives in the C heap."""
    for i in range(count):
        d[fresh("padding%d" % i)] = fresh("pp")
    return d


def fresh_int(n):
    """An int of its own (past the shared small ints)."""
    return int(str(n))


# How many of the hostile actions made for the case at hand ran.
ACTIONS = {"made": 0, "ran": 0}


def action(change):
    ACTIONS["made"] += 1

    def run():
        ACTIONS["ran"] += 1
        change()

    return run


def pop(name, key):
    return action(lambda: SCENE[name].pop(key, None))


def put(name, key, value):
    return action(lambda: SCENE[name].__setitem__(key, value))


def clear(name):
    return action(lambda: SCENE[name].clear())


class Trap(object):
    """A dict key that hashes like name: the nth lookup of name in the dict it is in
    (counted from 1) runs action, which may free what the module took from that dict
    or the ones above it."""

    __slots__ = ("name", "action", "left", "armed") + PAD

    def __init__(self, name, action, nth=1):
        self.name, self.action, self.left = name, action, nth
        self.armed = False

    def __hash__(self):
        return hash(self.name)

    def __eq__(self, other):
        if self.armed and type(other) is str and other == self.name:
            self.left -= 1
            if self.left == 0:
                self.action()
        return False

    def __ne__(self, other):
        return not self.__eq__(other)


def trapped(name, action, items, nth=1):
    """A dict of items whose lookup of name runs action: the trap goes in first, so that
    the probe for name meets it before the real key."""
    trap = Trap(name, action, nth)
    d = {trap: 0}
    d.update(items)
    trap.armed = True
    return d


class DroppingMapping(object):
    """A mapping that is no dict; its keys() runs action (which drops it from its
    owner)."""

    __slots__ = ("action",) + PAD

    def __init__(self, action):
        self.action = action

    def keys(self):
        self.action()
        return ["k1", "k2"]

    def __getitem__(self, key):
        return fresh("value")

    def __len__(self):
        return 2


class MutatingList(list):
    """A list whose reads by index (and length) run action first."""

    __slots__ = ("action", "on") + PAD

    def __init__(self, items, action, on="getitem"):
        list.__init__(self, items)
        self.action, self.on = action, on

    def __getitem__(self, i):
        if self.on == "getitem":
            self.action()
        return list.__getitem__(self, i)

    def __len__(self):
        if self.on == "len":
            self.action()
        return list.__len__(self)

    def __iter__(self):
        self.action()
        return list.__iter__(self)


class LyingList(list):
    """A list whose length is a lie or raises."""

    __slots__ = ("length",) + PAD

    def __init__(self, items, length):
        list.__init__(self, items)
        self.length = length

    def __len__(self):
        if isinstance(self.length, Exception):
            raise self.length
        return self.length


class RaisingList(list):
    def __getitem__(self, i):
        raise ValueError("no item")


class MutatingDict(dict):
    """A dict whose Python-level readers change it; the module reads its storage."""

    def keys(self):
        self.clear()
        return []

    def items(self):
        self.clear()
        return []

    def __iter__(self):
        self.clear()
        return iter([])

    def __getitem__(self, key):
        self.clear()
        raise KeyError(key)


class Finalised(object):
    """An object whose finaliser runs action."""

    __slots__ = ("action",) + PAD

    def __init__(self, action):
        self.action = action

    def __del__(self):
        self.action()


class FinalisingList(list):
    """Each read by index gives a new Finalised: the module drops it once read."""

    __slots__ = ("action",) + PAD

    def __init__(self, items, action):
        list.__init__(self, items)
        self.action = action

    def __getitem__(self, i):
        list.__getitem__(self, i)
        return Finalised(self.action)


class Node(object):
    __slots__ = ("cycle", "__weakref__") + PAD


# Weak references whose callbacks are to run: one that is itself garbage never calls back.
CALLBACKS = []


def collected(action):
    """An action that leaves cyclic garbage whose collection runs action (a weakref
    callback); under the low threshold of the case the collector runs at the module's
    next allocation of a tracked object, or sooner."""

    def leave_garbage():
        node = Node()
        node.cycle = node
        CALLBACKS.append(weakref.ref(node, lambda _: action()))

    return leave_garbage


class Number(object):
    """Values whose numeric or text protocol raises or gives the wrong type."""

    def __init__(self, result):
        self.result = result

    def _give(self):
        if isinstance(self.result, Exception):
            raise self.result
        return self.result

    __int__ = __long__ = __index__ = __float__ = __str__ = __nonzero__ = lambda self: self._give()


class BadInt(int):
    def __int__(self):
        raise ValueError("no int")

    __index__ = __int__


class BadStr(str):
    def __str__(self):
        raise ValueError("no str")


HOSTILE_VALUES = [Number(ValueError("no")), Number("text"), Number(None), Number(2 ** 80), BadInt(7),
                  BadStr("abc")]


# A codec found by this name: while it is the default encoding (sys.setdefaultencoding,
# which the module's unicode reads use), each encoding first runs SCENE["codec"], when a
# case set one.
CODEC = "vx_hostile"


def encode_hostile(text, errors="strict"):
    if "codec" in SCENE:
        SCENE["codec"]()
    return text.encode("utf-8", errors), len(text)


codecs.register(lambda name: codecs.CodecInfo(encode_hostile, codecs.utf_8_decode, name=CODEC)
                if name == CODEC else None)


# ---- The cases: each shape builds its argument afresh and names in SCENE what its
# hostile code reaches. ----

def job_with(**items):
    job = {"name": fresh("hostile"), "priority": fresh_int(500)}
    job.update(items)
    SCENE["job"] = job
    return job


def unicode_dict(prefix, count=8):
    return dict((long_u("%s%d" % (prefix, i)), long_u("value%d" % i)) for i in range(count))


def children_freed_while_counted():
    # A child's lookup of "children" replaces the list of children above it.
    job = job_with()
    job["children"] = [trapped("children", put("job", "children", None), {"name": fresh("child")}),
                       {"name": fresh("second")}, {"name": fresh("third")}]
    return job


def children_freed_while_converted():
    job = job_with()
    job["children"] = [trapped("id", put("job", "children", None), {"name": fresh("child")}),
                       {"name": fresh("second")}, {"name": fresh("third")}]
    return job


def agenda_freed_while_converted():
    job = job_with()
    job["agenda"] = [trapped("name", pop("job", "agenda"), {"name": fresh("f1")}), {"name": fresh("f2")},
                     {"name": fresh("f3")}]
    return job


def tally_freed_while_read():
    job = job_with()
    job["cpustally"] = trapped("failed", pop("job", "cpustally"),
                               padded({"complete": fresh_int(5000), "killed": fresh_int(6000)}))
    return job


def package_dropped_by_keys():
    return job_with(package=DroppingMapping(pop("job", "package")))


def package_dropped_by_finaliser():
    return job_with(package=DroppingMapping(collected(pop("job", "package"))))


def package_inner_list_dropped():
    job = job_with()
    job["package"] = {"frames": MutatingList([fresh("f1"), fresh("f2")], pop("job", "package")),
                      "k": trapped("x", pop("job", "package"), {"x": fresh("xx")})}
    return job


def env_cleared_by_codec():
    env = unicode_dict("NAME")
    SCENE["env"] = env
    SCENE["codec"] = clear("env")
    return job_with(env=env)


def env_dropped_by_codec():
    SCENE["codec"] = pop("job", "env")
    return job_with(env=unicode_dict("NAME"))


def cwd_dropped_by_codec():
    SCENE["codec"] = pop("job", "cwd")
    return job_with(cwd=long_u("/work/dir"))


def agenda_mutating(on):
    def shape():
        items = [{"name": fresh("f1")}, {"name": fresh("f2")}]
        return job_with(agenda=MutatingList(items, pop("job", "agenda"), on))
    shape.__name__ = "agenda_mutating_" + on
    return shape


def agenda_finalised():
    return job_with(agenda=FinalisingList([{"name": fresh("f1")}, {"name": fresh("f2")}], pop("job", "agenda")))


def agenda_lying(length):
    def shape():
        return job_with(agenda=LyingList([{"name": fresh("f1")}], length))
    shape.__name__ = "agenda_lying_%r" % (length,)
    return shape


def agenda_raising():
    return job_with(agenda=RaisingList([{"name": fresh("f1")}]))


def job_of_hostile_values():
    keys = ["priority", "cpus", "name", "timesubmit", "sourcehost", "max_cpus"]
    return job_with(**dict(zip(keys, HOSTILE_VALUES)))


def mutating_dict_job():
    job = MutatingDict(name=fresh("md"), priority=fresh_int(300), env=MutatingDict(A=fresh("aa")),
                       agenda=[MutatingDict(name=fresh("f1"))])
    SCENE["job"] = job
    return job


JOB_SHAPES = [children_freed_while_counted, children_freed_while_converted, agenda_freed_while_converted,
              tally_freed_while_read, package_dropped_by_keys, package_dropped_by_finaliser,
              package_inner_list_dropped, env_cleared_by_codec, env_dropped_by_codec, cwd_dropped_by_codec,
              agenda_mutating("getitem"), agenda_mutating("len"), agenda_finalised, agenda_lying(10 ** 6),
              agenda_lying(ValueError("no length")), agenda_raising, job_of_hostile_values, mutating_dict_job]


def modify_job_freed():
    # The job dict under "job" is dropped from the modify dict by its own lookup.
    outer = {"priority": fresh_int(400)}
    SCENE["outer"] = outer
    outer["job"] = trapped("children", pop("outer", "job"), padded({"name": long_text("mod")}))
    return outer


def modify_agendatimeout_freed():
    # The second lookup of "agenda_timeout" (after "agendatimeout" was taken) drops it.
    outer = trapped("agenda_timeout", pop("outer", "agendatimeout"), {"agendatimeout": long_text("777")}, nth=2)
    SCENE["outer"] = outer
    return outer


def modify_package_dropped():
    outer = {}
    SCENE["outer"] = outer
    outer["package"] = DroppingMapping(pop("outer", "package"))
    return outer


def modify_env_dropped_by_codec():
    SCENE["outer"] = {"env": unicode_dict("NAME")}
    SCENE["codec"] = pop("outer", "env")
    return SCENE["outer"]


def modify_fields_mutating():
    outer = {}
    SCENE["outer"] = outer
    outer["fields"] = MutatingList([{"value": fresh("priority")}, {"value": fresh("notes")}],
                                   pop("outer", "fields"))
    return outer


def modify_hostile_values():
    outer = dict(zip(["priority", "notes", "max_cpus", "pgrp", "name", "cpus"], HOSTILE_VALUES))
    SCENE["outer"] = outer
    return outer


MODIFY_SHAPES = [modify_job_freed, modify_agendatimeout_freed, modify_package_dropped, modify_env_dropped_by_codec,
                 modify_fields_mutating, modify_hostile_values]


def keyed(kind, key, value_of, base):
    """A shape: a dict of base's items and value_of() under key, as SCENE["outer"]."""
    def shape():
        outer = dict(base)
        SCENE["outer"] = outer
        outer[key] = value_of()
        return outer
    shape.__name__ = "%s_%s_%s" % (kind, key, value_of.__name__)
    return shape


def names_mutating(key):
    def names_mutating():
        return MutatingList([fresh("12"), fresh("13")], pop("outer", key))
    return names_mutating


def names_finalised(key):
    def names_finalised():
        return FinalisingList([fresh("12"), fresh("13")], pop("outer", key))
    return names_finalised


def names_lying():
    return LyingList([fresh("12")], 10 ** 6)


def names_under_codec(key):
    def names_under_codec():
        SCENE["codec"] = pop("outer", key)
        return fresh_u("12")
    return names_under_codec


def filters_mutating():
    return MutatingList([{"name": fresh("user"), "fields": [{"value": fresh("bob")}]}], pop("outer", "filters"))


def filters_trapped():
    inner = trapped("sign", pop("outer", "filters"), {"name": fresh("user"), "fields": [{"value": fresh("bob")}]})
    return [inner, {"name": fresh("host")}, {"name": fresh("user")}]


def hostile_number():
    return Number(ValueError("no number"))


def command(key, value_of):
    return keyed("command", key, value_of, {"jobids": ["12", "13"], "action": 207})


COMMAND_SHAPES = [command("jobids", names_mutating("jobids")), command("jobids", names_finalised("jobids")),
                  command("jobids", names_lying), command("jobids", names_under_codec("jobids")),
                  command("workids", names_mutating("workids")), command("groups", names_mutating("groups")),
                  command("filters", filters_mutating), command("filters", filters_trapped),
                  command("limit", hostile_number), command("restrictions", lambda: BadInt(1))]


def filters_cleared_by_codec():
    # The filters of the positional form, their names and values unicode.
    filters = dict((long_u("name%d" % i), [long_u("v%d" % i), long_text("w%d" % i)]) for i in range(8))
    SCENE["filters"] = filters
    SCENE["codec"] = clear("filters")
    return filters


def filters_of_mutating_dict():
    filters = MutatingDict(user=[fresh("bob")], host=MutatingList([fresh("r1")], clear("filters")))
    SCENE["filters"] = filters
    return filters


FILTER_SHAPES = [filters_cleared_by_codec, filters_of_mutating_dict]


def fields_mutating():
    return MutatingList([{"value": fresh("name")}, {"value": fresh("user")}], pop("outer", "fields"))


def fields_trapped():
    return [trapped("sign", pop("outer", "fields"), {"value": fresh("name")}), {"value": fresh("user")},
            {"value": fresh("host")}]


def fields_lying():
    return LyingList([{"value": fresh("name")}], 10 ** 6)


def query(key, value_of):
    return keyed("query", key, value_of, {"fields": [{"value": "name"}]})


QUERY_SHAPES = [query("fields", fields_mutating), query("fields", fields_trapped), query("fields", fields_lying),
                query("filters", filters_mutating), query("filters", filters_trapped)]


def configs_cleared_by_codec():
    section = unicode_dict("key")
    SCENE["section"] = section
    SCENE["codec"] = clear("section")
    return {fresh("section"): section}


def configs_dropped_by_codec():
    SCENE["codec"] = pop("outer", "config")
    return {fresh("section"): unicode_dict("key")}


def configs_mutating():
    return {fresh("section"): MutatingDict(key=fresh("value"))}


def admin(key, value_of):
    return keyed("admin", key, value_of, {"method": "lock", "action": 1})


ADMIN_SHAPES = [admin("userlist", names_mutating("userlist")), admin("workers", names_mutating("workers")),
                admin("userlist", names_under_codec("userlist")), admin("filters", filters_mutating),
                admin("filters", filters_trapped), admin("config", configs_cleared_by_codec),
                admin("config", configs_dropped_by_codec), admin("config", configs_mutating),
                admin("username", hostile_number), admin("lock", lambda: BadStr("xx"))]


def section_cleared_by_codec():
    section = unicode_dict("key")
    SCENE["section"] = section
    SCENE["codec"] = clear("section")
    return section


def report(key, value_of):
    return keyed("report", key, value_of, padded({"id": 1, "status": "complete", "result": long_text("r")}))


def dropping_mapping(key):
    def dropping_mapping():
        return DroppingMapping(pop("outer", key))
    return dropping_mapping


def report_text_under_codec():
    SCENE["codec"] = clear("outer")
    return long_u("render1")


# The keys of reportwork, then of reportjob.
WORK_REPORT_SHAPES = [report("resultpackage", dropping_mapping("resultpackage")),
                      report("host", report_text_under_codec), report("status", report_text_under_codec),
                      report("pid", hostile_number), report("address", lambda: Number("1.2.3.4"))]
JOB_REPORT_SHAPES = [report("package", dropping_mapping("package")),
                     report("resultpackage", dropping_mapping("resultpackage")),
                     report("status", report_text_under_codec), report("id", hostile_number)]


def pathmap_cleared_by_codec():
    direct = unicode_dict("/from")
    SCENE["direct"] = direct
    SCENE["codec"] = clear("direct")
    return {"directmap": direct}


def pathmap_dropped_by_codec():
    outer = {"directmap": unicode_dict("/from")}
    SCENE["outer"] = outer
    SCENE["codec"] = pop("outer", "directmap")
    return outer


def pathmap_of_mutating_dict():
    return {"directmap": MutatingDict(a=fresh("/bb"))}


def package_value(value_of):
    """A package value under job["package"], with value_of() inside it."""
    def shape():
        return job_with(package={"frames": [fresh("f1"), value_of()], "name": fresh("pk")})
    shape.__name__ = "package_" + value_of.__name__
    return shape


def package_dropping():
    return DroppingMapping(pop("job", "package"))


def package_trapped():
    return trapped("k", pop("job", "package"), {"k": fresh("vv"), "j": fresh("ww")})


def package_under_codec():
    SCENE["codec"] = pop("job", "package")
    return {fresh_u("k1"): fresh("vv")}


PACKAGE_SHAPES = [package_value(v) for v in [package_dropping, package_trapped,
                                              package_under_codec, lambda: Number(ValueError("no"))]]


# ---- Lookups whose key comparison raises: a stored key hashes like the key looked up and
# its comparison raises SCENE["raise"]'s error, a ValueError or, by way of Ctrl-C's handler,
# a KeyboardInterrupt. ----

def interrupt():
    """Sends SIGINT to this process and runs on until Python's default handler raises its
    KeyboardInterrupt here (at the first check for pending handlers)."""
    os.kill(os.getpid(), signal.SIGINT)
    for _ in xrange(10 ** 8):
        pass
    raise AssertionError("SIGINT was not raised inside the comparison")


def raise_error():
    if SCENE["raise"] is KeyboardInterrupt:
        interrupt()
    raise SCENE["raise"]("comparison raised")


def raising(name, items):
    return trapped(name, action(raise_error), items)


def raising_at(key, items):
    """A shape: items in a dict whose lookup of key raises."""
    def shape():
        return raising(key, dict(items))
    shape.__name__ = "raising_at_" + key
    return shape


def raising_within(outer_key, inner_key, inner, base):
    """A shape: base's items, and under outer_key the value inner makes with a dict whose
    lookup of inner_key raises."""
    def shape():
        outer = dict(base)
        outer[outer_key] = inner(raising(inner_key, {inner_key: fresh("vv"), "name": fresh("nn")}))
        return outer
    shape.__name__ = "raising_within_%s_%s" % (outer_key, inner_key)
    return shape


JOB = {"name": "raising", "priority": 500}
RAISING_JOB_SHAPES = (
    [raising_at(key, dict(JOB, children=[{"name": "c"}], cwd="/tmp")) for key in ["name", "children", "cwd"]] +
    [raising_within("agenda", "name", lambda d: [d], JOB), raising_within("children", "name", lambda d: [d], JOB),
     raising_within("cpustally", "failed", lambda d: d, JOB),
     raising_within("subjobs", "status", lambda d: [d], JOB),
     raising_within("callbacks", "code", lambda d: [d], JOB),
     # A package dict: the key after the raising one must not be lost.
     raising_within("package", "keep", lambda d: d, JOB)])

RAISING_MODIFY_SHAPES = [raising_at("priority", {"priority": 3}), raising_at("job", {"job": dict(JOB)}),
                         raising_at("fields", {"fields": [{"value": "priority"}]}),
                         raising_at("agenda_timeout", {"agendatimeout": 7})]

# Its priority makes it a modify dict too.
COMMAND = {"jobids": ["12", "13"], "action": 207, "priority": 3}
RAISING_COMMAND_SHAPES = (
    [raising_at(key, dict(COMMAND, filters=[{"name": "user"}], workids=["12.1"], groups=["g"]))
     for key in ["action", "limit", "jobids", "workids", "groups", "filters"]] +
    [raising_within("filters", key, lambda d: [d], COMMAND) for key in ["sign", "fields"]] +
    [raising_within("filters", "value", lambda d: [{"name": "user", "fields": [d]}], COMMAND)])

RAISING_QUERY_SHAPES = (
    [raising_at(key, {"fields": [{"value": "name"}], "filters": [{"name": "user"}]})
     for key in ["fields", "filters"]] +
    [raising_within("fields", "value", lambda d: [d], {}),
     raising_within("filters", "name", lambda d: [d], {"fields": [{"value": "name"}]})])

ADMIN = {"method": "lock", "action": 1}
RAISING_ADMIN_SHAPES = (
    [raising_at(key, dict(ADMIN, lock="x", userlist=["u"], workers=["w"], config={"s": {"k": "v"}}))
     for key in ["lock", "action", "username", "method", "userlist", "workers", "config", "filters"]] +
    [raising_within("filters", "sign", lambda d: [d], ADMIN)])

REPORT = {"id": 1, "status": "complete", "result": "r"}
RAISING_WORK_REPORT_SHAPES = [raising_at(key, REPORT) for key in ["pid", "host", "address", "resultpackage"]] + [
    raising_within("resultpackage", "keep", lambda d: d, REPORT)]
RAISING_JOB_REPORT_SHAPES = [raising_at(key, REPORT) for key in ["id", "status", "package", "resultpackage"]]
RAISING_PATHMAP_SHAPES = [raising_at("directmap", {"directmap": {"/a": "/b"}})]


# ---- Questions about what the caller's object is, answered by the caller's own code: an
# old-style instance's __getattr__, which the sequence and mapping checks, the look for
# keys() and a number's conversion all run, or a Python codec as the default encoding, in
# which a unicode's text is read. Either raises SCENE["raise"]'s error. ----

class Proxy:
    """An old-style lazy proxy: asking it for any attribute it lacks raises."""

    def __init__(self, run):
        self.__dict__["run"] = run

    def __getattr__(self, name):
        self.run()
        raise AttributeError(name)


class KeyedProxy(Proxy):
    """A proxy with items of its own, so a mapping to the mapping check, asked for keys()."""

    def __getitem__(self, key):
        return fresh("vv")


class Count(object):
    """A number whose conversion raises. (An old-style proxy would not do: the interpreter's
    own conversion of one asks it for __trunc__ after __int__, whatever that raised.)"""

    def __init__(self, run):
        self.run = run

    def __int__(self):
        self.run()

    __long__ = __index__ = __int__


class Bare:
    """An old-style instance that is neither a sequence nor a mapping."""


class Opaque:
    """An old-style instance whose lookups find nothing, as Python's own objects say it."""

    def __getattr__(self, name):
        raise AttributeError(name)


def proxy(kind=Proxy):
    return kind(action(raise_error))


def encoding_raises(text):
    """A unicode whose encoding with the default codec raises."""
    SCENE["codec"] = action(raise_error)
    return fresh_u(text)


def asking(key, base, value_of=proxy, wrap=lambda v: v, label="proxy"):
    """A shape: base's items, and under key what value_of gives (wrapped)."""
    def shape():
        return dict(base, **{key: wrap(value_of())})
    shape.__name__ = "%s_under_%s" % (label, key)
    return shape


def the(value_of, label):
    """A shape that is the value itself."""
    def shape():
        return value_of()
    shape.__name__ = label
    return shape


ASKING_JOB_SHAPES = (
    [asking(key, JOB) for key in ["agenda", "p_agenda", "callbacks", "subjobs", "children", "package"]] +
    [asking("children", JOB, lambda: dict(JOB, agenda=proxy()), lambda child: [child], "child_with_proxy_agenda"),
     asking("package", JOB, lambda: proxy(KeyedProxy), label="keyed_proxy"),
     asking("package", JOB, wrap=lambda p: {"in": [p]}, label="proxy_inside"),
     asking("name", JOB, lambda: encoding_raises("name"), label="encoding_raises")])
ASKING_COMMAND_SHAPES = (
    [asking(key, dict(COMMAND, filters=[{"name": "user"}], workids=["12.1"], groups=["g"]))
     for key in ["jobids", "workids", "groups", "filters"]] +
    [asking("filters", COMMAND, wrap=lambda p: [{"name": "user", "fields": p}], label="proxy_fields"),
     asking("jobids", COMMAND, lambda: encoding_raises("12"), label="encoding_raises")])
ASKING_QUERY_SHAPES = (
    [asking(key, {"fields": [{"value": "name"}], "filters": [{"name": "user"}]}) for key in ["fields", "filters"]] +
    [asking("filters", {}, wrap=lambda p: [{"name": "user", "fields": p}], label="proxy_fields")])
ASKING_ADMIN_SHAPES = [asking(key, dict(ADMIN, lock="x", userlist=["u"], workers=["w"]))
                       for key in ["userlist", "workers", "filters"]]


class HostileArgumentsTest(unittest.TestCase):
    """Each family of methods that read containers, through the shapes that reach it."""

    @classmethod
    def setUpClass(cls):
        # The peer serves every case of the class: under the sanitizers on a busy machine
        # they take longer than its usual lifetime, so it lives as long as the file may run.
        cls.peer = testpeer.Peer(farm=True, lifetime=1500)
        _vx.setsupervisor("127.0.0.1")
        _vx.setlogpath("USE_SUPERVISOR")
        cls.dir = tempfile.mkdtemp(prefix="vx_hostile.")

    @classmethod
    def tearDownClass(cls):
        cls.peer.stop()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def tearDown(self):
        # The module still works after the family's cases.
        self.assertEqual([j["name"] for j in _vx.submit([{"name": "after"}], False)], ["after"])

    def sent(self):
        """The number of requests the peer logged, once its log stands still. Every request
        the peer answered is logged (Peer.requests); the wait is for one no answer follows."""
        count = len(self.peer.requests(wait=0))
        while True:
            time.sleep(0.02)
            now = len(self.peer.requests(wait=0))
            if now == count:
                return count
            count = now

    def run_case(self, name, method, args):
        """Calls method(*args) once, with the hostile codec as the default encoding and a
        collector that runs at almost every allocation of a tracked object. It returns or
        raises; when it raises nothing was sent; the arguments' reference counts are as
        they were."""
        # Numbers, None and the truth values are shared: their counts move with anything.
        held = [a for a in args if not isinstance(a, (int, long, type(None)))]
        before = [sys.getrefcount(a) for a in held]
        sent = self.sent()
        thresholds = gc.get_threshold()
        raised = None
        gc.set_threshold(1)
        try:
            with testpeer.default_encoding(CODEC):
                method(*args)
        except BaseException as e:  # KeyboardInterrupt among them
            raised = e
            # The traceback kept for the handled exception holds the frames of the code
            # that raised it, and with them the argument that code ran on.
            sys.exc_clear()
        finally:
            gc.set_threshold(*thresholds)
        gc.collect()
        after = [sys.getrefcount(a) for a in held]
        SCENE.clear()
        del CALLBACKS[:]
        self.assertEqual(after, before, name)
        if raised is not None:
            self.assertEqual(self.sent(), sent, "%s raised %r and sent" % (name, raised))
        return raised

    def run_table(self, shapes, calls, code_runs=True):
        """Each shape through each call. Where code_runs, the shape's hostile actions must
        have run (else the case shows nothing); the other tables hold shapes the method
        reads without running the caller's code."""
        for shape in shapes:
            for method, args_of in calls:
                SCENE.clear()
                ACTIONS.update(made=0, ran=0)
                name = "%s(%s)" % (method.__name__, shape.__name__)
                self.run_case(name, method, args_of(shape()))
                if code_runs and ACTIONS["made"]:
                    self.assertGreater(ACTIONS["ran"], 0, name + ": its hostile code did not run")

    def run_raising(self, shapes, calls, written=None):
        """Each shape through each call, its lookup raising ValueError, then Ctrl-C's
        KeyboardInterrupt: that exception comes out of the call, nothing sent (run_case) and
        nothing written at the path written."""
        handler = signal.signal(signal.SIGINT, signal.default_int_handler)
        try:
            for error in [ValueError, KeyboardInterrupt]:
                for shape in shapes:
                    for method, args_of in calls:
                        SCENE.clear()
                        ACTIONS.update(made=0, ran=0)
                        SCENE["raise"] = error
                        name = "%s(%s) with %s" % (method.__name__, shape.__name__, error.__name__)
                        raised = self.run_case(name, method, args_of(shape()))
                        self.assertEqual(ACTIONS["ran"], 1, name + ": the comparison did not raise")
                        self.assertIsInstance(raised, error, "%s gave %r" % (name, raised))
                        if written is not None:
                            self.assertFalse(os.path.exists(written), name + " wrote the file")
        finally:
            signal.signal(signal.SIGINT, handler)

    def test_lookups_whose_comparison_raises(self):
        archive = os.path.join(self.dir, "raising.xml")
        self.run_raising(RAISING_JOB_SHAPES, [(_vx.submit, lambda job: ([{"name": "first"}, job], False)),
                                              (_vx.archivejob, lambda job: (archive, job, 1)),
                                              (_vx.modify, lambda job: ({"job": job}, 12))], written=archive)
        self.run_raising(RAISING_MODIFY_SHAPES, [(_vx.modify, lambda d: (d, 12))])
        self.run_raising(RAISING_COMMAND_SHAPES, [(_vx.command, lambda d: (d,)), (_vx.kill, lambda d: (d,)),
                                                  (_vx.killwork, lambda d: (d,)), (_vx.hist, lambda d: (d,)),
                                                  (_vx.modify, lambda d: (d, 12))])
        self.run_raising(RAISING_QUERY_SHAPES, [(_vx.jobinfo, lambda d: (d,)), (_vx.hostinfo, lambda d: (d,)),
                                                (_vx.joborder, lambda d: (d,)), (_vx.hostorder, lambda d: (d,))])
        self.run_raising(RAISING_ADMIN_SHAPES, [(_vx.admincommand, lambda d: (d,))])
        self.run_raising(RAISING_WORK_REPORT_SHAPES, [(_vx.reportwork, lambda d: (d,))])
        self.run_raising(RAISING_JOB_REPORT_SHAPES, [(_vx.reportjob, lambda d: (d,))])
        self.run_raising(RAISING_PATHMAP_SHAPES, [(_vx.convertpath, lambda m: (fresh("/a/x"), m))])

    def test_checks_of_what_an_object_is_that_raise(self):
        """What the caller's object is, asked of its own code: the sequence check (a job's
        lists, submit's argument, command, query and admin lists), the mapping check and
        the look for keys() of a package, a number's conversion and a unicode's encoding."""
        archive = os.path.join(self.dir, "asking.xml")
        self.run_raising(ASKING_JOB_SHAPES, [(_vx.submit, lambda job: ([{"name": "first"}, job], False)),
                                             (_vx.archivejob, lambda job: (archive, job, 1)),
                                             (_vx.modify, lambda job: ({"job": job}, 12))], written=archive)
        self.run_raising([the(proxy, "proxy")],
                         [(_vx.submit, lambda p: (p, False)), (_vx.modify, lambda p: ({"fields": p}, 12))])
        self.run_raising([the(lambda: proxy(Count), "count")],
                         [(_vx.settimeout, lambda n: (n,)), (_vx.hostping, lambda n: ("h", n)),
                          (_vx.stdout, lambda n: (["12"], n, 5)), (_vx.waitfor, lambda n: ("t", n))])
        self.run_raising([the(lambda: encoding_raises("pw"), "encoding_raises")],
                         [(_vx.encryptpassword, lambda text: (text,))])
        self.run_raising(ASKING_COMMAND_SHAPES, [(_vx.command, lambda d: (d,)), (_vx.kill, lambda d: (d,)),
                                                 (_vx.killwork, lambda d: (d,)), (_vx.hist, lambda d: (d,)),
                                                 (_vx.stats, lambda d: (d,)), (_vx.modify, lambda d: (d, 12))])
        self.run_raising(ASKING_QUERY_SHAPES, [(_vx.jobinfo, lambda d: (d,)), (_vx.hostinfo, lambda d: (d,)),
                                               (_vx.joborder, lambda d: (d,)), (_vx.hostorder, lambda d: (d,))])
        self.run_raising(ASKING_ADMIN_SHAPES, [(_vx.admincommand, lambda d: (d,))])

    def test_objects_without_items_are_still_no_list(self):
        """An old-style instance without __getitem__ is no sequence, as before: submit
        refuses it as its argument, and as a job's list or a command's ids it is no list."""
        archive = os.path.join(self.dir, "bare.xml")
        for kind in [Bare, Opaque]:
            self.assertRaises(TypeError, _vx.submit, kind(), False)
            job = dict(JOB, agenda=kind(), children=kind())
            self.assertEqual(_vx.archivejob(archive, job, 1), 1, kind)
            back = _vx.recoverjob(archive)
            self.assertEqual((back["name"], back.get("agenda", []), back.get("children", [])),
                             (JOB["name"], [], []), kind)
            self.assertEqual([j["name"] for j in _vx.submit([job], False)], [JOB["name"]], kind)
            self.assertRaisesRegexp(RuntimeError, "both empty", _vx.kill, {"jobids": kind(), "action": 207})

    def test_job_dicts(self):
        archive = os.path.join(self.dir, "job.xml")
        self.run_table(JOB_SHAPES + PACKAGE_SHAPES,
                       [(_vx.submit, lambda job: ([job], False)), (_vx.archivejob, lambda job: (archive, job, 1)),
                        (_vx.modify, lambda job: ({"job": job}, 12))])

    def test_modify_dicts(self):
        self.run_table(MODIFY_SHAPES, [(_vx.modify, lambda d: (d, 12))])

    def test_command_dicts_and_id_lists(self):
        self.run_table(COMMAND_SHAPES, [(_vx.command, lambda d: (d,)), (_vx.kill, lambda d: (d,)),
                                        (_vx.killwork, lambda d: (d,)), (_vx.hist, lambda d: (d,)),
                                        (_vx.modify, lambda d: (dict(d, priority=3), 12))])
        self.run_table(FILTER_SHAPES, [(_vx.kill, lambda f: (f, 12, fresh("13"))), (_vx.stats, lambda f: (f, 12)),
                                       (_vx.workerlock, lambda f: (f, fresh("lock")))], code_runs=False)
        for ids_of in [lambda: MutatingList([fresh("12"), fresh("13")], clear("ids")),
                       lambda: LyingList([fresh("12"), fresh_u("13")], 10 ** 6)]:
            for method, args_of in [(_vx.stdout, lambda ids: (ids, 0, 5)),
                                    (_vx.deleteworkerresources, lambda ids: ("render1", ids))]:
                ids = SCENE["ids"] = ids_of()
                self.run_case(method.__name__, method, args_of(ids))

    def test_query_dicts_and_field_lists(self):
        self.run_table(QUERY_SHAPES, [(_vx.jobinfo, lambda d: (d,)), (_vx.hostinfo, lambda d: (d,)),
                                      (_vx.joborder, lambda d: (d,)), (_vx.hostorder, lambda d: (d,))])
        self.run_table(FILTER_SHAPES, [(_vx.jobinfo, lambda f: (["name", fresh_u("user")], f)),
                                       (_vx.hostinfo, lambda f: (f,))], code_runs=False)
        self.run_table([fields_lying, fields_mutating], [(_vx.jobinfo, lambda fields: (fields,))], code_runs=False)

    def test_admin_dicts(self):
        self.run_table(ADMIN_SHAPES, [(_vx.admincommand, lambda d: (d,))])
        self.run_table([section_cleared_by_codec, configs_mutating],
                       [(_vx.configDictToStr, lambda d: (d, fresh("template")))])

    def test_job_instance_dicts(self):
        self.run_table(WORK_REPORT_SHAPES, [(_vx.reportwork, lambda d: (d,))])
        self.run_table(JOB_REPORT_SHAPES, [(_vx.reportjob, lambda d: (d,))])
        self.run_table([pathmap_cleared_by_codec, pathmap_dropped_by_codec, pathmap_of_mutating_dict],
                       [(_vx.convertpath, lambda m: (fresh("/from1/x"), m))])
        self.run_case("requestwork()", _vx.requestwork, ())


if __name__ == "__main__":
    unittest.main()
