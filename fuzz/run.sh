#!/usr/bin/env bash
# Runs every fuzzer of a fuzzing build for a bounded time over a copy of its seed corpus and of the
# crash and slow inputs kept for it in tests/crashers.
# Usage: fuzz/run.sh BUILD_DIR SECONDS_PER_FUZZER
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
for fuzzer in "$build"/fuzz/*_fuzzer; do
  [[ -x "$fuzzer" ]] || continue
  name=$(basename "$fuzzer" _fuzzer)
  work=$(mktemp -d)
  seeds="$here/corpus/$name"
  # The PNG readers start from the PngSuite images of the tests.
  [[ $name == png_reader || $name == png_graphic || $name == png_inflaters ]] && seeds="$here/../tests/data/pngsuite"
  [[ -d "$seeds" ]] && cp -r "$seeds/." "$work/"
  crashers="$here/../tests/crashers/$name"
  [[ -d "$crashers" ]] && cp -r "$crashers/." "$work/"
  dict=()
  [[ -f "$here/$name.dict" ]] && dict=(-dict="$here/$name.dict")
  [[ $name == png_graphic || $name == png_inflaters ]] && dict=(-dict="$here/png_reader.dict")
  # Crashing and slow inputs land in their own folder, never in the caller's.
  artifacts=$(mktemp -d)
  echo "Fuzzing $name for ${seconds}s"
  "$fuzzer" "$work" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$artifacts/" -print_final_stats=0 2>"$work.log" ||
    { tail -n 60 "$work.log"; echo "Inputs kept in $artifacts"; exit 1; }
  rm -rf "$work" "$work.log" "$artifacts"
done
