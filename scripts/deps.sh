#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: does nothing when everything is already installed.
set -euo pipefail
source "$(dirname "$0")/lib/packages.sh"

# ccache: the test scripts compile through it (scripts/lib/ccache.sh).
ensure_packages \
  build-essential cmake ninja-build pkg-config ccache clang-format-14 clang-tidy-14 \
  libsdl2-dev libgles-dev libegl-dev libepoxy-dev xvfb xauth libgl1-mesa-dri mesa-utils \
  libbullet-dev libopenal-dev libsqlite3-dev nlohmann-json3-dev libspdlog-dev libfmt-dev \
  libglm-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core

# The scene loader's fuzzer (scripts/fuzz.sh) needs clang and its libFuzzer
# runtime. Nothing else does, so a failure to install them only skips fuzzing.
ensure_packages --optional clang-14 libclang-rt-14-dev
