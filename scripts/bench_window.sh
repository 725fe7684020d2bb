#!/usr/bin/env bash
# The windowed figures beside their floors, measured in one run on this
# machine, and the ratios the targets name:
#   - process start to the first presented frame of the splash and of a
#     level, beside brickway_window_floor (the same window and context, one
#     cleared frame), the two run in turn;
#   - the dense frame at 540 x 960 and 1080 x 1920 on 2 cores, beside a
#     minimal program drawing the same 400 lit boxes with shadows, when one
#     is given (FLOOR_DIR: a folder with floor.c, built here as a reference
#     and never part of the game); that program also gives the start-up of
#     a first frame that draws a lit, shadowed scene, and its peak memory;
#   - the peak memory of a windowed run, beside the floors' own.
# All on SDL's offscreen driver.
#   scripts/bench_window.sh [FLOOR_DIR]
#   CORES=4,5 START_CORES=4,5,6,7 scripts/bench_window.sh FLOOR_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bench="$here/build/release/bench/brickway_bench"
floor_dir="${1:-}"
cores="${CORES:-4,5}"
start_cores="${START_CORES:-4,5,6,7}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
[ -x "$bench" ] || { echo "build the release preset first" >&2; exit 1; }

export SDL_VIDEODRIVER=offscreen MESA_GLES_VERSION_OVERRIDE=3.0 ALSOFT_DRIVERS=null
unset DISPLAY WAYLAND_DISPLAY

if [ -n "$floor_dir" ]; then
  echo "building the scene floor from $floor_dir" >&2
  # shellcheck disable=SC2046
  cc -O2 -std=c11 -D_GNU_SOURCE -o "$scratch/floor" "$floor_dir/floor.c" $(pkg-config --cflags --libs sdl2 epoxy) -lm
  export BRICKWAY_FLOOR_SCENE="$scratch/floor"
fi

echo "start-up and memory (cores $start_cores)" >&2
taskset -c "$start_cores" "$bench" --benchmark_filter='BM_ProcessStartToFirstWindowedFrame|BM_PeakMemoryWindowedRun' \
  --benchmark_format=json > "$scratch/start.json" 2>/dev/null
echo "frames (cores $cores, 2 rasteriser threads)" >&2
LP_NUM_THREADS=2 taskset -c "$cores" "$bench" --benchmark_filter='BM_DenseFrame' \
  --benchmark_format=json > "$scratch/frame.json" 2>/dev/null

python3 - "$scratch" "$(nproc)" "$cores" "$start_cores" <<'PY'
import json, sys
d, cpus, cores, start_cores = sys.argv[1:5]
runs = json.load(open(f"{d}/start.json"))["benchmarks"] + json.load(open(f"{d}/frame.json"))["benchmarks"]
def find(prefix):
    return [b for b in runs if b["name"].startswith(prefix)]
print(f"nproc {cpus}; start-up pinned to {start_cores}, frames to {cores} (LP_NUM_THREADS=2)")
print(f"{'figure':52} {'ours':>9} {'floor':>9} {'ratio':>7}  target")
for scene, what, target in ((0, "splash", "<= 1.5"), (2, "level", "<= 2")):
    for b in find(f"BM_ProcessStartToFirstWindowedFrame/scene:{scene}/"):
        print(f"{'start to first presented frame, ' + what + ', ms':52} {b['median_ms']:9.1f} "
              f"{b['floor_median_ms']:9.1f} {b['vs_floor']:7.2f}  {target}")
        if "scene_floor_median_ms" in b:
            print(f"{'  beside the scene floor (lit, shadowed first frame)':52} {b['median_ms']:9.1f} "
                  f"{b['scene_floor_median_ms']:9.1f} {b['vs_scene_floor']:7.2f}")
for b in find("BM_ProcessStartToFirstWindowedFrame/scene:2/"):
    if "scene_floor_vs_floor" in b:
        print(f"{'scene floor start over the cleared floor, ms':52} {b['scene_floor_median_ms']:9.1f} "
              f"{b['floor_median_ms']:9.1f} {b['scene_floor_vs_floor']:7.2f}")
for b in find("BM_DenseFrame/"):
    case = b["name"].split("/", 1)[1].replace("/real_time", "")
    floor = f"{b['floor_fps']:9.1f} {b['vs_floor']:7.2f}" if "floor_fps" in b else f"{'-':>9} {'-':>7}"
    print(f"{'frame ' + case + ', fps':52} {b['fps']:9.1f} {floor}  >= 0.9")
for b in find("BM_PeakMemoryWindowedRun"):
    print(f"{'peak memory, windowed level run, MB (floor: cleared)':52} {b['peak_MB']:9.1f} "
          f"{b['floor_peak_MB']:9.1f} {b['peak_MB'] / b['floor_peak_MB']:7.2f}  <= 100 MB")
    if "scene_floor_peak_MB" in b:
        print(f"{'  beside the scene floor (3 s of its lit boxes), MB':52} {b['peak_MB']:9.1f} "
              f"{b['scene_floor_peak_MB']:9.1f} {b['peak_MB'] / b['scene_floor_peak_MB']:7.2f}")
PY
