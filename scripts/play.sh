#!/usr/bin/env bash
# Builds the game (release) and runs it; arguments go to brickway
# (see `brickway --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target brickway
exec build/release/brickway "$@"
