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
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi
"${build[@]}" >/dev/null

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd "$dir"
# Some tests talk to a Secret Service; give the whole run a private session bus.
exec dbus-run-session -- ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
