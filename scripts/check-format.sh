#!/usr/bin/env bash
# Fails when clang-format would change a tracked C++ file: every file keeps the style of
# .clang-format. Mend a file with: clang-format-14 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
format=${VX_CLANG_FORMAT:-clang-format-14}
git ls-files -z -- '*.cpp' '*.h' | xargs -0 "$format" --dry-run --Werror
