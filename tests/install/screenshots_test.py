"""scripts/screenshots.sh makes its pictures from the real window.

Runs the script once into a fresh folder and checks that it produced the README's screenshot: a PNG
of the window with its frame, showing the sprite sheet's colours over the view's checkerboard.

Usage: screenshots_test.py SCRIPT BUILD_FOLDER
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

# A sprite's colour of the sheet the script draws, and the two squares of the view's checkerboard.
EXPECTED_COLOURS = {(230, 80, 60), (0xEE, 0xEE, 0xEE), (0xCC, 0xCC, 0xCC)}


def main():
    script, build = sys.argv[1:3]
    with tempfile.TemporaryDirectory(prefix="tessard-screenshots-") as out:
        done = subprocess.run(["bash", script, out, build], capture_output=True, text=True, timeout=300)
        if done.returncode != 0:
            sys.exit(f"{script} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
        shot = os.path.join(out, "screenshot.png")
        with Image.open(shot) as picture:
            picture.load()
            width, height = picture.size
            colours = {colour for _, colour in picture.convert("RGB").getcolors(width * height)}
        if width < 400 or height < 200:
            sys.exit(f"{shot}: {width} x {height} is too small for the window")
        missing = EXPECTED_COLOURS - colours
        if missing:
            sys.exit(f"{shot}: the window shows none of {sorted(missing)}")


if __name__ == "__main__":
    main()
