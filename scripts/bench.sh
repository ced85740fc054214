#!/usr/bin/env bash
# Builds the benchmarks in Release (the bench preset), runs the codec benchmark (our PNG reader and
# writer against libpng, libspng and zlib's inflate alone), the undo benchmark, the view benchmark, the
# plug-in benchmark (a JPEG opened through the plug-in host against libjpeg alone) and the slice
# benchmark (tessard-png slice against ImageMagick), and prints one report that ends with every
# "ratio ..." line of them. Progress goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh scripts/bench-packages.txt

build=build-bench
jobs=$(nproc)
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs" --target codec_bench undo_bench plugin_bench tessard-png >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$build/bench/codec_bench" --corpus "$build/corpus" >"$out/codec.txt"
"$build/bench/undo_bench" >"$out/undo.txt"
"$build/bench/plugin_bench" >"$out/plugin.txt"
# ImageMagick's own convert (Debian names it after its version), and a Python with PIL.
convert=$(command -v convert-im6.q16 || command -v convert)
python=$(command -v /usr/bin/python3 || command -v python3)
"$python" bench/slice_bench.py "$build/tessard-png" "$convert" >"$out/slice.txt" ||
  echo "Slice benchmark: failed (exit $?)" >>"$out/slice.txt"

# The view benchmark needs the main window; a failure there must not hide the codec results.
if ! cmake --build --preset bench --target help | grep -qw view_bench; then
  echo "View benchmark: not configured (needs bench/view_bench.cpp and the Qt program)" >"$out/view.txt"
elif ! cmake --build --preset bench -j"$jobs" --target view_bench >"$out/view-build.txt" 2>&1; then
  { echo "View benchmark: the build failed:"; tail -20 "$out/view-build.txt"; } >"$out/view.txt"
else
  export QT_QPA_PLATFORM=offscreen
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$out/xdg}
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
  "$build/bench/view_bench" >"$out/view.txt" || echo "View benchmark: failed (exit $?)" >>"$out/view.txt"
fi

grep -v '^ratio ' "$out/codec.txt"
echo "View (zoom and drag steps at 16x; the large picture also with alpha)"
grep -v '^ratio ' "$out/view.txt" || true
echo "Undo (a 32 x 32 cut recorded and undone)"
grep -v '^ratio ' "$out/undo.txt"
echo
grep -v '^ratio ' "$out/plugin.txt"
echo
grep -v '^ratio ' "$out/slice.txt" || true
echo
grep -h '^ratio ' "$out/codec.txt" "$out/undo.txt"
grep '^ratio ' "$out/view.txt" || true
grep -h '^ratio ' "$out/plugin.txt"
grep '^ratio ' "$out/slice.txt" || true
