#!/usr/bin/env bash
# The conventions, checked: every C++ file as .clang-format lays it out, and
# clang-tidy's kept checks (.clang-tidy) over our own code. Needs a configured
# build folder with compile_commands.json (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
jobs=$(nproc)
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format-14 --dry-run -Werror "${files[@]}"
echo "clang-format: ${#files[@]} files laid out as .clang-format says"
# Our own code only (not the tests); g++'s own warning flags mean nothing to clang.
run-clang-tidy-14 -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
  "$PWD/(platform|levels|runners|screens|services|tools)/" \
  >"$build/clang-tidy.log" 2>&1 || { grep -E "error:" "$build/clang-tidy.log" | head -50; exit 1; }
echo "clang-tidy: no findings"
