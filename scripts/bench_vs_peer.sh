#!/usr/bin/env bash
# Our headless figures beside the peer engine's, measured in one run on this
# machine, and the ratios the performance targets name. The peer's harness
# and ours alternate round by round, so a slow minute of a shared machine
# falls on both alike.
#   scripts/bench_vs_peer.sh PEER_DIR        (the peer benchmark's folder, with run.sh)
#   ROUNDS=3 PEER_RUNS=3 scripts/bench_vs_peer.sh PEER_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
peer="${1:?usage: $0 PEER_DIR}"
rounds="${ROUNDS:-2}"
bench="$here/build/release/bench/brickway_bench"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
[ -x "$bench" ] || { echo "build the release preset first" >&2; exit 1; }

filter='BM_LevelFrame_Racing|BM_LevelFrame_WholeLevel|BM_OpenLevelScene|BM_ProcessStartToFirstHeadlessFrame|BM_PeakMemoryHeadlessRun'
for r in $(seq 1 "$rounds"); do
  echo "round $r: peer" >&2
  RUNS="${PEER_RUNS:-3}" SETS=unpinned "$peer/run.sh" > "$scratch/peer$r.json"
  echo "round $r: ours" >&2
  "$bench" --benchmark_filter="$filter" --benchmark_format=json > "$scratch/ours$r.json" 2>/dev/null
done

python3 - "$scratch" "$rounds" <<'PY'
import json, statistics, sys
d, rounds = sys.argv[1], int(sys.argv[2])
peer = [json.load(open(f"{d}/peer{r}.json")) for r in range(1, rounds + 1)]
ours = [{b["name"]: b for b in json.load(open(f"{d}/ours{r}.json"))["benchmarks"]} for r in range(1, rounds + 1)]

def peer_med(key):
    vals = []
    for p in peer:
        s = p.get("unpinned", p)
        if key in s: vals.append(float(s[key]))
    return statistics.median(vals) if vals else float("nan")

def ours_med(prefix, field, scale=1.0):
    vals = []
    for o in ours:
        for name, b in o.items():
            if name.startswith(prefix) and field in b: vals.append(float(b[field]) * scale)
    return statistics.median(vals) if vals else float("nan")

def ms(b):  # benchmark time in ms whatever its unit
    u = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return float(b["real_time"]) * u

def ours_ms(prefix):
    vals = [ms(b) for o in ours for name, b in o.items() if name.startswith(prefix)]
    return statistics.median(vals) if vals else float("nan")

rows = []
def row(what, mine, theirs, target):
    ratio = mine / theirs if theirs else float("nan")
    rows.append((what, mine, theirs, ratio, target))

row("racing frame median, us", ours_med("BM_LevelFrame_Racing", "median_us"), peer_med("frame_us_median"), "<= 0.25")
row("whole-level frame p99, us", ours_med("BM_LevelFrame_WholeLevel", "p99_us"), peer_med("frame_us_p99"), "-")
row("headless start to first level frame, ms", ours_ms("BM_ProcessStartToFirstHeadlessFrame"),
    peer_med("first_frame_process_wall_us") / 1000, "<= 0.2")
row("level load, ms", ours_ms("BM_OpenLevelScene"), peer_med("level_load_total_us") / 1000, "<= 0.2")
row("peak memory headless, MB", ours_med("BM_PeakMemoryHeadlessRun", "peak_MB"), peer_med("peak_rss_kb") / 1024, "<= 0.3")
print(f"{'figure':44} {'ours':>10} {'peer':>10} {'ratio':>7}  target")
for what, mine, theirs, ratio, target in rows:
    print(f"{what:44} {mine:10.2f} {theirs:10.2f} {ratio:7.3f}  {target}")
whole_p99 = ours_med("BM_LevelFrame_WholeLevel", "p99_us") / ours_med("BM_LevelFrame_WholeLevel", "racing_median_us")
print(f"{'whole-level p99 / racing median (ours)':44} {whole_p99:10.2f} {'':10} {'':7}  <= 2")
print(f"{'whole-level frames over 1 ms (ours, all runs)':44} {ours_med('BM_LevelFrame_WholeLevel', 'frames_over_1ms'):10.0f}")
PY
