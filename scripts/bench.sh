#!/usr/bin/env bash
# Builds the benchmarks in Release (the bench preset), runs the codec benchmark (our PNG reader and
# writer against libpng, libspng and zlib's inflate alone), the view benchmark and the plug-in
# benchmark (a JPEG opened through the plug-in host against libjpeg alone), and prints one report
# that ends with every "ratio ..." line of them. Progress goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build-bench
jobs=$(nproc)
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs" --target codec_bench plugin_bench >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$build/bench/codec_bench" --corpus "$build/corpus" >"$out/codec.txt"
"$build/bench/plugin_bench" >"$out/plugin.txt"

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

# The view ratios, 8192 x 8192 over 512 x 512, from the view benchmark's own lines when it prints
# none itself.
view_ratios() {
  awk '
    match($0, /zoom step to 16x +[0-9.]+/) { split(substr($0, RSTART, RLENGTH), z, " "); zoom[$1] = z[5] }
    match($0, /drag step at 16x +[0-9.]+/) { split(substr($0, RSTART, RLENGTH), d, " "); drag[$1] = d[5] }
    END {
      if (drag[512] > 0 && (8192 in drag)) printf "ratio view drag 8192-vs-512 %.3f\n", drag[8192] / drag[512]
      if (zoom[512] > 0 && (8192 in zoom)) printf "ratio view zoom 8192-vs-512 %.3f\n", zoom[8192] / zoom[512]
    }' "$out/view.txt"
}

grep -v '^ratio ' "$out/codec.txt"
echo "View (zoom and drag steps at 16x)"
grep -v '^ratio ' "$out/view.txt" || true
echo
grep -v '^ratio ' "$out/plugin.txt"
echo
grep -h '^ratio ' "$out/codec.txt"
if grep -q '^ratio view ' "$out/view.txt"; then
  grep '^ratio view ' "$out/view.txt"
else
  view_ratios
fi
grep -h '^ratio ' "$out/plugin.txt"
