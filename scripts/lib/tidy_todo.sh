# Sourced by lint.sh. clang-tidy takes minutes, and a file that passed needs no
# second look until it or a header it includes changes: a pass is remembered
# outside the clone under a key of the checks, the compile command and the
# content of every file the compiler read for it (ninja's dependency record).
#
#   tidy_todo BUILD REGEX KEYS   prints the sources under REGEX that need a check,
#                                their keys in the file KEYS
#   tidy_passed KEYS LOG         remembers those sources as passing, but for any
#                                whose part of run-clang-tidy's LOG holds a finding

TIDY_CACHE=${BRICKWAY_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brickway-tidy}

tidy_todo() {
  local build=$1 regex=$2 keys=$3 work
  work=$(mktemp -d)
  mkdir -p "$work/m" "$TIDY_CACHE"
  # Without a dependency record (a build folder not built by ninja) every file is checked.
  ninja -C "$build" -t deps >"$work/deps" 2>/dev/null || : >"$work/deps"
  # The record's paths are the compiler's: relative to the build folder when ccache made them so.
  awk '/^    /{ print $1 }' "$work/deps" | sort -u |
    (cd "$build" && xargs -r -d '\n' sha256sum --) >"$work/hashes" 2>/dev/null || true
  { clang-tidy-14 --version; cat .clang-tidy tests/.clang-tidy bench/.clang-tidy; } >"$work/salt"
  awk -v root="$PWD" -v regex="$regex" -v out="$work/m" -v salt="$work/salt" '
    function unroot(s,   i, r) {  # the clone path out of a command, so another clone shares the key
      r = ""
      while ((i = index(s, root)) > 0) { r = r substr(s, 1, i - 1) "."; s = substr(s, i + length(root)) }
      return r s
    }
    FILENAME == ARGV[1] { hash[$2] = $1; next }
    FILENAME == ARGV[2] {
      if ($0 ~ /^  "command": /) {
        cmd = $0
        obj = cmd; sub(/.* -o /, "", obj); sub(/ .*/, "", obj)
      } else if ($0 ~ /^  "file": /) {
        file = $0; sub(/^  "file": "/, "", file); sub(/".*/, "", file)
        if (file ~ regex) { fileOf[obj] = file; cmdOf[obj] = unroot(cmd); n++ }
      }
      next
    }
    /^[^ ].*: #deps/ { obj = $1; sub(/:$/, "", obj); ok = (obj in fileOf) && /\(VALID\)/; if (ok) deps[obj] = ""; next }
    /^    / && ok { if (!($1 in hash)) { delete deps[obj]; ok = 0 } else deps[obj] = deps[obj] hash[$1] "\n"; next }
    END {
      while ((getline line < salt) > 0) s = s line "\n"
      for (o in fileOf) {
        m = out "/" (++k)
        print fileOf[o] > (m ".file")
        # Without a valid record the file is checked and its pass not remembered.
        if (o in deps) { printf "%s%s\n%s", s, cmdOf[o], deps[o] > m; close(m) }
        close(m ".file")
      }
    }' "$work/hashes" "$build/compile_commands.json" "$work/deps"
  : >"$keys"
  local m key
  for m in "$work"/m/*.file; do
    [ -e "$m" ] || continue
    if [ ! -e "${m%.file}" ]; then
      cat "$m"
      continue
    fi
    key=$(sha256sum <"${m%.file}" | cut -c1-40)
    if [ -e "$TIDY_CACHE/$key" ]; then
      touch "$TIDY_CACHE/$key"
    else
      printf '%s %s\n' "$key" "$(cat "$m")" >>"$keys"
      cat "$m"
    fi
  done
  rm -rf "$work"
  # Passes not seen for a month belong to code long gone.
  find "$TIDY_CACHE" -type f -mtime +30 -delete 2>/dev/null || true
}

tidy_passed() {
  local key file
  # run-clang-tidy prints each file's command line, then what it found there.
  local failed
  failed=$(sed 's/\x1b\[[0-9;]*m//g' "$2" | awk '
    /^clang-tidy-14 / { file = $NF; next }
    /(warning|error):/ && file != "" { print file }' | sort -u)
  while read -r key file; do
    if ! grep -qxF -- "$file" <<<"$failed"; then : >"$TIDY_CACHE/$key"; fi
  done <"$1"
}
