#!/usr/bin/env bash
# Runs every test: the source checks, the fuzz targets' smoke runs, the suite as built
# plain, and the suite under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${VX_FUZZ_SECONDS:-5}

# A locale with a decimal comma, so the tests can show number texts ignore the locale.
locale_dir="$PWD/build-locale"
if [ ! -d "$locale_dir/de_DE.UTF-8" ]; then
  mkdir -p "$locale_dir"
  localedef -i de_DE -f UTF-8 "$locale_dir/de_DE.UTF-8" >/dev/null 2>&1 || true
fi
export LOCPATH="$locale_dir"

echo "== folder layers"
scripts/check-layers.sh
echo "== code format"
scripts/check-format.sh

echo "== fuzz targets (smoke run, ${fuzz_seconds}s each)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVX_FUZZ=ON -DVX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$jobs"
# A setting of a target's fuzz/<target>.options file ("key = value" lines), or nothing.
fuzz_option() {
  [ -f "fuzz/$1.options" ] || return 0
  sed -n "s/^[[:space:]]*$2[[:space:]]*=[[:space:]]*//p" "fuzz/$1.options" | head -n 1
}
for target in build-fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  # The seeds are copied: the run adds what it finds to its corpus directory.
  corpus=$(mktemp -d)
  if [ -d "fuzz/corpus/$name" ]; then
    cp -R "fuzz/corpus/$name/." "$corpus/"
  fi
  args=(-max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048)
  max_len=$(fuzz_option "$name" max_len)
  [ -z "$max_len" ] || args+=(-max_len="$max_len")
  dict=$(fuzz_option "$name" dict)
  [ -z "$dict" ] || args+=(-dict="fuzz/$dict")
  echo "-- $name"
  log="$corpus.log"
  if ! "$target" "${args[@]}" "$corpus" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz target $name failed"
    exit 1
  fi
  grep -E '^Done [0-9]+ runs' "$log" || tail -n 2 "$log"
  rm -rf "$corpus" "$log"
done

echo "== tests (plain)"
cmake -S . -B build -DVX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --output-on-failure --timeout 300)

echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DVX_SANITIZE=ON -DVX_BENCH=OFF -DVX_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j "$jobs" --output-on-failure --timeout 600)
