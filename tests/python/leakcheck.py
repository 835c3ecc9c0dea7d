"""Shows that a call of the module leaks nothing, without a debug interpreter.

flat(call, args, times) makes the call `times` times after a warm-up and requires that
nothing grew: the reference counts of each argument and of None, True and False, the
number of objects the collector tracks, and the bytes in use in the C heap (mallinfo2;
under the sanitizers, whose allocator replaces the C library's, that allocator's own
count of bytes in use).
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
    """Bytes in use in the C heap."""
    if SANITIZED:
        return _sanitizer_allocated()
    info = _libc.mallinfo2()
    return info.uordblks + info.hblkhd


if SANITIZED:
    _sanitizer_allocated = ctypes.CDLL(None).__sanitizer_get_current_allocated_bytes
    _sanitizer_allocated.restype = ctypes.c_size_t


def _snapshot(watched, refs, counts, at):
    """Stores the reference counts of the watched objects in refs and the tracked objects
    and heap bytes in counts[at], counts[at + 1], creating no tracked object itself."""
    gc.collect()
    counts[at] = len(gc.get_objects())
    counts[at + 1] = heap_bytes()
    for i in xrange(len(watched)):
        refs[i] = sys.getrefcount(watched[i])


def flat(testcase, call, args=(), times=10000, slack_bytes=64 << 10):
    """Makes call(*args) `times` times; fails testcase when anything grew.

    Exceptions the call raises are swallowed: leaks on the failure path count too. The
    heap may move by slack_bytes for allocator noise; a leak of one small object per call
    passes 64 KiB at once.
    """
    args = tuple(args)

    def run(n):
        for _ in xrange(n):
            try:
                call(*args)
            except Exception:
                pass
        sys.exc_clear()

    watched = args + (None, True, False)
    before = [0] * len(watched)
    after = [0] * len(watched)
    counts = [0] * 4
    run(min(times, 100))
    _snapshot(watched, before, counts, 0)
    run(times)
    _snapshot(watched, after, counts, 2)
    testcase.assertEqual(before, after, "reference counts of the arguments, None, True, False")
    # Fewer is no leak: a container the collector stops tracking once it holds only
    # atoms, an exception of an earlier test let go.
    testcase.assertLessEqual(counts[2], counts[0], "objects the collector tracks")
    grown = counts[3] - counts[1]
    testcase.assertLessEqual(grown, slack_bytes, "heap grew by %d bytes over %d calls" % (grown, times))
