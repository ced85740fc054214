#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds the release and the sanitizer builds with
# warnings as errors, runs the sanitizer suites and the fuzzers for a bounded time, and ends with the
# release build's full test run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/check-format.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 0700 "$XDG_RUNTIME_DIR"
# Any sanitizer report fails its test.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake --preset asan-ubsan -DTESSARD_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset asan-ubsan -j"$jobs"
ctest --preset asan-ubsan -j"$jobs"
if [[ -x fuzz/run.sh ]]; then
  fuzz/run.sh build-asan "${FUZZ_SECONDS:-30}"
fi

cmake --preset release -DTESSARD_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset release -j"$jobs"
ctest --preset release -j"$jobs"
