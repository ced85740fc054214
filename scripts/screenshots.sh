#!/usr/bin/env bash
# Makes the README's screenshots from the real window: starts the built tessard in English under a
# virtual display with a window manager, on a transparent sprite sheet, and drives it as a user
# would (zoom in, grid lines on, a selection dragged over two cells) before taking the picture.
#
# Usage: scripts/screenshots.sh [OUTPUT_FOLDER [BUILD_FOLDER]]   (defaults: docs, build)
# Needs xvfb-run, openbox, xdotool and a Python with PIL (scripts/deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs}")
build=$(realpath "${2:-build}")
python=/usr/bin/python3
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" scripts/screenshot_sheet.py "$work/sprites.png"

# Runs in the virtual display: $1 the program, $2 the sheet, $3 the screenshot, $4 Python.
drive='
set -eu
openbox >/dev/null 2>&1 &
"$1" "$2" 2>/dev/null &
program=$!
window=$(timeout 30 xdotool search --sync --name "^sprites.png$" | head -1)
sleep 1
xdotool windowmove --sync "$window" 40 40
sleep 0.5
# The zoom-in button of the tool bar, twice; the window fits itself to the zoomed picture.
for step in 1 2; do
  xdotool mousemove --window "$window" 207 33 click 1
  sleep 0.5
done
xdotool mousemove --window "$window" 300 60 click 1 key ctrl+g
sleep 0.5
# A drag over the third and fourth sprite of the second row.
xdotool mousemove --window "$window" 150 140 mousedown 1 mousemove --window "$window" 200 150 \
  mousemove --window "$window" 250 160 mouseup 1
xdotool mousemove 0 0
sleep 1
"$4" - "$3" <<PYTHON
import sys
from PIL import ImageGrab
screen = ImageGrab.grab()
# The root window is black: what is not black is the window with its frame.
screen.crop(screen.convert("L").point(lambda v: 255 if v else 0).getbbox()).save(sys.argv[1])
PYTHON
kill "$program"
'
env -u WAYLAND_DISPLAY TESSARD_LANG=en HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
  XDG_RUNTIME_DIR="$work" \
  QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: \
  xvfb-run -a -s '-screen 0 1024x768x24' bash -c "$drive" drive "$build/tessard" "$work/sprites.png" \
  "$out/screenshot.png" "$python"
echo "$out/screenshot.png"
