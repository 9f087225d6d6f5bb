#!/usr/bin/env bash
# The engine library exports exactly the 58 entry points, with C names.
set -euo pipefail
library=${1:?engine library}
header=${2:?interface header}
expected=$(sed -n '/^#define ZNT_ENGINE_ENTRY_POINTS/,/^$/p' "$header" | grep -o 'X(ZNT[A-Za-z0-9]*)' |
           sed 's/X(\(.*\))/\1/' | sort)
actual=$(nm -D --defined-only "$library" | awk '{print $NF}' | sort)
if [ "$(echo "$expected" | wc -l)" -ne 58 ]; then
  echo "the header does not list 58 entry points"; exit 1
fi
if [ "$expected" != "$actual" ]; then
  diff <(echo "$expected") <(echo "$actual") || true
  echo "exported names differ from the 58 entry points"; exit 1
fi
echo "58 entry points exported, nothing else"
