#!/usr/bin/env bash
# Configures and builds into build/ (or build-asan/ with --sanitize).
# Usage: scripts/build.sh [--sanitize] [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
args=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  args+=(-DVANDREL_SANITIZE=ON)
  shift
fi
args+=("$@")

if [ ! -f "$dir/build.ninja" ] || [ ${#args[@]} -gt 0 ]; then
  cmake -S . -B "$dir" -G Ninja "${args[@]}"
fi
cmake --build "$dir" -j "$(nproc)"
echo "$dir"
