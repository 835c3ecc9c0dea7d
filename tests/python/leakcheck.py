"""Shows that a call of the module leaks nothing, without a debug interpreter.

flat(call, args, times) makes the call `times` times after a warm-up and requires that
nothing grew: the reference counts of each argument and of None, True and False, the
number of objects the collector tracks, and the bytes in use in the C heap (mallinfo2;
under the sanitizers, whose allocator it does not see, the resident size instead).
"""

import ctypes
import ctypes.util
import gc
import os
import sys

SANITIZED = os.environ.get("VX_TEST_SANITIZED") == "1"


class _MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks",
                 "fsmblks", "uordblks", "fordblks", "keepcost")]


_libc = ctypes.CDLL(ctypes.util.find_library("c"))
_libc.mallinfo2.restype = _MallInfo2


def heap_bytes():
    """Bytes the process holds: in use in the C heap, or resident under the sanitizers."""
    if SANITIZED:
        with open("/proc/self/statm") as statm:
            return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
    info = _libc.mallinfo2()
    return info.uordblks + info.hblkhd


def _snapshot(args):
    gc.collect()
    return ([sys.getrefcount(a) for a in args] +
            [sys.getrefcount(None), sys.getrefcount(True), sys.getrefcount(False)],
            len(gc.get_objects()), heap_bytes())


def flat(testcase, call, args=(), times=10000, slack_bytes=None):
    """Makes call(*args) `times` times; fails testcase when anything grew.

    Exceptions the call raises are swallowed: leaks on the failure path count too. The
    heap may move by slack_bytes (64 KiB, or 4 MiB of resident pages under the
    sanitizers) for allocator noise; a leak of one object per call passes that at once.
    """
    if slack_bytes is None:
        slack_bytes = (4 << 20) if SANITIZED else (64 << 10)
    args = tuple(args)

    def run(n):
        for _ in xrange(n):
            try:
                call(*args)
            except Exception:
                pass
        sys.exc_clear()

    run(min(times, 100))
    before_refs, before_objects, before_heap = _snapshot(args)
    run(times)
    after_refs, after_objects, after_heap = _snapshot(args)
    testcase.assertEqual(before_refs, after_refs, "reference counts of the arguments, None, True, False")
    testcase.assertEqual(before_objects, after_objects, "objects the collector tracks")
    testcase.assertLessEqual(after_heap - before_heap, slack_bytes,
                             "heap grew by %d bytes over %d calls" % (after_heap - before_heap, times))
