#!/usr/bin/env bash
# Builds the benchmarks (Release, build-bench/) and runs one or all of them.
# Usage: scripts/bench.sh [benchmark-name [google-benchmark arguments]]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
if [ ! -f build-bench/build.ninja ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANDREL_BUILD_BENCH=ON -DVANDREL_BUILD_TESTS=OFF
fi
cmake --build build-bench -j "$(nproc)"
if [ $# -gt 0 ]; then
  name=$1; shift
  exec "build-bench/bench/$name" "$@"
fi
for b in build-bench/bench/*; do
  [ -x "$b" ] && "$b"
done
