#!/usr/bin/env python3
"""Writes test vectors for the big-integer and password-encryption code.

Python's own integers are the oracle. Where the library's results depend on its sign
flag (a zero magnitude may carry a set flag, division truncates toward zero, a remainder
takes the dividend's sign, gcd and modinv run on those operators), the flag rules are
emulated here exactly, so every expected value is the exact text the library prints.

Usage: bigint_vectors.py [--seed N] [--out FILE]   (default seed 1, standard output)

Lines: an operation name, its operands, then the expected result; numbers are written as
the library prints them ("-" for a set flag, then "0" or eight hexadecimal digits per
32-bit word). Texts are given as the hexadecimal of their bytes ("-" for an empty one).
"""
import argparse
import math
import random
import sys


class L:
    """A number as the library holds it: a magnitude and a sign flag."""

    def __init__(self, neg, mag):
        self.neg = bool(neg)
        self.mag = mag

    @staticmethod
    def of(value):
        return L(value < 0, abs(value))

    def value(self):
        return -self.mag if self.neg else self.mag

    def text(self):
        return ("-" if self.neg else "") + magtext(self.mag)


def magtext(mag, digits=0):
    if mag == 0:
        body = "0"
    else:
        words = (mag.bit_length() + 31) // 32
        body = "%0*x" % (8 * words, mag)
    return body.rjust(digits, "0")


def add(a, b):
    if a.neg == b.neg:
        return L(a.neg, a.mag + b.mag)
    if a.mag < b.mag:
        return L(b.neg, b.mag - a.mag)
    return L(a.neg, a.mag - b.mag)


def sub(a, b):
    if a.neg != b.neg:
        return L(a.neg, a.mag + b.mag)
    if a.mag < b.mag:
        return L(not a.neg, b.mag - a.mag)
    return L(a.neg, a.mag - b.mag)


def mul(a, b):
    return L(a.neg != b.neg, a.mag * b.mag)


