#!/usr/bin/env bash
# Builds the benchmarks (Release, build-bench/) and runs one or all of them.
# Usage: scripts/bench.sh [benchmark-name [google-benchmark arguments]]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# What only the benchmarks need: the X client library of the start-up
# benchmark, KSyntaxHighlighting (the parse benchmark's anchor) and the real
# texts of the benchmark pages (bench/common/bench_pages.h).
bench_packages=(libxcb1-dev libkf5syntaxhighlighting-dev git-doc libjs-jquery)
bench_missing=()
for p in "${bench_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || bench_missing+=("$p")
done
if [ ${#bench_missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${bench_missing[@]}"
fi
if [ ! -f build-bench/build.ninja ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANDREL_BUILD_BENCH=ON -DVANDREL_BUILD_TESTS=OFF
fi
cmake --build build-bench -j "$(nproc)"
# The references of the accuracy benchmarks: the Nu checker (npm's vnu-jar)
# on Java, node, real sheets and scripts from npm (classic scripts, CommonJS
# and packages of modules), and real pages: two Debian documentation packages
# and the documentation, examples and test pages of npm packages (versions
# pinned so that the figures compare across runs).
if [ ! -f build-bench/accuracy/.installed-3 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  command -v java >/dev/null || $sudo apt-get install -y -q --no-install-recommends default-jre-headless
  command -v npm >/dev/null || $sudo apt-get install -y -q --no-install-recommends nodejs npm
  $sudo apt-get install -y -q --no-install-recommends sqlite3-doc git-doc
  mkdir -p build-bench/accuracy
  npm install --prefix build-bench/accuracy --no-audit --no-fund vnu-jar bootstrap@5 normalize.css bulma \
    animate.css purecss @picocss/pico semantic-ui-css spectre.css jquery@3 lodash@4 moment d3@7 chart.js@4 \
    npm@10.9.4 uikit@3.25.6 jsoneditor@10.4.1 mathjax@2.7.9 dojo@1.17.3 \
    lit@3.1.2 preact@10.19.6 vue@3.4.21 three@0.162.0 execa@8.0.1 chalk@5.3.0 zx@7.2.3
  touch build-bench/accuracy/.installed-3
fi
if [ $# -gt 0 ]; then
  name=$1; shift
  exec "build-bench/bench/$name" "$@"
fi
for b in build-bench/bench/*; do
  [ -x "$b" ] && "$b"
done
