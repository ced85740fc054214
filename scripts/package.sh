#!/usr/bin/env bash
# Installs what is missing, builds the release program and makes its Debian package with CPack (the
# package's dependencies worked out from the binaries by dpkg-shlibdeps). The package goes to the
# folder given, build/package by default; its path is printed last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
out=$(realpath -m "${1:-build/package}")
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
cpack --config build/CPackConfig.cmake -B "$out" >&2
ls "$out"/*.deb
