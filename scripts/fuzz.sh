#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan
# (build-fuzz/) and runs one of them for the given number of seconds, on
# inputs of up to 1 MB, with the dictionary of style-sheet, markup and script
# tokens. Every target also makes long lists and deep nesting of its inputs
# (fuzz/common/StructureMutator.cpp). An input that crashes, runs longer than
# the time-out or slower than the slow-input mark is written to
# fuzz/artifacts-TARGET/.
# Usage: scripts/fuzz.sh TARGET [SECONDS [libFuzzer arguments]]
# The arguments given after SECONDS come after the defaults and win over them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVANDREL_BUILD_FUZZ=ON -DVANDREL_SANITIZE=ON -DVANDREL_BUILD_TESTS=OFF
fi
# Only the fuzz targets and what they link.
cmake --build build-fuzz -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target vandrel_fuzzers
target=${1:?name a fuzz target}
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
corpus="fuzz/corpus-$target"
artifacts="fuzz/artifacts-$target"
mkdir -p "$corpus" "$artifacts"
seeds=()
[ -d "fuzz/seeds/$target" ] && seeds=("fuzz/seeds/$target")
# The time-out and the slow mark are for the instrumented build, which runs
# some times slower than the program; an input of 1 MB may take 2 s there.
exec "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
  -max_len=1048576 -dict=fuzz/dictionaries/web.dict -timeout=30 -report_slow_units=10 \
  -artifact_prefix="$artifacts/" "$@" "$corpus" "${seeds[@]}"
