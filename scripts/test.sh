#!/usr/bin/env bash
# Runs every test: the source checks; one clang tree under AddressSanitizer +
# UndefinedBehaviorSanitizer (build-fuzz/) that builds the fuzz targets (libFuzzer) and the
# unit tests, runs the fuzz targets' smoke runs side by side and then the unit tests; the
# plain tree build/ of scripts/build.sh, configured the same way, with its unit tests; and
# a clang tree under ThreadSanitizer (build-tsan/) of the library and the unit tests that
# start threads, with those tests.
# Each phase's heading gives the minutes and seconds since the start.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${VX_FUZZ_SECONDS:-5}
phase() {
  printf '== %s (at %d:%02d)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60))
}

# A locale with a decimal comma, so the tests can show number texts ignore the locale.
locale_dir="$PWD/build-locale"
if [ ! -d "$locale_dir/de_DE.UTF-8" ]; then
  mkdir -p "$locale_dir"
  localedef -i de_DE -f UTF-8 "$locale_dir/de_DE.UTF-8" >/dev/null 2>&1 || true
fi
export LOCPATH="$locale_dir"

phase "folder layers"
scripts/check-layers.sh
phase "code format"
scripts/check-format.sh

phase "sanitizer tree (clang, AddressSanitizer + UndefinedBehaviorSanitizer, libFuzzer)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVX_FUZZ=ON -DVX_TESTS=ON -DVX_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$jobs"

phase "fuzz targets (smoke run, ${fuzz_seconds}s each, ${jobs} at a time)"
# One smoke run of the fuzz target at $1; its log goes to $2. The seeds are copied: the
# run adds what it finds to its corpus directory.
smoke() {
  local target=$1 log=$2 name corpus
  name=$(basename "$target")
  corpus=$(mktemp -d)
  if [ -d "fuzz/corpus/$name" ]; then
    cp -R "fuzz/corpus/$name/." "$corpus/"
  fi
  local args=(-max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512)
  # A setting of the target's fuzz/<target>.options file ("key = value" lines).
  local key value
  for key in max_len dict; do
    [ -f "fuzz/$name.options" ] || break
    value=$(sed -n "s/^[[:space:]]*$key[[:space:]]*=[[:space:]]*//p" "fuzz/$name.options" | head -n 1)
    [ -z "$value" ] && continue
    [ "$key" = dict ] && value="fuzz/$value"
    args+=(-"$key"="$value")
  done
  local rc=0
  "$target" "${args[@]}" "$corpus" >"$log" 2>&1 || rc=$?
  rm -rf "$corpus"
  return "$rc"
}
export -f smoke
export fuzz_seconds
fuzz_logs=$(mktemp -d)
trap 'rm -rf "$fuzz_logs"' EXIT
find build-fuzz -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort |
  xargs -P "$jobs" -I{} bash -c 'smoke "$1" "$2/$(basename "$1").log" || touch "$2/$(basename "$1").failed"' \
    _ {} "$fuzz_logs"
for log in "$fuzz_logs"/*.log; do
  name=$(basename "$log" .log)
  if [ -e "$fuzz_logs/$name.failed" ]; then
    tail -n 40 "$log"
    echo "fuzz target $name failed"
    failed=1
  else
    echo "-- $name: $(grep -E '^Done [0-9]+ runs' "$log" || tail -n 1 "$log")"
  fi
done
[ -z "${failed:-}" ] || exit 1

phase "tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
# A case gets ten times what the slowest takes alone under the sanitizers (the submission
# growth test, 140 s), as the Python files do: on a busy machine it took 340 s.
(cd build-fuzz && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j "$jobs" --output-on-failure --timeout 1500)

phase "plain tree (scripts/build.sh)"
scripts/build.sh
phase "tests (plain)"
(cd build && ctest -j "$jobs" --output-on-failure --timeout 300)
phase "ThreadSanitizer tree (clang; the library and the tests that start threads)"
# ThreadSanitizer cannot share a program with AddressSanitizer, so it has a tree of its
# own. That tree is kept small, for a CI run of this script on two cores to stay well
# within its time: the library at -O1 -g1 and only the test files that start threads, in
# one program (vx_tests_threads) at -O0 -g1, since the tests on one thread give this
# sanitizer nothing to look at; no Python module, which an interpreter not built with
# ThreadSanitizer cannot load, nor benchmarks. From an empty tree without ccache the
# phase costs about 480 processor seconds, nine tenths of them the build, and takes some
# five minutes on two idle cores. It comes last, so that a report does not keep the
# plain tree's results from a run.
CC=clang CXX=clang++ cmake -S . -B build-tsan -DVX_TSAN=ON -DVX_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tsan -j "$jobs"
phase "tests (ThreadSanitizer)"
# The first report ends its test, which then fails. The cost test of many variables shares
# a file with threaded tests but runs on one thread, and at this sanitizer's pace it takes
# minutes (eight on a busy machine): the other two trees run it.
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest -j "$jobs" --output-on-failure --timeout 600 -E '^SubmitTest\.ManyVariablesCostLinearTime$')
phase "done"
