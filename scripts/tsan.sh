#!/usr/bin/env bash
# The windowed start-up path under ThreadSanitizer: a tsan build of the game,
# run offscreen (no display needed) from the splash through the loader into the
# first level with the bot playing. Reports inside the software GL driver are
# suppressed (scripts/tsan.supp); any other report fails the run.
#   scripts/tsan.sh [seconds]    (default 8 s of game time: about 4 s of splash, then the level)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/run.sh
bash scripts/deps.sh
seconds=${1:-8}
build tsan brickway

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
SDL_VIDEODRIVER=offscreen MESA_GLES_VERSION_OVERRIDE=3.0 \
TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp halt_on_error=0 exitcode=66 log_path=$work/tsan" \
  build/tsan/brickway --scene 0 --autoplay --seconds "$seconds" --data-dir "$work/data" >"$work/out" 2>"$work/err" ||
  status=$?
# The window path ends the process without running exit handlers (the GL driver's teardown is
# skipped), so TSan's own exit status and suppression summary never come; its reports are in the log.
reports=$(cat "$work"/tsan.* 2>/dev/null | grep -c "WARNING: ThreadSanitizer" || true)
if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ]; then
  echo "tsan: $reports report(s) outside the GL driver, exit status $status" >&2
  cat "$work"/tsan.* >&2 2>/dev/null || true
  cat "$work/out"
  tail -20 "$work/err" >&2
  exit 1
fi
echo "   tsan: clean ($seconds s of game time)"
