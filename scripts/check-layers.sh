#!/usr/bin/env bash
# Fails when a source file includes from a folder above its own. The library's folders
# form layers, lowest first:
#   core expr config job farm net crypto api python
# A file may include from its own folder and the ones below it, never from tests/.
# A test under tests/<folder>/ may include from that folder and the ones below it, and
# the shared fixtures of tests/support/; the fixtures may include from any layer.
# Fuzz targets and benchmarks stand outside the layers and may include anything.
#
# It also refuses "push(new ...)" in library code: push() leaves the element with the
# caller when the list cannot grow, so a fresh element handed over that way leaks. Such
# elements go through pushOwned(), which deletes what it cannot keep.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files --cached --others --exclude-standard -z -- '*.cpp' '*.h' |
    xargs -0 awk '
BEGIN {
    n = split("core expr config job farm net crypto api python", layer, " ")
    for (i = 1; i <= n; ++i) rank[layer[i]] = i
    bad = 0
}
FNR == 1 {
    split(FILENAME, part, "/")
    top = part[1]
    own = top
    kind = "skip"
    if (top in rank) kind = "library"
    else if (top == "tests" && part[2] == "support") kind = "support"
    else if (top == "tests" && (part[2] in rank)) { kind = "test"; own = part[2] }
}
kind != "skip" && /^[ \t]*#[ \t]*include[ \t]*"/ {
    match($0, /"[^"]*"/)
    target = substr($0, RSTART + 1, RLENGTH - 2)
    split(target, piece, "/")
    folder = piece[1]
    why = ""
    if (folder == "tests") {
        if (kind == "library") why = "the library never includes tests"
        else if (piece[2] != "support" && piece[2] != own) why = "a test includes only its own folder and tests/support"
    } else if ((folder in rank) && kind != "support" && rank[folder] > rank[own]) {
        why = folder "/ is above " own "/"
    }
    if (why != "") {
        printf "%s:%d: includes \"%s\": %s\n", FILENAME, FNR, target, why
        bad = 1
    }
}
kind == "library" {
    # A call may be split after "push(" with the element on the next line.
    line = (FNR > 1 && split_push) ? "push(" $0 : $0
    if (line ~ /(^|[^A-Za-z0-9_])push[ \t]*\([ \t]*new([^A-Za-z0-9_]|$)/) {
        printf "%s:%d: push(new ...) leaks the element when the list cannot grow: use pushOwned\n", FILENAME, FNR
        bad = 1
    }
    split_push = ($0 ~ /(^|[^A-Za-z0-9_])push[ \t]*\([ \t]*$/)
}
END { exit bad }
'
