/*
 * Feeds Python converters with values grown from fuzz bytes, using an embedded Python source and a
 * few C++ helpers around it. A target calls fuzzPyStart once, which loads the builder and then the
 * target's own source into the interpreter. After that, each input goes through fuzzPyStack: the
 * bytes become a Python string, build turns them into a list of values, and a named shaper derives
 * a second list from both. The two sides meet only in the namespace of __main__, where the
 * functions, the SHARE and HOSTILE switches and the victim bookkeeping live. A failed check ends
 * the process.
 */
#ifndef VX_FUZZ_FUZZPYVALUES_H
#define VX_FUZZ_FUZZPYVALUES_H

#include <Python.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "python/VxPyRef.h"
#include "tests/python/EmbeddedPython.h"

// Python source of the fuzz targets that feed the module's converters: build(data), a
// small stack machine over the bytes that makes Python values of every kind's edges,
// subclasses, a mapping class, deep, shared and self-holding containers, and returns the
// stack of what it made. Shared pairs count what they unfold to unless a target sets
// SHARE. A target that sets HOSTILE also gets objects whose code, run while the module
// reads them, changes or frees what is being read (see below).
const char* const FuzzPyValueBuilder = R"(
import codecs, gc, os, sys, weakref
sys.stdout = open(os.devnull, 'w')
sys.setrecursionlimit(2000)

class IntSub(int): pass
class LongSub(long): pass
class StrSub(str): pass
class ListSub(list): pass
class TupleSub(tuple): pass
class DictSub(dict): pass
class Mapping(object):
    def __init__(self, d): self.d = d
    def __getitem__(self, k): return self.d[k]
    def keys(self): return [k for k in self.d.keys() if isinstance(k, str)]

EDGES = [0, 1, -1, 2**31 - 1, -2**31, 2**31, -2**31 - 1, 2**32 + 12, 2**63 - 1, -2**63,
         2**63, 2**100, -2**100, True, False, 12L, -7L, 0L]

def key_of(k, j):
    return k if isinstance(k, (str, unicode, int, long)) else 'k%d' % j

# The nodes a value unfolds to, summed over the stack, stay below this: shared containers
# unfold, and a value near the converters' node budget costs seconds to pack under the
# sanitizers. That budget's own error is the unit tests' business.
UNFOLDED = 20000
# A self-holding list unfolds until the converters' nesting bound.
LOOP = 2 * 4097
# Whether op 11 with the argument's high bit replaces the top value by a pair that holds
# it twice, counting it once (what the pair costs to hold) rather than twice (what it
# unfolds to): set by targets whose converters bound what they unfold, so that a few
# dozen levels of such pairs (job dicts whose children are one dict twice) reach those
# bounds.
SHARE = False

# Hostile objects, made by the op bytes 0xf0 to 0xff when a target sets HOSTILE (those
# bytes are otherwise op 15). Each carries an Act, what its code does when the module
# reads it (a key's __eq__ in a lookup, a list's __len__ or __getitem__, a mapping's
# keys(), a number's __int__, a finaliser, the default encoding's codec): 0 empties its
# victim, 1 sets every item of the victim to None, 2 raises HostileError (a TypeError,
# which every reader's caller accepts), 3 leaves cyclic garbage whose weakref callback
# empties the victim when the collector runs. It acts on every first to third call.
# The victim is the container the object is (a list) or sits in (a key's dict), or, for
# the others, the first list or dict built around it. Victims are held in VICTIMS for
# the input, so that freeing the object that names one changes no count. Each reference
# a victim drops to an object the targets count references of (the values the stack ends
# with) goes to GRAVE, so those counts do not move either: the keys and values of one
# emptied, the items or values, not the keys, of one set to None. Anything else it held
# is freed.
HOSTILE = False

class HostileError(TypeError): pass

VICTIMS, PENDING, GRAVE, WATCHED, CODEC_ACTS, CALLBACKS = [], [], [], set(), [], []

class Node(object): pass

def strip(at, kind):
    if at is None: return
    victim = VICTIMS[at]
    if isinstance(victim, dict):
        held = dict.items(victim)
        if kind == 0:
            dict.clear(victim)
            dropped = [x for pair in held for x in pair]
        else:
            # The keys stay in the dict; only the values go.
            for k in dict.keys(victim): dict.__setitem__(victim, k, None)
            dropped = [v for _, v in held]
        GRAVE.extend(x for x in dropped if id(x) in WATCHED)
    elif isinstance(victim, list):
        held = list(list.__iter__(victim))
        if kind == 0: list.__delslice__(victim, 0, len(held))
        else: list.__setslice__(victim, 0, len(held), [None] * len(held))
        GRAVE.extend(x for x in held if id(x) in WATCHED)

