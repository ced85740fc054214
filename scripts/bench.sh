#!/usr/bin/env bash
# Builds the benchmarks in Release (the bench preset), runs the codec benchmark (our PNG reader and
# writer against libpng, libspng and zlib's inflate alone) and the view benchmark, and prints one
# report that ends with every "ratio ..." line of both. Progress goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build-bench
cmake --preset bench >/dev/null
targets=(codec_bench)
have_view=no
if cmake --build --preset bench --target help | grep -qw view_bench; then
  targets+=(view_bench)
  have_view=yes
fi
cmake --build --preset bench -j"$(nproc)" --target "${targets[@]}" >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$build/bench/codec_bench" --corpus "$build/corpus" >"$out/codec.txt"
if [[ $have_view == yes ]]; then
  export QT_QPA_PLATFORM=offscreen
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$out/xdg}
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
  "$build/bench/view_bench" >"$out/view.txt"
else
  echo "View benchmark: not built (bench/view_bench.cpp is missing)" >"$out/view.txt"
fi

grep -v '^ratio ' "$out/codec.txt"
echo "View (zoom and drag steps at 16x)"
grep -v '^ratio ' "$out/view.txt" || true
echo
grep -h '^ratio ' "$out/codec.txt" "$out/view.txt" || true
