#!/usr/bin/env bash
# Runs a GoogleTest binary's tests in shuffled order, many tests to a process:
# one process per core (gtest's shards), each in an order drawn from the seed.
# A test that passes alone but fails after another (state left behind, a
# library that reads its settings once a process) shows here.
#
#   scripts/shuffled.sh BINARY [SEED]     SEED 1..99999, default a new one (printed)
#
# A failing run is replayed with the seed and shard count it printed:
#   GTEST_TOTAL_SHARDS=N GTEST_SHARD_INDEX=I BINARY --gtest_shuffle --gtest_random_seed=SEED
set -euo pipefail
binary=${1:?usage: scripts/shuffled.sh BINARY [SEED]}
seed=${2:-$((RANDOM % 99999 + 1))}
shards=${JOBS:-$(nproc)}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
echo "   shuffled with seed $seed in $shards process(es)"
pids=()
for ((i = 0; i < shards; i++)); do
  # A bound on the whole shard, not on a test: no test may hang the run.
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i timeout 3000 \
    "$binary" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$logs/$i" 2>&1 &
  pids+=($!)
done
failed=0
for ((i = 0; i < shards; i++)); do
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "-- shard $i of $shards failed (replay: GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i" \
      "$binary --gtest_shuffle --gtest_random_seed=$seed):" >&2
    cat "$logs/$i" >&2
  fi
done
[ "$failed" -eq 0 ] || exit 1
passed=$(cat "$logs"/* | awk '/\[  PASSED  \]/ { n += $4 } END { print n + 0 }')
echo "   $passed tests passed"
