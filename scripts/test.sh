#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through CTest.
# Usage: scripts/test.sh [--sanitize] [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
build=(scripts/build.sh)
dir=build
if [ "${1:-}" = "--sanitize" ]; then
  build+=(--sanitize)
  dir=build-asan
  shift
  # intercept_tls_get_addr=0: GCC 12's sanitizer runtime takes a dynamic TLS
  # block (the script parser's libmozjs has one) that malloc happens to place
  # 16 bytes past a page boundary for a glibc 2.19-2.24 block with a header,
  # reads a bogus range from the two words before it, and the leak checker's
  # tracer then dies at exit with signal 11 now and then (google/sanitizers
  # issue 1409, mended in LLVM 17). Since glibc 2.25 those blocks come from
  # malloc, so the leak checker reaches them through the heap all the same.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}"
fi
# The build's own output is kept out of the way unless it fails.
log=$(mktemp)
if ! "${build[@]}" >"$log" 2>&1; then
  cat "$log"
  rm -f "$log"
  echo "The build failed; no test was run." >&2
  exit 1
fi
rm -f "$log"

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd "$dir"
# Some tests talk to a Secret Service; give the whole run a private session bus.
exec dbus-run-session -- ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
