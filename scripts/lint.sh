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
# The build keeps each module to the headers it may include; a path up out of
# a folder would step around that.
if git grep -n '#include "\.\./' -- platform levels runners screens services main.cpp; then
  echo "lint: an include climbs out of its folder (name the header from the root)" >&2
  exit 1
fi
# Only the files that changed (or whose headers did) since they last passed
# (scripts/lib/tidy_todo.sh; BRICKWAY_TIDY_CACHE names another cache folder).
source scripts/lib/tidy_todo.sh
keys="$build/clang-tidy.keys"
mapfile -t todo < <(tidy_todo "$build" "^$PWD/(platform|levels|runners|screens|services|tools|tests|bench)/" "$keys")
if [ ${#todo[@]} -eq 0 ]; then
  echo "   clang-tidy: no findings (every file unchanged since it last passed)"
  exit 0
fi
# run-clang-tidy takes regular expressions: each file's path, matched whole.
mapfile -t patterns < <(printf '%s\n' "${todo[@]}" | sed 's/[]\\.+*?^$(){}|[]/\\&/g; s/^/^/; s/$/$/')
[ ${#patterns[@]} -eq ${#todo[@]} ] || { echo "lint: could not list the files to check" >&2; exit 1; }
# g++'s own warning flags mean nothing to clang.
if ! run-clang-tidy-14 -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
  "${patterns[@]}" >"$build/clang-tidy.log" 2>&1; then
  # The findings, each once (a header's shows for every file that includes it).
  sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E "^/.*(warning|error):" | sort -u
  tidy_passed "$keys" "$build/clang-tidy.log"
  echo "clang-tidy: findings above (the whole log: $build/clang-tidy.log)" >&2
  exit 1
fi
tidy_passed "$keys" "$build/clang-tidy.log"
echo "   clang-tidy: no findings (${#todo[@]} files checked, the others unchanged since they passed)"
