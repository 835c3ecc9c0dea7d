#!/usr/bin/env python3
"""Reads and writes message frames with nothing but zlib and struct, as a peer written
independently of the library would.

  wire_fixture.py check-frame FILE     prints the field ids of the framed message
  wire_fixture.py check-datagram FILE  the same for a datagram
  wire_fixture.py write-frame FILE     writes one framed message (see message())

A check fails (exit status 1, reason on stderr) unless the version byte is 2, the lengths
match the bytes exactly and the message is a whole packed record.
"""
import struct
import sys
import zlib


def fail(why):
    sys.stderr.write(why + "\n")
    sys.exit(1)


def field_ids(record):
    """Field ids of a packed record (format word 1, then the fields), in order."""
    if len(record) < 4 or struct.unpack(">i", record[:4])[0] != 1:
        fail("no format word")
    ids, pos = [], 4
    fixed = {1: 4, 2: 1, 5: 4, 6: 1, 7: 8}
    while pos < len(record):
        if len(record) - pos < 4:
            fail("field header cut at %d" % pos)
        fid, kind = struct.unpack(">hh", record[pos:pos + 4])
        pos += 4
        if kind in fixed:
            size = fixed[kind]
        elif kind == 3:
            size = 4 + struct.unpack(">i", record[pos:pos + 4])[0]
        elif kind == 4:
            size = 8 + struct.unpack(">i", record[pos + 4:pos + 8])[0]
        else:
            fail("unknown value type %d" % kind)
        if size < 0 or pos + size > len(record):
            fail("field %d overruns the record" % fid)
        ids.append(fid)
        pos += size
    return ids


def check_frame(data):
    if len(data) < 9 or data[0] != 2:
        fail("bad frame header")
    z, l = struct.unpack(">ii", data[1:9])
    if len(data) != 9 + z:
        fail("compressed length %d, body %d" % (z, len(data) - 9))
    body = zlib.decompress(data[9:])
    if len(body) != l:
        fail("length %d, restored %d" % (l, len(body)))
    return body


def check_datagram(data):
    if len(data) < 5 or data[0] != 2:
        fail("bad datagram header")
    n = struct.unpack(">i", data[1:5])[0]
    if len(data) != 5 + n:
        fail("length %d, payload %d" % (n, len(data) - 5))
    return data[5:]


def integer(fid, v):
    return struct.pack(">hhi", fid, 1, v)


def text(fid, s):
    b = s.encode()
    return struct.pack(">hhi", fid, 3, len(b)) + b


def nested(fid, code, body):
    return struct.pack(">hhii", fid, 4, code, len(body)) + body


def message():
    """A reply to a ping: tag 1, the sender's identity and an introduction (class 170)."""
    return (struct.pack(">i", 1) + integer(1, 1) + text(2, "alice") + text(5, "example.com") +
            nested(6, 155, text(1, "00:1B:63:84:45:E6")) + integer(4, 170) +
            nested(3, 170, text(1, "worker 7 ready")) + integer(7, 530) + text(8, "farm") +
            text(9, "east"))


def main():
    if len(sys.argv) != 3:
        fail(__doc__)
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "write-frame":
        body = message()
        packed = zlib.compress(body)
        with open(path, "wb") as f:
            f.write(bytes([2]) + struct.pack(">ii", len(packed), len(body)) + packed)
        return
    with open(path, "rb") as f:
        data = f.read()
    if mode == "check-frame":
        record = check_frame(data)
    elif mode == "check-datagram":
        record = check_datagram(data)
    else:
        fail(__doc__)
    print(",".join(str(i) for i in field_ids(record)))


if __name__ == "__main__":
    main()
