#!/usr/bin/env bash
# Installs what is missing, builds the release program and starts it (an optional picture is passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
exec build/tessard "$@"
