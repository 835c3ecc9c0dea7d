#!/usr/bin/env bash
# Installs the build and test dependencies from Debian's packages (run as root or with sudo).
set -euo pipefail
packages=(build-essential cmake pkg-config zlib1g-dev libexpat1-dev libpcre2-dev
          libgtest-dev libgmock-dev libbenchmark-dev clang clang-format-14 libclang-rt-14-dev
          libxml2-utils python3 locales libgmp-dev iproute2)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
