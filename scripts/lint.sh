#!/usr/bin/env bash
# The conventions, checked: every C++ file as .clang-format lays it out, and
# clang-tidy's kept checks (.clang-tidy; tests/ and bench/ name two more off in
# their own) over all our code, the tests and benchmarks included. Needs a
# configured build folder with compile_commands.json (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
jobs=${JOBS:-$(nproc)}
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format-14 --dry-run -Werror "${files[@]}"
echo "   clang-format: ${#files[@]} files laid out as .clang-format says"
# g++'s own warning flags mean nothing to clang.
if ! run-clang-tidy-14 -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
  "$PWD/(platform|levels|runners|screens|services|tools|tests|bench)/" >"$build/clang-tidy.log" 2>&1; then
  # The findings, each once (a header's shows for every file that includes it).
  sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E "^/.*(warning|error):" | sort -u
  echo "clang-tidy: findings above (the whole log: $build/clang-tidy.log)" >&2
  exit 1
fi
echo "   clang-tidy: no findings"
