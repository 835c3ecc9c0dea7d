#!/usr/bin/env python3
"""Writes tests/config/data/config_oracle.txt: small generated configuration texts with
the options Python's configparser reads from them, for VxConfigTest to compare with.

Only texts on which both readers are meant to agree are generated: one section ("[s]"
is put in front for configparser only), no indented lines, no ":" or ";", plain keys,
one-word ASCII values, full-line "#" comments, every line ending in a line feed.

Run from the repository root: python3 tests/config/config_oracle.py
"""
import configparser
import os
import random

CASES = 300
rng = random.Random(20240611)

KEY_FIRST = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_"
KEY_REST = KEY_FIRST + "0123456789"
VALUE = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./-="
BLANKS = ["", " ", "  ", "\t", " \t"]


def word(first, rest, low, high):
    n = rng.randint(low, high)
    if n == 0:
        return ""
    return rng.choice(first) + "".join(rng.choice(rest) for _ in range(n - 1))


def line(keys):
    kind = rng.random()
    if kind < 0.1:
        return ""
    if kind < 0.2:
        return "#" + rng.choice(["", " ", "  "]) + word(VALUE, VALUE + " ", 0, 12)
    # Reuse a key now and then, so repeated settings are covered.
    key = rng.choice(keys) if keys and rng.random() < 0.3 else word(KEY_FIRST, KEY_REST, 1, 8)
    keys.append(key)
    value = word(VALUE, VALUE, 0, 8)
    return key + rng.choice(BLANKS) + "=" + rng.choice(BLANKS) + value + rng.choice(BLANKS)


def main():
    out = []
    for _ in range(CASES):
        keys = []
        text = "".join(line(keys) + "\n" for _ in range(rng.randint(1, 12)))
        parser = configparser.RawConfigParser(strict=False, delimiters=("=",), comment_prefixes=("#",))
        parser.optionxform = str
        parser.read_string("[s]\n" + text)
        out.append("=== case\n" + text + "=== expect\n")
        for key, value in parser.items("s"):
            out.append(key + "\t" + value + "\n")
        out.append("=== end\n")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "config_oracle.txt")
    with open(path, "w", newline="\n") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
