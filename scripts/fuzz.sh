#!/usr/bin/env bash
# Builds the scene loader's libFuzzer harness (the `fuzz` preset: clang,
# -fsanitize=fuzzer,address,undefined) and runs it for a bounded time.
#
#   scripts/fuzz.sh [SECONDS]     default 60; a longer run is the same with more
#
# The committed seeds (fuzz/corpus/) are only read; what a run learns is kept
# in build/fuzz/corpus/ for the next run, and a crashing input is written to
# build/fuzz/crashes/ and ends the run with a failure. Reproduce one with
# `build/fuzz/fuzz/brickway_scene_fuzz FILE`, then make it a case of
# tests/scene/scene_input_test.cpp. FUZZ_JOBS=N runs N processes side by side.
# libFuzzer's own output goes to build/fuzz/fuzz.log, shown when the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/run.sh
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi
bash scripts/deps.sh
if ! command -v clang++-14 >/dev/null; then
  echo "fuzz: clang++-14 is not installed; nothing fuzzed" >&2
  exit 0
fi
build fuzz
mkdir -p build/fuzz/corpus build/fuzz/crashes
args=(build/fuzz/corpus fuzz/corpus -dict=fuzz/scene.dict -max_total_time="$seconds"
      -max_len=40000 -timeout=10 -rss_limit_mb=2048 -artifact_prefix=build/fuzz/crashes/
      -print_final_stats=1)
if [ "${FUZZ_JOBS:-1}" -gt 1 ]; then args+=(-fork="$FUZZ_JOBS"); fi
# Each input is written to a file: a memory-backed folder keeps that off the disk.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
log=build/fuzz/fuzz.log
quietly "$log" build/fuzz/fuzz/brickway_scene_fuzz "${args[@]}"
echo "   fuzz: $(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1) inputs in $seconds s, none failed" \
  "(corpus: $(find build/fuzz/corpus -type f | wc -l) files)"
