#!/usr/bin/env bash
# Builds the game for the web: the wasm libraries once (cached outside the
# clone, see scripts/web_deps.sh), then the game with the `web` preset, and
# puts the page together in build/web/site.
#   scripts/web.sh               build
#   scripts/web.sh --serve [P]   build, then serve the page on 127.0.0.1:P (default 8080)
#   scripts/web.sh --test        build, then run the browser test (tests/web) on it
#                                (it builds the native release binary too, to compare runs)
# JOBS sets the parallel compile jobs (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/run.sh
source scripts/lib/packages.sh

serve=""
run_test=""
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1; if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then port=$2; shift; fi ;;
    --test) run_test=1 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done

export JOBS
BRICKWAY_WEB_DEPS=$(scripts/web_deps.sh | tail -n1)
export BRICKWAY_WEB_DEPS
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

build web

site=build/web/site
rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/main.js web/manifest.webmanifest web/icon.svg "$site/"
cp build/web/brickway.js build/web/brickway.wasm build/web/brickway.data "$site/"
# The service worker's cache is named after the files it keeps.
version=$(cat "$site"/* | sha256sum | cut -c1-16)
sed "s/@BRICKWAY_WEB_VERSION@/$version/" web/sw.js >"$site/sw.js"
echo "web build: $site ($(du -sh "$site" | cut -f1))" >&2

if [ -n "$run_test" ]; then
  # Debian's Chromium draws the page; Playwright's own browser download is not used.
  if [ -z "${BRICKWAY_CHROMIUM:-}" ]; then ensure_packages chromium; fi
  # The test compares a headless run in the page with the native binary's
  # (already built when the whole suite ran before).
  bash scripts/deps.sh
  build release brickway
  if [ ! -d tests/web/node_modules/playwright-core ]; then
    (cd tests/web && quietly ../../build/web/npm.log npm ci --no-audit --no-fund)
  fi
  quietly build/web/page_test.log node tests/web/page_test.mjs "$site"
  echo "   browser test: $(tail -n1 build/web/page_test.log)"
fi

if [ -n "$serve" ]; then
  echo "serving on http://127.0.0.1:$port/ (Ctrl-C stops)" >&2
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
fi
