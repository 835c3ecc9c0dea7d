#!/usr/bin/env bash
# Runs a command (a test of the Python module) away from the machine's network and
# configuration: in network and mount namespaces of its own, with only the loopback
# interface up, a fresh tmpfs on /tmp and /etc overlaid by a writable layer on that
# tmpfs, so a test may write its own /etc/vx.conf and listen on any loopback port.
#
#   tests/python/isolated.sh python2.7 tests/python/test_module.py
#
# The build and source trees (VX_BUILD_DIR, VX_SOURCE_DIR) are bound back when they lie
# under /tmp. Where the namespaces cannot be made (not root, no unshare, a container that
# forbids them) it says why and exits 77, which the test runner reports as skipped.
set -euo pipefail

skip() {
  echo "isolated.sh: skipped: $*" >&2
  exit 77
}

if [ "${VX_ISOLATED:-}" != "1" ]; then
  [ "$#" -gt 0 ] || { echo "usage: isolated.sh COMMAND [ARG...]" >&2; exit 2; }
  command -v unshare >/dev/null || skip "unshare (util-linux) is not installed"
  command -v ip >/dev/null || skip "ip (iproute2) is not installed"
  [ "$(id -u)" -eq 0 ] || skip "network and mount namespaces need root"
  probe=$(unshare --net --mount true 2>&1) || skip "unshare --net --mount failed: $probe"
  export VX_ISOLATED=1
  exec unshare --net --mount --propagation private "$0" "$@"
fi

# Inside the namespaces.
ip link set lo up || skip "cannot bring up the loopback interface"

# Trees under /tmp are bound aside before the tmpfs hides them, then back into place.
held=()
for tree in "${VX_BUILD_DIR:-}" "${VX_SOURCE_DIR:-}"; do
  case "$tree" in /tmp/*) held+=("$tree") ;; esac
done
aside=""
if [ "${#held[@]}" -gt 0 ]; then
  aside=$(mktemp -d /dev/shm/vx-isolated.XXXXXX)
  for i in "${!held[@]}"; do
    mkdir -p "$aside/$i"
    mount --bind "${held[$i]}" "$aside/$i"
  done
fi
mount -t tmpfs -o mode=1777 vx-tmp /tmp || skip "cannot mount a tmpfs on /tmp"
for i in "${!held[@]}"; do
  mkdir -p "${held[$i]}"
  mount --bind "$aside/$i" "${held[$i]}"
  umount "$aside/$i"
done
[ -z "$aside" ] || rm -r "$aside"

mkdir -p /tmp/.vx-etc/upper /tmp/.vx-etc/work
mount -t overlay vx-etc -o lowerdir=/etc,upperdir=/tmp/.vx-etc/upper,workdir=/tmp/.vx-etc/work /etc ||
  skip "cannot overlay /etc"

exec "$@"
