# Sourced by the test scripts: phase headings with their times, commands whose
# output is shown only when they fail, and the compiler cache.

# --- phases -------------------------------------------------------------------
# `phase NAME` closes the phase before it (printing its time) and heads the next;
# `phases_done` closes the last and prints every phase's time and share.
_phase_names=()
_phase_secs=()
_phase_start=0
_run_start=$SECONDS

_phase_close() {
  if [ ${#_phase_names[@]} -gt 0 ] && [ "${_phase_open:-}" = 1 ]; then
    local t=$((SECONDS - _phase_start))
    _phase_secs+=("$t")
    printf '   %s: %d s\n' "${_phase_names[-1]}" "$t"
  fi
  _phase_open=""
}

# A run that stops in a phase still says which, and after how long.
_phase_exit() {
  local status=$?
  if [ "$status" -ne 0 ] && [ "${_phase_open:-}" = 1 ]; then
    printf '\n== failed in "%s" after %d s\n' "${_phase_names[-1]}" $((SECONDS - _phase_start)) >&2
  fi
}

phase() {
  [ ${#_phase_names[@]} -gt 0 ] || trap _phase_exit EXIT
  _phase_close
  _phase_names+=("$1")
  _phase_start=$SECONDS
  _phase_open=1
  printf '\n== %s\n' "$1"
}

phases_done() {
  _phase_close
  local total=$((SECONDS - _run_start)) i
  printf '\n== done in %d min %02d s\n' $((total / 60)) $((total % 60))
  for i in "${!_phase_secs[@]}"; do
    printf '   %-28s %5d s  %3d%%\n' "${_phase_names[$i]}" "${_phase_secs[$i]}" \
      $((total > 0 ? 100 * _phase_secs[i] / total : 0))
  done
}

# --- quiet commands -------------------------------------------------------------
# `quietly LOG CMD...` runs CMD with its output in LOG; when it fails the whole
# log is shown and the status returned.
quietly() {
  local log=$1 status=0
  shift
  mkdir -p "$(dirname "$log")"
  # Not `if CMD; then ...; fi; status=$?`: after an if without an else, $?
  # is the if's own status, 0, and a failing command would pass.
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] && return 0
  echo "failed: $* (exit status $status); its output:" >&2
  cat "$log" >&2
  return "$status"
}

# `build PRESET [TARGET...]` configures and builds a preset quietly (log in the
# build folder), through the compiler cache.
build() {
  local preset=$1
  shift
  local targets=()
  if [ $# -gt 0 ]; then targets=(--target "$@"); fi
  mkdir -p "build/$preset"
  quietly "build/$preset/configure.log" cmake --preset "$preset" ${CCACHE_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER="$CCACHE_LAUNCHER"}
  quietly "build/$preset/build.log" cmake --build --preset "$preset" -j "$JOBS" "${targets[@]}"
  echo "   built $preset${targets[*]:+ (${targets[*]:1})}"
}

# --- compiler cache ---------------------------------------------------------------
# ccache keeps its cache outside the clone (the user's cache folder), so a fresh
# clone compiles only what changed. Paths under the clone are hashed relative to
# it, and the build folder's path not at all, so another clone's path still hits.
if [ -z "${CCACHE_DISABLE:-}" ] && command -v ccache >/dev/null; then
  CCACHE_LAUNCHER=ccache
  export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-include_file_ctime,include_file_mtime,time_macros,locale}
  # Release, ASan, fuzz and TSan objects side by side: the default 5 GB holds them.
fi

JOBS=${JOBS:-$(nproc)}
# The tests and the game they start make no sound where sound is not under test:
# OpenAL Soft's null output, so a machine without a sound card prints nothing.
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
