#!/usr/bin/env bash
# Builds and runs the whole test suite: a release build and the conventions'
# checks, then the address/undefined-behaviour sanitizer build, then a minute
# of fuzzing the scene loader (FUZZ_SECONDS=0 skips it), then the windowed
# start-up under the thread sanitizer (scripts/tsan.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
for preset in release asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  # The conventions, once, on the release build's compile commands.
  if [ "$preset" = release ]; then bash scripts/lint.sh build/release; fi
done
if [ "${FUZZ_SECONDS:-60}" -gt 0 ]; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
fi
bash scripts/tsan.sh
