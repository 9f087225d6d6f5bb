#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan
# (build-fuzz/) and runs one of them for the given number of seconds.
# Usage: scripts/fuzz.sh TARGET [SECONDS [libFuzzer arguments]]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVANDREL_BUILD_FUZZ=ON -DVANDREL_SANITIZE=ON -DVANDREL_BUILD_TESTS=OFF
fi
cmake --build build-fuzz -j "$(nproc)"
target=${1:?name a fuzz target}
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
corpus="fuzz/corpus-$target"
mkdir -p "$corpus"
seeds=()
[ -d "fuzz/seeds/$target" ] && seeds=("fuzz/seeds/$target")
exec "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 "$@" "$corpus" "${seeds[@]}"
