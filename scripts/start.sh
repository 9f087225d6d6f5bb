#!/usr/bin/env bash
# Installs what is needed, builds, and starts the editor.
# Usage: scripts/start.sh [files or command words for the editor]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
scripts/build.sh
if [ -x build/bin/vandrel ]; then
  exec build/bin/vandrel "$@"
fi
echo "The editor program is not part of this build yet; the libraries and tests are built in build/."
