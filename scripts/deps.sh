#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: does nothing when everything is already installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format-14 clang-tidy-14
  libsdl2-dev libgles-dev libegl-dev libepoxy-dev xvfb xauth libgl1-mesa-dri mesa-utils
  libbullet-dev libopenal-dev libsqlite3-dev nlohmann-json3-dev libspdlog-dev libfmt-dev
  libglm-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
)

# The scene loader's fuzzer (scripts/fuzz.sh) needs clang and its libFuzzer
# runtime. Nothing else does, so a failure to install them only skips fuzzing.
OPTIONAL=(clang-14 libclang-rt-14-dev)

absent() {
  local out=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      out+=("$p")
    fi
  done
  echo "${out[@]}"
}
read -r -a missing <<< "$(absent "${PACKAGES[@]}")"
read -r -a optional <<< "$(absent "${OPTIONAL[@]}")"
[ ${#missing[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#optional[@]} -gt 0 ]; then
  echo "Installing (for fuzzing only): ${optional[*]}" >&2
  { $SUDO apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${optional[@]}"; } ||
    echo "deps: could not install ${optional[*]}; scripts/fuzz.sh will skip fuzzing" >&2
fi
