#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, Bullet, SQLite) for
# WebAssembly from Debian's source packages with Debian's emscripten, and
# stages the header-only ones (glm, nlohmann-json, spdlog, fmt, stb) beside
# them. The result lives outside the clone, keyed by the library and compiler
# versions and this script, so a second run (or a fresh clone on the same machine) is instant.
#
# Prints the prefix on its last line. Environment:
#   BRICKWAY_WEB_CACHE  cache root (default: $XDG_CACHE_HOME/brickway-web)
#   JOBS                parallel compile jobs (default: nproc)
set -euo pipefail
source "$(dirname "$0")/lib/packages.sh"

SDL_VERSION=2.26
BULLET_VERSION=3.24
SQLITE_VERSION=3.40

PACKAGES=(emscripten cmake ninja-build pkg-config make gcc dpkg-dev xz-utils tcl fonts-dejavu-core
  libglm-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libstb-dev)
ensure_packages "${PACKAGES[@]}"

# Debian's emscripten finds its JavaScript modules only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
EMCC_VERSION=$(emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
[ -n "$EMCC_VERSION" ] || { echo "emcc does not run" >&2; exit 1; }

CACHE_ROOT=${BRICKWAY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brickway-web}
# The script itself is part of the key: a changed build step builds anew.
RECIPE=$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-12)
KEY="emcc${EMCC_VERSION}-sdl${SDL_VERSION}-bullet${BULLET_VERSION}-sqlite${SQLITE_VERSION}-${RECIPE}"
PREFIX="$CACHE_ROOT/$KEY"
if [ -f "$PREFIX/.complete" ]; then
  echo "$PREFIX"
  exit 0
fi

JOBS=${JOBS:-$(nproc)}
WORK="$CACHE_ROOT/work-$KEY"
rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK" "$PREFIX/include" "$PREFIX/lib/pkgconfig"
LOG="$WORK/build.log"
# Each step's output goes to the log, which is shown when a step fails.
quiet() {
  if ! "$@" >>"$LOG" 2>&1; then
    tail -n 40 "$LOG" >&2
    echo "web_deps.sh: failed: $* (the whole log: $LOG)" >&2
    exit 1
  fi
}

# --- Sources: apt-get source through a private list of deb-src lines ---------
# The deb-src lines mirror the deb lines the system already uses, so the
# sources come from the same archive as its binaries. The system's own lists
# and state are left alone.
APT="$WORK/apt"
mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial" "$APT/parts"
: >"$APT/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >>"$APT/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # deb822 stanzas: keep the enabled ones that carry binary packages.
  awk '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "")
        printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n%s\n", uris, suites, comps, (signed != "" ? "Signed-By: " signed "\n" : "")
      types = ""; uris = ""; suites = ""; comps = ""; signed = ""; enabled = ""
    }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
    /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
    /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
    /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
    /^Signed-By:/ { sub(/^Signed-By:[[:space:]]*/, ""); signed = $0 }
    /^Enabled:/ { sub(/^Enabled:[[:space:]]*/, ""); enabled = $0 }
    END { flush() }
  ' "$f" >>"$APT/parts/$(basename "$f")"
done
if [ ! -s "$APT/sources.list" ] && ! ls "$APT/parts"/*.sources >/dev/null 2>&1; then
  echo "no deb line found in the system's apt sources" >&2
  exit 1
fi

APT_OPTS=(-o "Dir::Etc::SourceList=$APT/sources.list" -o "Dir::Etc::SourceParts=$APT/parts"
  -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache"
  -o "Dir::State::Status=/var/lib/dpkg/status" -o "Debug::NoLocking=1")
# As root apt hands downloads to its own user, who cannot write in this folder.
if [ "$(id -u)" -eq 0 ]; then APT_OPTS+=(-o "APT::Sandbox::User=root"); fi

echo "Fetching sources..." >&2
quiet apt-get "${APT_OPTS[@]}" update
SRC="$WORK/src"
mkdir -p "$SRC"
(cd "$SRC" && quiet apt-get "${APT_OPTS[@]}" source libsdl2 bullet sqlite3)

srcdir() {  # the unpacked tree of a source package whose upstream version starts with $2
  local d
  d=$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$1-$2*" | head -n1)
  [ -n "$d" ] || { echo "source of $1 $2 not found in $SRC" >&2; ls "$SRC" >&2; exit 1; }
  echo "$d"
}
SDL_SRC=$(srcdir libsdl2 "$SDL_VERSION")
BULLET_SRC=$(srcdir bullet "$BULLET_VERSION")
SQLITE_SRC=$(srcdir sqlite3 "$SQLITE_VERSION")

# --- SQLite: the amalgamation, compiled as one file -------------------------
echo "Building SQLite..." >&2
(
  mkdir -p "$WORK/sqlite" && cd "$WORK/sqlite"
  if [ ! -f "$SQLITE_SRC/sqlite3.c" ]; then
    quiet "$SQLITE_SRC/configure" --disable-tcl
    quiet make sqlite3.c
    src=$PWD
  else
    src=$SQLITE_SRC
  fi
  # No threads on the page; no shared-library loading either.
  quiet emcc -O2 -c "$src/sqlite3.c" -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_OMIT_DEPRECATED -DSQLITE_DEFAULT_MEMSTATUS=0
  quiet emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o
  cp "$src/sqlite3.h" "$src/sqlite3ext.h" "$PREFIX/include/"
)

# --- Bullet: the three libraries the physics needs ---------------------------
echo "Building Bullet..." >&2
quiet emcmake cmake -S "$BULLET_SRC" -B "$WORK/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DINSTALL_LIBS=ON \
  -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DBULLET2_MULTITHREADING=OFF -DUSE_DOUBLE_PRECISION=OFF
quiet cmake --build "$WORK/bullet" -j"$JOBS" --target BulletDynamics BulletCollision LinearMath
mkdir -p "$PREFIX/include/bullet"
(cd "$BULLET_SRC/src" && find . -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
find "$WORK/bullet" -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' |
  xargs -I{} cp {} "$PREFIX/lib/"
cat >"$PREFIX/lib/pkgconfig/bullet.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: bullet
Description: Bullet physics for WebAssembly (dynamics, collision, linear math)
Version: $BULLET_VERSION
Libs: -L\${libdir} -lBulletDynamics -lBulletCollision -lLinearMath
Cflags: -I\${includedir}/bullet
EOF

# --- SDL2: video, events and timers on emscripten's html5 layer -------------
# SDL's own CMake build: the audio goes through OpenAL, so SDL's is off.
echo "Building SDL2..." >&2
quiet emcmake cmake -S "$SDL_SRC" -B "$WORK/sdl" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL_AUDIO=OFF -DSDL_SENSOR=OFF -DSDL_HAPTIC=OFF \
  -DSDL_POWER=OFF -DSDL_FILESYSTEM=ON -DSDL_CPUINFO=OFF -DSDL_ASSEMBLY=OFF -DSDL_ATOMIC=ON
quiet cmake --build "$WORK/sdl" -j"$JOBS"
quiet cmake --install "$WORK/sdl"

# --- Header-only libraries: the same headers as the native build ------------
for d in glm nlohmann spdlog fmt stb; do
  cp -r "/usr/include/$d" "$PREFIX/include/"
done
cat >"$PREFIX/lib/pkgconfig/stb.pc" <<EOF
prefix=$PREFIX
includedir=\${prefix}/include

Name: stb
Description: stb headers; the implementations are compiled into the game
Version: 0
Cflags: -I\${includedir} -I\${includedir}/stb
EOF

touch "$PREFIX/.complete"
rm -rf "$WORK"
echo "$PREFIX"
