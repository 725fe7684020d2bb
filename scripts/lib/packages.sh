# Sourced by the scripts that need Debian packages (deps.sh, web_deps.sh, web.sh).
#
#   ensure_packages PKG...           installs those not yet installed; fails if apt-get does
#   ensure_packages --optional PKG...  the same, but a failure is only reported
#
# Nothing is run when every package is installed already, so a second run costs
# one dpkg-query.

# The packages of "$@" that are not installed, one a line.
absent_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

ensure_packages() {
  local optional=""
  if [ "${1:-}" = --optional ]; then optional=1; shift; fi
  local missing
  mapfile -t missing < <(absent_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}" >&2
  if { $sudo apt-get update -qq &&
       $sudo env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }; then
    return 0
  fi
  [ -n "$optional" ] || return 1
  echo "could not install ${missing[*]}" >&2
  return 0
}
