#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts MorvinUpdate.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/bin/MorvinUpdate "$@"
