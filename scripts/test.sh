#!/usr/bin/env bash
# The test commands.
#
#   scripts/test.sh          the everyday one: the release build, the whole suite
#                            (each test in a process of its own) and the conventions
#                            (scripts/lint.sh)
#   scripts/test.sh --full   also the ASan/UBSan build and its suite (shuffled, a
#                            process per core), a minute of fuzzing the scene loader,
#                            the windowed start-up under TSan and the browser test on
#                            the web build; CI runs this one (.ci/run)
#
# Passing steps print one line each; a failing one prints its whole output.
# Environment: JOBS (default nproc), FUZZ_SECONDS (default 60, 0 skips),
# BRICKWAY_SHUFFLE_SEED (default: a new one each run, printed).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/run.sh

full=""
while [ $# -gt 0 ]; do
  case "$1" in
    --full) full=1 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "test.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done

# ctest's log without the lines of passing tests: what failed, in full, and the summary.
ctest_quietly() {
  local preset=$1 log="build/$1/ctest.log" status=0
  ctest --preset "$preset" -j "$JOBS" --output-on-failure >"$log" 2>&1 || status=$?
  grep -Ev '^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$)' "$log" |
    sed '/^ *$/d' | if [ "$status" -eq 0 ]; then grep -E 'tests passed|Total Test time'; else cat; fi
  return "$status"
}

phase "packages"
bash scripts/deps.sh

phase "release build"
build release

phase "suite (release)"
ctest_quietly release

phase "conventions (lint)"
bash scripts/lint.sh build/release

if [ -n "$full" ]; then
  phase "ASan/UBSan build"
  build asan

  # ctest above ran each test alone; here the suite runs in a few processes
  # in shuffled order, so a test that leans on another's leftovers (or on
  # running first) fails under the sanitizers.
  phase "suite (ASan/UBSan, shuffled)"
  # The same sanitizer settings as the asan test preset.
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=use_tls=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    bash scripts/shuffled.sh build/asan/tests/brickway_tests "${BRICKWAY_SHUFFLE_SEED:-}"

  if [ "${FUZZ_SECONDS:-60}" -gt 0 ]; then
    phase "fuzzing the scene loader"
    bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
  fi

  phase "TSan (windowed start-up)"
  bash scripts/tsan.sh

  phase "browser test (web build)"
  bash scripts/web.sh --test
fi
phases_done