def div(a, b):
    return L(a.neg != b.neg, a.mag // b.mag if b.mag else 0)


def mod(a, b):
    return L(a.neg, a.mag % b.mag if b.mag else a.mag)


def gcd(a, b):
    f, g = a, b
    while True:
        if g.mag == 0:
            return f
        f = mod(f, g)
        if f.mag == 0:
            return g
        g = mod(g, f)


def modinv(a, m):
    t, r, c, u = m, a, L(False, 0), L(False, 1)
    while r.mag != 0:
        o = div(t, r)
        t, r = r, sub(t, mul(o, r))
        c, u = u, sub(c, mul(u, o))
    if c.value() < 0:
        c = add(c, m)
    return c


def modexp(x, e, m):
    if m.value() <= 0 or e.value() < 0:
        return L(False, 0)
    return L(False, pow(x.value() % m.value(), e.value(), m.value()))


# ---- the prime search and key creation

SMALL_PRIMES = []


def small_primes():
    if not SMALL_PRIMES:
        flags = [True] * 1601
        for i in range(2, 1600):
            if flags[i]:
                SMALL_PRIMES.append(i)
                if len(SMALL_PRIMES) == 200:
                    break
                for j in range(2 * i, 1600, i):
                    flags[j] = False
    return SMALL_PRIMES


def probable_prime(x):
    return all(x > 1 and pow(b, x - 1, x) == 1 for b in (2, 3, 5, 7))


def find_prime(start):
    while True:
        flags = [True] * 1600
        for p in small_primes():
            r = start % p
            for at in range(p - r if r else 0, 1600, p):
                flags[at] = False
        for offset in range(1600):
            if flags[offset] and probable_prime(start):
                return start
            start += 1


def seed_number(seed):
    value = 0
    for byte in seed:
        widened = byte if byte < 0x80 else byte - 0x100 + (1 << 32)
        value = value * 256 + widened
    return value


def create(seed1, seed2):
    s1, s2 = seed_number(seed1), seed_number(seed2)
    if s1 < 2 or s2 < 2:
        return None
    p, q = find_prime(s1), find_prime(s2)
    if p == q:
        return None
    if p > q:
        p, q = q, p
    e = 50001
    while math.gcd(p - 1, e) != 1 or math.gcd(q - 1, e) != 1:
        e += 2
    return p, q, p * q, e


def encrypt(text, n, e):
    out = []
    for at in range(0, len(text), 16):
        block = text[at:at + 16].ljust(16, b"\0")
        out.append(magtext(pow(int.from_bytes(block, "big"), e, n), 64))
    return "".join(out)


def carmichael_above(bound):
    """A Carmichael number (6k+1)(12k+1)(18k+1) whose three prime factors exceed bound:
    it passes the Fermat test to every base without a common factor."""
    def prime(x):
        return x > 1 and all(x % d for d in range(2, math.isqrt(x) + 1))
    k = bound // 6
    while not (6 * k + 1 > bound and prime(6 * k + 1) and prime(12 * k + 1) and prime(18 * k + 1)):
        k += 1
    return (6 * k + 1) * (12 * k + 1) * (18 * k + 1)


# ---- random operands

def magnitude(rng, bits):
    if bits == 0:
        return 0
    shape = rng.randrange(8)
    if shape == 0:
        return (1 << bits) - 1  # all ones: long carries and borrows
    if shape == 1:
        return 1 << (bits - 1)
    if shape == 2:
        return (1 << (bits - 1)) + rng.choice((1, -1)) * rng.randrange(1, 4) if bits > 3 else 1
    if shape == 3:  # whole zero words inside
        words = (bits + 31) // 32
        v = 0
        for _ in range(words):
            v = (v << 32) | rng.choice((0, 0xFFFFFFFF, rng.getrandbits(32)))
        return (v & ((1 << bits) - 1)) | (1 << (bits - 1))
    return rng.getrandbits(bits) | (1 << (bits - 1))


def number(rng, maxbits=600, signed=True):
    bits = rng.choice((0, rng.randrange(1, 33), rng.randrange(1, 65), rng.randrange(1, maxbits + 1),
                       rng.randrange(1, maxbits + 1)))
    v = L(False, magnitude(rng, bits))
    if signed:
        v.neg = rng.random() < 0.5  # a zero may carry the flag too
    return v


def hex_text(rng):
    chars = []
    for _ in range(rng.randrange(0, 90)):
        kind = rng.randrange(6)
        if kind < 3:
            chars.append(ord(rng.choice("0123456789abcdefABCDEF")))
        elif kind == 3:
            chars.append(ord("0"))
        elif kind == 4:
            chars.append(rng.choice(b" -+xXgG:\t\nz"))
        else:
            chars.append(rng.randrange(0x80, 0x100))
    return bytes(chars)


def hex_value(text):
    v = 0
    for c in text.decode("latin-1"):
        if c in "0123456789abcdefABCDEF":
            v = v * 16 + int(c, 16)
    return v


def texthex(data):
    return data.hex() if data else "-"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    lines = ["# big-integer vectors, seed %d" % args.seed]
    emit = lines.append

    binary = (("add", add), ("sub", sub), ("mul", mul), ("div", div), ("mod", mod))
    for name, op in binary:
        for _ in range(90):
            a, b = number(rng), number(rng)
            if name in ("div", "mod") and rng.random() < 0.1:
                b = L(rng.random() < 0.5, 0)
            if name in ("div", "mod") and rng.random() < 0.3:
                b = number(rng, 64)
            emit("%s %s %s %s" % (name, a.text(), b.text(), op(a, b).text()))

    for _ in range(60):
        a = number(rng, signed=False)
        emit("shl %s %s" % (a.text(), magtext(a.mag << 1)))
        emit("shr %s %s" % (a.text(), magtext(a.mag >> 1)))
        n = rng.choice((0, 1, 31, 32, 33, 64, rng.randrange(0, 700)))
        emit("shrn %s %d %s" % (a.text(), n, magtext(a.mag >> n)))

    for _ in range(60):
        a, b = number(rng), number(rng)
        emit("gcd %s %s %s" % (a.text(), b.text(), gcd(a, b).text()))
    for _ in range(60):
        m = L(False, max(2, magnitude(rng, rng.randrange(2, 601))))
        a = L(False, rng.randrange(1, m.mag))
        while math.gcd(a.mag, m.mag) != 1:
            a.mag = rng.randrange(1, m.mag)
        emit("modinv %s %s %s" % (a.text(), m.text(), modinv(a, m).text()))

    for i in range(120):
        bits = rng.randrange(1, 601)
        m = L(False, magnitude(rng, bits) | 1)
        if i % 2:
            m.mag &= ~1  # even moduli take the plain path
        if i % 20 == 3:
            m = L(False, 1)
        if i % 20 == 5:
            m = number(rng)
            m.neg = True
        if i % 20 == 7:
            m = L(rng.random() < 0.5, 0)
        x = number(rng, 2 * bits)
        e = number(rng, 600, signed=False)
        if i % 10 == 1:
            e = L(False, 0)
        if i % 20 == 9:
            e = L(True, rng.randrange(1, 1000))
        emit("modexp %s %s %s %s" % (x.text(), e.text(), m.text(), modexp(x, e, m).text()))

    for _ in range(60):
        text = hex_text(rng)
        emit("hex %s %d %s" % (texthex(text), len(text), magtext(hex_value(text))))

    # The prime search, key creation and encryption under the password key.
    carmichael = carmichael_above(1224)
    starts = [0, 1224, 1229, carmichael] + [rng.getrandbits(rng.randrange(12, 257)) for _ in range(6)]
    for start in starts:
        emit("find_prime %s %s" % (magtext(start), magtext(find_prime(start))))
    seeds = [(b"a", b"b"), (b"\x01", b"x"), (b"same", b"same"), (b"", b"key")]
    for _ in range(6):
        length = rng.randrange(1, 17)
        seeds.append((bytes(rng.randrange(1, 256) for _ in range(length)),
                       bytes(rng.randrange(1, 256) for _ in range(rng.randrange(1, 17)))))
    for s1, s2 in seeds:
        key = create(s1, s2)
        result = "refused" if key is None else " ".join(magtext(v) for v in key)
        emit("create %s %s %s" % (texthex(s1), texthex(s2), result))

    n = int("3b81f4c6a2d09e57c3f6a1b8d4e2095c7a6f3e1d8b4c2a90f5e7d3c1b9a8f064", 16)
    e = int("5354f7e4", 16)
    texts = [b"", b"\xe9", b"p" * 16, b"p" * 17, b"\0" * 16]
    for _ in range(12):
        texts.append(bytes(rng.randrange(0, 256) for _ in range(rng.randrange(1, 70))))
    for text in texts:
        emit("encrypt %s %s" % (texthex(text), encrypt(text, n, e) or "-"))

    data = "\n".join(lines) + "\n"
    if args.out:
        with open(args.out, "w") as f:
            f.write(data)
    else:
        sys.stdout.write(data)


if __name__ == "__main__":
    main()
