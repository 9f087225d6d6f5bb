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
# The references of the style-sheet and script accuracy benchmark: the Nu
# checker (npm's vnu-jar) on Java, node, and real sheets and scripts from npm.
if [ ! -f build-bench/accuracy/.installed ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  command -v java >/dev/null || $sudo apt-get install -y -q --no-install-recommends default-jre-headless
  command -v npm >/dev/null || $sudo apt-get install -y -q --no-install-recommends nodejs npm
  mkdir -p build-bench/accuracy
  npm install --prefix build-bench/accuracy --no-audit --no-fund vnu-jar bootstrap@5 normalize.css bulma \
    animate.css purecss @picocss/pico semantic-ui-css spectre.css jquery@3 lodash@4 moment d3@7 chart.js@4
  touch build-bench/accuracy/.installed
fi
if [ $# -gt 0 ]; then
  name=$1; shift
  exec "build-bench/bench/$name" "$@"
fi
for b in build-bench/bench/*; do
  [ -x "$b" ] && "$b"
done
