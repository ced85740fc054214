"""Slicing a 2048 x 2048 RGBA sheet into 32 x 32 PNG cells: tessard-png slice (with its JSON atlas of
the cells) against ImageMagick's convert -crop on the same sheet, in turns, the fastest of several
runs each. Every cell of both is read back with PIL and must hold the same pixels.

Usage: slice_bench.py TESSARD_PNG IMAGEMAGICK_CONVERT
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops

SIDE = 2048
CELL = 32
ROUNDS = 3


def make_sheet(path):
    """Sprite-like content: colour ramps across the sheet, a round shape in every cell, and an alpha of
    its own per cell (some cells opaque, some see-through, some fully transparent)."""
    red = Image.linear_gradient("L").resize((SIDE, SIDE))
    green = red.rotate(90)
    blue = Image.new("L", (SIDE, SIDE))
    tile = Image.radial_gradient("L").resize((CELL, CELL))
    alpha = Image.new("L", (SIDE, SIDE))
    for y in range(0, SIDE, CELL):
        for x in range(0, SIDE, CELL):
            kind = (x // CELL * 7 + y // CELL * 3) % 5
            blue.paste(tile, (x, y))
            if kind == 0:
                alpha.paste(0, (x, y, x + CELL, y + CELL))
            elif kind == 1:
                alpha.paste(ImageChops.invert(tile), (x, y))
            else:
                alpha.paste(255, (x, y, x + CELL, y + CELL))
    Image.merge("RGBA", (red, green, blue, alpha)).save(path)


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def same_cells(ours, theirs, count):
    for index in range(count):
        with Image.open(os.path.join(ours, "%d.png" % index)) as a, \
                Image.open(os.path.join(theirs, "%d.png" % index)) as b:
            first, second = a.convert("RGBA"), b.convert("RGBA")
            if first.size != second.size or first.tobytes() != second.tobytes():
                # Fully transparent pixels may keep any colour: only what shows must match.
                if first.size != second.size or any(
                        p != q and (p[3] != 0 or q[3] != 0) for p, q in zip(first.getdata(), second.getdata())):
                    return "cell %d differs" % index
    return None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    tool, convert = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="tessard-slice-bench-")
    try:
        sheet = os.path.join(work, "sheet.png")
        make_sheet(sheet)
        ours, theirs = os.path.join(work, "ours"), os.path.join(work, "theirs")
        atlas = os.path.join(work, "atlas.json")
        best_ours = best_theirs = float("inf")
        for _ in range(ROUNDS):
            for folder in (ours, theirs):
                shutil.rmtree(folder, ignore_errors=True)
                os.mkdir(folder)
            best_ours = min(best_ours, timed([tool, "slice", sheet, ours, "--cell", "%dx%d" % (CELL, CELL),
                                              "--name", "{index}", "--json", atlas]))
            best_theirs = min(best_theirs, timed([convert, sheet, "-crop", "%dx%d" % (CELL, CELL), "+repage",
                                                  os.path.join(theirs, "%d.png")]))
        count = (SIDE // CELL) ** 2
        files = (len(os.listdir(ours)), len(os.listdir(theirs)))
        problem = None if files == (count, count) else "files written: %d and %d of %d" % (files + (count,))
        with open(atlas, encoding="utf-8") as f:
            frames = len(json.load(f)["frames"])
        problem = problem or (None if frames == count else "the atlas holds %d frames of %d" % (frames, count))
        problem = problem or same_cells(ours, theirs, count)
        size = lambda folder: sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))
        print("Slice %d x %d RGBA into %d %d x %d PNG cells: tessard-png %.3f s (%.1f MiB), ImageMagick %.3f s "
              "(%.1f MiB), %s" % (SIDE, SIDE, count, CELL, CELL, best_ours, size(ours) / 2**20, best_theirs,
                                  size(theirs) / 2**20, problem or "the same pixels"))
        if problem:
            sys.exit("slice benchmark: " + problem)
        print("ratio slice-%d %dx%d imagemagick %.3f" % (SIDE, CELL, CELL, best_ours / best_theirs))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
