#!/usr/bin/env python3
"""Writes the binary form of an assignment as a worker sends it, straight from the
record layouts (field header: int16 id, int16 value type; ints big-endian int32; texts
an int32 length and the bytes; nested records the class code, an int32 length and the
body; flags one byte), without the library. Prints the packed bytes as hex, 32 a line;
VxAssignmentTest embeds the output."""
import struct


def tag(field, kind):
    return struct.pack(">hh", field, kind)


def integer(field, value):
    return tag(field, 1) + struct.pack(">i", value)


def text(field, value):
    data = value.encode()
    return tag(field, 3) + struct.pack(">i", len(data)) + data


def flag(field, value):
    return tag(field, 6) + bytes([value])


def nested(field, code, body):
    return tag(field, 4) + struct.pack(">ii", code, len(body)) + body


JOB, SUBJOB, WORK, WORK_LIST, ADDRESS, TIME = 1, 4, 14, 15, 13, 33
STATS, STRING_LIST, STRING_HASH, WORK_HASH, VARIABLE_HASH, PATH_MAP = 42, 55, 56, 70, 122, 154


def work(name, item_id):
    # name 1, pid 6 (the owning job), id 8
    return text(1, name) + integer(6, 4711) + integer(8, item_id)


agenda = integer(1, 3) + b"".join(
    nested(10, WORK, work(name, n)) for n, name in enumerate(["f1", "f2", "f3"]))
# id 1, name 8, agenda 11, label 27
job = integer(1, 4711) + text(8, "shot") + nested(11, WORK_LIST, agenda) + text(27, "render")
# id 1, pid 2, host 3
subjob = integer(1, 2) + integer(2, 4711) + text(3, "node7")
# jobid 1, subid 2, maxthreads 3
stats = integer(1, 4711) + integer(2, 2) + integer(3, 8)
work_hash = integer(1, 1) + text(10, "4711:f2") + nested(30, WORK, work("f2", 1))
path_map = (nested(1, STRING_HASH, integer(1, 1) + text(10, "/mnt/a") + text(30, "/net/a")) +
            nested(2, STRING_LIST, integer(1, 1) + text(10, "/mnt/a")))

assignment = b"".join([
    nested(1, JOB, job),
    nested(2, SUBJOB, subjob),
    integer(3, 9001),
    integer(4, 9002),
    nested(5, STATS, stats),
    integer(6, 100),
    integer(7, 200),
    nested(8, WORK_HASH, work_hash),
    flag(9, 1),
    nested(10, TIME, integer(1, 1700000000)),
    nested(11, VARIABLE_HASH, integer(1, 0)),
    nested(12, ADDRESS, integer(1, 0x0A000105)),
    integer(13, 10),
    integer(14, 20),
    nested(15, PATH_MAP, path_map),
    text(16, "/mnt/a"),
    integer(17, 5),
])
packed = struct.pack(">i", 1) + assignment
hexed = packed.hex()
for i in range(0, len(hexed), 64):
    print(hexed[i:i + 64])
