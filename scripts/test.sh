#!/usr/bin/env bash
# Builds and runs the whole test suite: a release build, then the
# address/undefined-behaviour sanitizer build, then a minute of fuzzing the
# scene loader (skipped when clang is not installed; FUZZ_SECONDS=0 skips it too).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
for preset in release asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
if [ "${FUZZ_SECONDS:-60}" -gt 0 ]; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
fi