class Act(object):
    def __init__(self, a):
        self.kind, self.period, self.calls, self.at = (a >> 4) % 4, 1 + (a >> 6) % 3, 0, None
    def aim(self, victim):
        if isinstance(victim, (list, dict)):
            VICTIMS.append(victim)
            self.at = len(VICTIMS) - 1
    def __call__(self):
        self.calls += 1
        if self.calls % self.period: return
        if self.kind == 2: raise HostileError('hostile')
        if self.kind == 3:
            node = Node(); node.cycle = node
            CALLBACKS.append(weakref.ref(node, lambda _, at=self.at: strip(at, 0)))
        else:
            strip(self.at, self.kind)

def quiet(act):
    try: act()
    except HostileError: pass

KNOWN = ('id name children agenda p_agenda subjobs callbacks cpustally todotally env cwd package '
         'directmap filters fields jobids workids groups job agendatimeout agenda_timeout value sign '
         'userlist workers config lock action status host result resultpackage priority').split()

class Trap(object):
    # A dict key hashing like a key the readers look up; once armed, a comparison with it
    # runs its act. It goes in first, so that the probe for the key meets it.
    def __init__(self, name, act): self.name, self.act, self.armed = name, act, False
    def __hash__(self): return hash(self.name)
    def __eq__(self, other):
        if self.armed and type(other) is str and other == self.name: self.act()
        return False
    def __ne__(self, other): return not self.__eq__(other)

class HostileList(list):
    # hooks: 1 __getitem__ and 2 __len__ run the act, 4 __iter__ runs it quietly (the
    # targets' own helpers iterate values), 8 __len__ says 1000 more than it holds. Its
    # errors are all HostileError.
    def __init__(self, items, act, hooks):
        list.__init__(self, items); self.act, self.hooks = act, hooks
    def __getitem__(self, i):
        if self.hooks & 1: self.act()
        try: return list.__getitem__(self, i)
        except IndexError: raise HostileError('past the end')
    def __len__(self):
        if self.hooks & 2: self.act()
        return list.__len__(self) + (1000 if self.hooks & 8 else 0)
    def __iter__(self):
        if self.hooks & 4: quiet(self.act)
        return list.__iter__(self)

class HostileMapping(Mapping):
    def __init__(self, d, act): Mapping.__init__(self, d); self.act = act
    def keys(self):
        self.act()
        return Mapping.keys(self)
    def __getitem__(self, k):
        try: return Mapping.__getitem__(self, k)
        except KeyError: raise HostileError('gone')

class HostileNumber(object):
    # Its number and text protocols run its act and give the wrong type.
    def __init__(self, act, wrong): self.act, self.wrong = act, wrong
    def give(self):
        self.act()
        if isinstance(self.wrong, Exception): raise self.wrong
        return self.wrong
    __int__ = __long__ = __index__ = __float__ = __str__ = __nonzero__ = give

class Finalised(object):
    # Its end runs its act, through a weakref callback: a cycle holding an object with
    # __del__ would never be freed, and the inputs make many.
    def __init__(self, act): CALLBACKS.append(weakref.ref(self, lambda _: quiet(act)))

class HostileCodec(object):
    # The default encoding while HOSTILE: ascii, but each encoding first runs the acts of
    # the unicode texts made so far.
    NAME = 'vx_fuzz_hostile'
    @staticmethod
    def encode(text, errors='strict'):
        for act in list(CODEC_ACTS): quiet(act)
        return text.encode('ascii', errors), len(text)
    decode = staticmethod(codecs.ascii_decode)
    @classmethod
    def search(cls, name):
        if name == cls.NAME: return codecs.CodecInfo(cls.encode, cls.decode, name=cls.NAME)

def hostile_codec():
    if sys.getdefaultencoding() == HostileCodec.NAME: return
    codecs.register(HostileCodec.search)
    out, err = sys.stdout, sys.stderr
    reload(sys)  # gives back setdefaultencoding
    sys.stdout, sys.stderr = out, err
    sys.setdefaultencoding(HostileCodec.NAME)

