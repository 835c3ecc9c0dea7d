#!/usr/bin/env bash
# The project's main job, end to end: builds everything (scripts/build.sh), starts the
# stand-in farm (vx_test_peer --farm) on the loopback and runs python/demo/demo.py through
# the Python module: submit a job of ten frames, list it, show the hosts and the job's
# log, kill it and list again.
#
#   scripts/demo.sh [--no-build] [--expect FILE]
#
# --no-build uses the build/ tree as it is; --expect compares the demo's output with
# FILE and fails on a difference. As root the demo runs in network and mount namespaces
# of its own (tests/python/isolated.sh); otherwise on the machine's loopback, which needs
# no /etc/vx.conf (it would name another farm) and the farm's ports 50001, 50002 and
# 50011 free.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${VX_BUILD_DIR:-$root/build}

build_first=1
expect=""
inside=0
while [ "$#" -gt 0 ]; do
  case "$1" in
    --no-build) build_first=0 ;;
    --expect) expect=$2; shift ;;
    --inside) inside=1 ;;
    *) echo "usage: scripts/demo.sh [--no-build] [--expect FILE]" >&2; exit 2 ;;
  esac
  shift
done

fail() {
  echo "demo: $*" >&2
  exit 1
}

if [ "$inside" = 0 ]; then
  [ "$build_first" = 0 ] || scripts/build.sh
  args=(--no-build --inside)
  [ -z "$expect" ] || args+=(--expect "$(cd "$(dirname "$expect")" && pwd)/$(basename "$expect")")
  if [ "$(id -u)" -eq 0 ]; then
    export VX_BUILD_DIR="$build" VX_SOURCE_DIR="$root"
    exec tests/python/isolated.sh "$root/scripts/demo.sh" "${args[@]}"
  fi
  [ ! -e /etc/vx.conf ] || fail "/etc/vx.conf exists and names a farm; run as root to use an isolated loopback"
  for port in 50001 50002 50011; do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      fail "port $port of 127.0.0.1 is in use; the stand-in farm needs it"
    fi
  done
  exec "$root/scripts/demo.sh" "${args[@]}"
fi

python=$(sed -n "s/^_\?Python2_EXECUTABLE:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null | head -n 1 || true)
[ -n "$python" ] || python=$(command -v python2 || true)
[ -n "$python" ] || fail "no Python 2.7 interpreter (pyenv install 2.7.18 gives one; scripts/build.sh finds it)"
[ -x "$build/vx_test_peer" ] && [ -e "$build/python/_vx.so" ] || fail "build/ holds no vx_test_peer and _vx.so; run without --no-build"

work=$(mktemp -d)
peer_pid=""
cleanup() {
  [ -z "$peer_pid" ] || kill "$peer_pid" 2>/dev/null || true
  [ -z "$peer_pid" ] || wait "$peer_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/ready"
env -u LD_PRELOAD "$build/vx_test_peer" --farm --lifetime 60 --log "$work/requests.log" >"$work/ready" &
peer_pid=$!
read -r -t 10 ready <"$work/ready" || true
case "${ready:-}" in ready\ *) ;; *) fail "the stand-in farm did not start" ;; esac

PYTHONPATH="$build/python" "$python" "$root/python/demo/demo.py" 127.0.0.1 >"$work/out" 2>"$work/err" ||
  { cat "$work/out" "$work/err"; fail "the demo failed"; }
cat "$work/out"
if [ -n "$expect" ]; then
  diff -u "$expect" "$work/out" >&2 || fail "the output differs from $expect"
fi
