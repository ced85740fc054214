#!/usr/bin/env bash
# Builds the benchmarks (the release preset builds them with the program, so every test run compiles
# them), runs the codec benchmark (our PNG reader and writer against libpng, libspng and zlib's inflate
# alone), the undo benchmark, the view benchmark, the clipboard benchmark, the plug-in benchmark (a
# JPEG opened through the plug-in host against libjpeg alone), the canvas resize benchmark (8192 x
# 8192 to 16384 x 8192, time and peak memory), the grid detection benchmark (a 2048 x 2048 sheet with
# alpha, its grid found against its PNG file read) and the slice benchmark (tessard-png slice against
# ImageMagick), and prints one report that ends with every "ratio ..." line of them. Progress goes to
# standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh scripts/bench-packages.txt

build=build
jobs=$(nproc)
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target codec_bench undo_bench plugin_bench resize_bench grid_detect_bench \
  tessard-png \
  >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$build/bench/codec_bench" --corpus "$build/corpus" >"$out/codec.txt"
"$build/bench/undo_bench" >"$out/undo.txt"
"$build/bench/plugin_bench" >"$out/plugin.txt"
"$build/bench/resize_bench" >"$out/resize.txt"
"$build/bench/grid_detect_bench" >"$out/grid.txt" || echo "Grid detection benchmark: failed (exit $?)" >>"$out/grid.txt"
# ImageMagick's own convert (Debian names it after its version), and a Python with PIL.
convert=$(command -v convert-im6.q16 || command -v convert)
python=$(command -v /usr/bin/python3 || command -v python3)
"$python" bench/slice_bench.py "$build/tessard-png" "$convert" >"$out/slice.txt" ||
  echo "Slice benchmark: failed (exit $?)" >>"$out/slice.txt"

# The view benchmark needs the main window; a failure there must not hide the codec results.
if ! cmake --build --preset release -j"$jobs" --target view_bench >"$out/view-build.txt" 2>&1; then
  { echo "View benchmark: the build failed:"; tail -20 "$out/view-build.txt"; } >"$out/view.txt"
else
  export QT_QPA_PLATFORM=offscreen
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$out/xdg}
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
  "$build/bench/view_bench" >"$out/view.txt" || echo "View benchmark: failed (exit $?)" >>"$out/view.txt"
fi
if cmake --build --preset release -j"$jobs" --target clipboard_bench >"$out/clipboard-build.txt" 2>&1; then
  QT_QPA_PLATFORM=offscreen "$build/bench/clipboard_bench" >"$out/clipboard.txt" 2>/dev/null ||
    echo "Clipboard benchmark: failed (exit $?)" >>"$out/clipboard.txt"
else
  { echo "Clipboard benchmark: the build failed:"; tail -20 "$out/clipboard-build.txt"; } >"$out/clipboard.txt"
fi

grep -v '^ratio ' "$out/codec.txt"
echo "View (zoom and drag steps at 16x; the large picture also with alpha; the pause of a recovery copy)"
grep -v '^ratio ' "$out/view.txt" || true
echo "Undo (a 32 x 32 cut recorded and undone)"
grep -v '^ratio ' "$out/undo.txt"
echo "Clipboard (a 32 x 32 cell copied and pasted back; the PNG other programs receive)"
grep -v '^ratio ' "$out/clipboard.txt" || true
echo
grep -v '^ratio ' "$out/plugin.txt"
echo
grep -v '^ratio ' "$out/resize.txt"
echo
grep -v '^ratio ' "$out/slice.txt" || true
echo
grep -v '^ratio ' "$out/grid.txt" || true
echo
grep -h '^ratio ' "$out/codec.txt" "$out/undo.txt"
grep '^ratio ' "$out/view.txt" || true
grep '^ratio ' "$out/clipboard.txt" || true
grep -h '^ratio ' "$out/plugin.txt" "$out/resize.txt"
grep '^ratio ' "$out/grid.txt" || true
grep '^ratio ' "$out/slice.txt" || true