def hostile(op, a, pop):
    # The object of hostile op (0..15) and argument a, with its weight; items are taken
    # from the stack through pop.
    act, kind = Act(a), op % 6
    if kind == 0:
        items, w = pop(2 * (a % 4))
        trap = Trap(KNOWN[(a + op) % len(KNOWN)], act)
        made = {trap: None}
        made.update((key_of(items[2 * j], j), items[2 * j + 1]) for j in range(len(items) // 2))
        trap.armed = True
        act.aim(made)
    elif kind == 1:
        items, w = pop(a % 5)
        made = HostileList(items, act, (a + op) & 15)
        act.aim(made)
    elif kind == 2:
        items, w = pop(a % 3)
        made = HostileMapping(dict(('k%d' % j, x) for j, x in enumerate(items)), act)
    else:
        items, w = [], 0
        if kind == 3: made = HostileNumber(act, [HostileError('wrong'), 'text', None, 2 ** 70, 1.5][a % 5])
        elif kind == 4: made = Finalised(act)
        else:
            made = u'hostile%d' % a * (1 + a % 3)
            CODEC_ACTS.append(act)
    adopt(made if kind != 2 else made.d, items)
    if act.at is None: PENDING.append((act, id(made)))
    return made, 1 + w

def adopt(container, items):
    # Aims the pending acts of the items at the container built around them.
    ids = set(id(x) for x in items)
    for entry in list(PENDING):
        if entry[1] in ids and isinstance(container, (list, dict)):
            entry[0].aim(container)
            PENDING.remove(entry)

def build(data):
    del VICTIMS[:], PENDING[:], GRAVE[:], CODEC_ACTS[:], CALLBACKS[:]
    WATCHED.clear()
    if HOSTILE: hostile_codec()
    stack, ws = [], []
    i, n = 0, len(data)
    def arg():
        return ord(data[i]) if i < n else 0
    def push(v, w):
        if sum(ws) + w <= UNFOLDED:
            stack.append(v); ws.append(w)
    def pop(m):
        m = min(m, len(stack))
        items, weight = stack[len(stack) - m:], sum(ws[len(ws) - m:])
        del stack[len(stack) - m:]; del ws[len(ws) - m:]
        return items, weight
    while i < n and len(stack) < 64:
        op = ord(data[i]); i += 1
        a = arg(); i += 1
        if HOSTILE and op >= 0xf0:
            push(*hostile(op - 0xf0, a, pop))
            continue
        op %= 16
        if op == 0: push(EDGES[a % len(EDGES)], 1)
        elif op == 1: push(data[i:i + a % 16], 1); i += a % 16
        elif op == 2: push(data[i:i + a % 8].decode('latin-1'), 1); i += a % 8
        elif op == 3: push(None, 1)
        elif op == 4: push(a / 7.0, 1)
        elif op == 5:
            kind = [IntSub, LongSub, StrSub][a % 3]
            push(kind(EDGES[a % 10]) if kind is not StrSub else StrSub(chr(a)), 1)
        elif op in (6, 7, 13):
            items, w = pop(min(a % 5, len(stack)))
            made = [list, tuple, ListSub, TupleSub][(op == 7) + 2 * (op == 13) + (a & 1) * (op == 13)](items)
            adopt(made, items)
            push(made, 1 + w)
        elif op in (8, 9):
            items, w = pop(2 * min(a % 4, len(stack) // 2))
            d = (DictSub if a & 0x80 else dict)((key_of(items[2 * j], j), items[2 * j + 1]) for j in range(len(items) // 2))
            adopt(d, items)
            push(d if op == 8 else Mapping(d), 1 + w)
        elif op == 10 and stack: push(stack[-1], ws[-1])
        elif op == 11 and stack and SHARE and a & 0x80:
            (v,), w = pop(1)
            push([v, v], 1 + w)
        elif op == 11 and stack: push([stack[-1], stack[-1]], 1 + 2 * ws[-1])
        elif op == 12 and stack:
            (v,), w = pop(1)
            levels = a if a < 240 else 4000 + (a - 240) * 10
            for _ in xrange(levels): v = [v]
            push(v, w + levels)
        elif op == 14 and stack:
            (v,), w = pop(1)
            v = [v]; v.append(v); push(v, LOOP * (1 + w))
        elif op == 15 and stack:
            (v,), w = pop(1)
            for _ in xrange(a % 4):
                if sum(ws) + 1 + 2 * w > UNFOLDED: break
                v = [v, v]; w = 1 + 2 * w
            push(v, w)
    # Values dropped on the way (past the size cap, or popped) may hold cycles that still
    # refer to what the stack holds: collected now, so that no collection during the
    # conversions changes the reference counts the oracles compare.
    gc.collect()
    WATCHED.update(id(v) for v in stack)
    return stack
)";

// A value of __main__, borrowed.
inline PyObject* fuzzPyGlobal(const char* name) {
    // All three calls hand out borrowed references, so nothing here is released by the caller, and
    // the result stays valid only while __main__ keeps the name bound to that object. A name that
    // is not defined comes back null with no exception set.
    return PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name);
}

// Aborts, printing the pending exception if one is, unless ok.
inline void fuzzPyCheck(bool ok) {
    // An explicit test rather than assert, so the checks stay in force in builds that define
    // NDEBUG.
    if (!ok) {
        // Must come before the abort, which would lose the traceback. The builder points only
        // sys.stdout at the null device, so a traceback written to sys.stderr still shows. The
        // guard is there because many failures carry no exception, such as a changed reference
        // count or a result of the wrong type.
        if (PyErr_Occurred()) PyErr_Print();
        // Ends the process by a signal, without running destructors or exit handlers, so a fuzzing
        // driver sees the input as a crash.
        std::abort();
    }
}

// What a road reads: the value builder's stack made from the bytes, and the list that
// shaper (a function of __main__ taking the bytes and the stack) makes of it.
struct FuzzPyStack {
    // The very list build returns, not a copy. Holding it keeps its items alive, which the builder
    // relies on: WATCHED stores their ids, and an id stands for an object only as long as that
    // object lives.
    VxPyRef values;
    // Its items usually refer to the same objects as values, so reading both lists meets an object
    // more than once. Declared second, it is destroyed first, while values still holds its own
    // references.
    VxPyRef shaped;
};

// Needs fuzzPyStart to have run, with a source that defines shaper. The size is passed explicitly,
// so zero bytes in the input are kept. Finish with one result before asking for the next: hostile
// acts name their victims by index into the module-wide VICTIMS, which build empties on entry, so
// an act left from an earlier stack would no longer find its own victim.
inline FuzzPyStack fuzzPyStack(const uint8_t* data, size_t size, const char* shaper) {
    VxPyRef input(
        PyString_FromStringAndSize(reinterpret_cast<const char*>(data), static_cast<Py_ssize_t>(size)));
    // Filled in two steps, each checked before the next, because the shaper takes the finished
    // stack as its argument.
    FuzzPyStack out;
    // The closing nullptr ends the variadic argument list. As an example, the bytes 00 02 03 00 06
    // 02 are read as pairs of operation and argument: 0 with 2 pushes EDGES[2], which is -1; 3
    // pushes None; 6 with 2 pops both and pushes them as a list. The stack returned is then [[-1,
    // None]]. The loop stops once 64 values are on the stack, and an empty input gives an empty
    // list, which is a valid result.
    out.values = VxPyRef(PyObject_CallFunctionObjArgs(fuzzPyGlobal("build"), input.get(), nullptr));
    // Has to come before the shaper call. A null here would be taken for the end of that call's
    // argument list, and the shaper would run with one argument instead of two, hiding the
    // exception that build raised.
    fuzzPyCheck(out.values && PyList_Check(out.values.get()));
    // The shaper gets the stack object itself, so one that added or removed items would change
    // values as well. How many items come back is up to the shaper: instance_shaped makes three
    // for each stack value, so the one-value stack above gives a list of three.
    out.shaped =
        VxPyRef(PyObject_CallFunctionObjArgs(fuzzPyGlobal(shaper), input.get(), out.values.get(), nullptr));
    // Catches a shaper that raised, and also one that ran through without returning its list,
    // since Python then gives back None.
    fuzzPyCheck(out.shaped && PyList_Check(out.shaped.get()));
    // From here on both members are non-null lists, which lets a road walk them with
    // PyList_GET_SIZE and PyList_GET_ITEM, macros that do no type check of their own.
    return out;
}

// Whether two packings of a record, the second from its decoded copy, say the same. A
// hash writes its entries in slot order, which follows the order they went in, so the
// copy may list them in another order: its bytes are then the same bytes rearranged.
inline bool fuzzPySamePacking(const std::string& first, const std::string& second) {
    // Spares the two copies and sorts whenever the entries came out in the same order.
    if (first == second) return true;
    // Sorting works in place and the arguments are const, so it is done on copies.
    std::string a = first, b = second;
    // Whether char is signed changes the sorted order but not the outcome, as both copies are
    // sorted by the same rule.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Equal here means the same length and the same number of each byte value. For example,
    // k1v1k2v2 and k2v2k1v1 both sort to 1122kkvv and match, while a lost, added or altered byte
    // makes them differ. Where bytes sit is not compared, so a caller whose record has a fixed
    // order should compare the strings directly, as repacks does for work items and subjobs.
    return a == b;
}

// Starts the interpreter with the value builder and the target's own source.
inline void fuzzPyStart(const char* setup) {
    // Comes first, as the sources below need a running interpreter.
    startPython();
    // The builder must run before the target's source, because it sets SHARE and HOSTILE to False.
    // Run the other way round, it would overwrite what the target had chosen. Any text returned
    // counts as a failure and aborts at startup, before an input is read.
    fuzzPyCheck(runPython(FuzzPyValueBuilder).empty());
    // This source may use the builder's names and has to define the shaper later passed to
    // fuzzPyStack. Switches it sets still take effect although build is already defined, since
    // build looks them up as globals on each call. The hostile default encoding is likewise
    // installed by the first build, not here.
    fuzzPyCheck(runPython(setup).empty());
}

#endif
