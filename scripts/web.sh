#!/usr/bin/env bash
# Builds the game for the web: the wasm libraries once (cached outside the
# clone, see scripts/web_deps.sh), then the game with the `web` preset, and
# puts the page together in build/web/site.
#   scripts/web.sh               build
#   scripts/web.sh --serve [P]   build, then serve the page on 127.0.0.1:P (default 8080),
#                                its compressed files and cache rules as a static host would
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
# brotli and gzip compress the page's files; fontTools cuts the UI font.
ensure_packages brotli gzip python3-fonttools fonts-dejavu-core

# The UI font with the characters the game can show: printable ASCII, Latin-1
# and Latin Extended-A, punctuation and arrows, and any other character found in
# the assets' and the game's texts (so a new one is never left out).
mkdir -p build/web
font_python=python3
python3 -c 'import fontTools' 2>/dev/null || font_python=/usr/bin/python3
font=build/web/ui_font.ttf
"$font_python" - "$font.new" <<'PY'
import pathlib, subprocess, sys
texts = set()
for root, pattern in [('assets', '*.json'), ('.', '*.cpp')]:
    for f in pathlib.Path(root).rglob(pattern):
        if f.parts[0] in ('build', 'tests', 'bench'): continue
        texts.update(c for c in f.read_text(encoding='utf-8', errors='ignore') if ord(c) > 0x7e)
ranges = ['U+0020-007E', 'U+00A0-017F', 'U+2000-206F', 'U+2190-21FF', 'U+FFFD']
ranges += ['U+%04X' % ord(c) for c in sorted(texts) if not 0xd800 <= ord(c) <= 0xdfff]
source = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
# The game draws its glyphs from their outlines: hinting is of no use to it.
subprocess.run([sys.executable, '-m', 'fontTools.subset', source, '--unicodes=' + ','.join(ranges),
                '--layout-features=*', '--no-hinting', '--output-file=' + sys.argv[1]], check=True,
               stderr=subprocess.DEVNULL)
PY
# Rewritten only when it changed, so an unchanged font relinks nothing.
if cmp -s "$font.new" "$font"; then rm "$font.new"; else mv "$font.new" "$font"; fi
BRICKWAY_WEB_UI_FONT=$PWD/$font
export BRICKWAY_WEB_UI_FONT

build web

site=build/web/site
rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/main.js web/manifest.webmanifest web/icon.svg "$site/"
cp build/web/brickway.js build/web/brickway.wasm build/web/brickway.data "$site/"
node web/icons.mjs "$site"
# The service worker's cache is named after the files it keeps.
version=$(cat "$site"/* | sha256sum | cut -c1-16)
sed "s/@BRICKWAY_WEB_VERSION@/$version/" web/sw.js >"$site/sw.js"
# Each file also compressed, as a static host serves it to a browser that
# takes brotli or gzip (the server picks by Accept-Encoding; see docs/WEB.md).
for f in "$site"/*; do
  brotli -q 11 -f -o "$f.br" "$f"
  gzip -9 -n -c "$f" >"$f.gz"
done
wire() { cat "$site"/*."$1" | wc -c; }
echo "web build: $site ($(du -sh --exclude='*.br' --exclude='*.gz' "$site" | cut -f1);" \
  "downloaded $(( $(wire br) / 1024 )) KB by brotli, $(( $(wire gz) / 1024 )) KB by gzip)" >&2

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
  exec node tests/web/serve.mjs "$site" "$port"
fi
