#!/usr/bin/env bash
# Installs the dependencies and builds the library, the Python module, the tests and the
# benchmarks into build/, warnings as errors. scripts/test.sh builds and tests this same
# tree through this script, so after it the test command has nothing to compile there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -DVX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
