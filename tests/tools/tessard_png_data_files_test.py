"""End-to-end tests of the data files tessard-png writes for game engines, read by their consumers:
Tiled's own renderer draws a map of the written tileset, and a reader of the frames-hash JSON form
cuts the atlas's frames out of the sheet with PIL. Also: sliced cells do not change from one run to
the next.

Usage: tessard_png_data_files_test.py TESSARD_PNG
"""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

import tool_testing
from tool_testing import ToolTestCase as DataFileTestCase, run_tool

TMXRASTERIZER = shutil.which("tmxrasterizer")

EXIT_FAILURE = 1


def sprite_sheet(width, height, seed=0):
    """An RGBA sheet of varied colours and opacities: fully transparent, half and fully opaque
    pixels."""
    sheet = Image.new("RGBA", (width, height))
    sheet.putdata([((x * 13 + seed) % 256, (y * 29) % 256, (x * y + seed * 7) % 256,
                    (0, 90, 255)[(x + 2 * y + seed) % 3]) for y in range(height) for x in range(width)])
    return sheet


def rgba(path):
    with Image.open(path) as image:
        return image.convert("RGBA").copy()


def premultiplied(image):
    return [tuple(c * a // 255 for c in (r, g, b)) + (a,) for r, g, b, a in image.getdata()]


def chunk_names(path):
    with open(path, "rb") as f:
        data = f.read()
    names, at = [], 8
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        names.append(data[at + 4:at + 8].decode("ascii"))
        at += 12 + length
    return names


def cut_frames(atlas_path):
    """A small reader of the frames-hash form, as Phaser and PixiJS read it: the sheet named by meta.image
    (relative to the atlas), each frame's rectangle cut from it and, for a trimmed frame, put back at
    its place within a transparent cell of sourceSize."""
    with open(atlas_path, encoding="utf-8") as f:
        atlas = json.load(f)
    sheet = rgba(os.path.join(os.path.dirname(atlas_path), atlas["meta"]["image"]))
    assert [sheet.width, sheet.height] == [atlas["meta"]["size"]["w"], atlas["meta"]["size"]["h"]]
    frames = {}
    for name, entry in atlas["frames"].items():
        box = entry["frame"]
        piece = sheet.crop((box["x"], box["y"], box["x"] + box["w"], box["y"] + box["h"]))
        if entry["trimmed"]:
            source, place = entry["sourceSize"], entry["spriteSourceSize"]
            whole = Image.new("RGBA", (source["w"], source["h"]), (0, 0, 0, 0))
            whole.paste(piece, (place["x"], place["y"]))
            piece = whole
        frames[name] = (entry, piece)
    return atlas, frames


@unittest.skipIf(TMXRASTERIZER is None, "Tiled's tmxrasterizer is not installed")
class TiledTilesetTest(DataFileTestCase):
    def draw_every_tile(self, tileset, columns, rows, cell):
        """Tiled's drawing of a map that places tile 1 ... N of the tileset in order, columns x rows."""
        width, height = cell
        ids = ",".join(str(i + 1) for i in range(columns * rows))
        folder = os.path.dirname(tileset)
        map_path = os.path.join(folder, "map.tmx")
        with open(map_path, "w", encoding="utf-8") as f:
            f.write(f'<?xml version="1.0" encoding="UTF-8"?>\n'
                    f'<map version="1.8" orientation="orthogonal" renderorder="right-down" width="{columns}" '
                    f'height="{rows}" tilewidth="{width}" tileheight="{height}" infinite="0" nextlayerid="2" '
                    f'nextobjectid="1">\n'
                    f' <tileset firstgid="1" source="{os.path.basename(tileset)}"/>\n'
                    f' <layer id="1" name="tiles" width="{columns}" height="{rows}">\n'
                    f'  <data encoding="csv">{ids}</data>\n'
                    f' </layer>\n</map>\n')
        drawing = os.path.join(folder, "map.png")
        runtime = tempfile.mkdtemp(dir=self.dir)
        os.chmod(runtime, 0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)
        subprocess.run([TMXRASTERIZER, map_path, drawing], check=True, env=env, capture_output=True, timeout=120)
        return rgba(drawing)

    def test_tiled_draws_every_tile_as_the_sheets_cell(self):
        # (sheet size, cell, offset, spacing, tileset folder below the test's folder)
        cases = [
            ((64, 48), (16, 16), 0, 0, "."),
            ((70, 53), (16, 16), 1, 1, "maps"),       # bordered tiles, a partial last row and column
            ((61, 40), (12, 8), 3, 2, "maps/deep"),   # margin and spacing that differ from each other
        ]
        for size, cell, offset, spacing, folder in cases:
            with self.subTest(size=size, cell=cell, offset=offset, spacing=spacing):
                sheet = sprite_sheet(*size, seed=offset)
                sheet_path = self.path("sheet.png")
                sheet.save(sheet_path)
                os.makedirs(self.path(folder), exist_ok=True)
                tileset = self.path(folder, "tiles.tsx")
                line = self.run_ok("grid", sheet_path, "--cell", "%dx%d" % cell, "--offset", "%d,%d" % (offset, offset),
                                   "--spacing", "%d,%d" % (spacing, spacing), "--tsx", tileset)
                pitch_x, pitch_y = cell[0] + spacing, cell[1] + spacing
                columns = (size[0] - offset + spacing) // pitch_x
                rows = (size[1] - offset + spacing) // pitch_y
                self.assertEqual(line, "cell %dx%d offset %d,%d spacing %d,%d columns %d rows %d\n" %
                                 (*cell, offset, offset, spacing, spacing, columns, rows))
                drawing = self.draw_every_tile(tileset, columns, rows, cell)
                self.assertEqual(drawing.size, (columns * cell[0], rows * cell[1]))
                for index in range(columns * rows):
                    row, column = divmod(index, columns)
                    left, top = offset + column * pitch_x, offset + row * pitch_y
                    expected = premultiplied(sheet.crop((left, top, left + cell[0], top + cell[1])))
                    drawn = premultiplied(drawing.crop((column * cell[0], row * cell[1],
                                                        (column + 1) * cell[0], (row + 1) * cell[1])))
                    worst = max(abs(a - b) for p, q in zip(drawn, expected) for a, b in zip(p, q))
                    self.assertLessEqual(worst, 1, "tile %d" % index)


class TilesetRefusalTest(DataFileTestCase):
    def test_grids_without_one_margin_and_one_spacing_write_nothing(self):
        sprite_sheet(32, 32).save(self.path("s.png"))
        cases = [
            (["--offset", "1,2"], "offsets differ (1 across, 2 down)"),
            (["--spacing", "0,1"], "spacings differ (0 across, 1 down)"),
            (["--offset", "-2,-2"], "offset is negative"),
        ]
        for options, message in cases:
            with self.subTest(options=options):
                result = run_tool("grid", self.path("s.png"), "--cell", "8x8", *options, "--tsx", self.path("t.tsx"),
                                  "--json", self.path("a.json"))
                self.assertEqual(result.returncode, EXIT_FAILURE)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(sorted(os.listdir(self.dir)), ["s.png"])
        # The same grids make a JSON atlas well.
        self.run_ok("grid", self.path("s.png"), "--cell", "8x8", "--offset", "1,2", "--spacing", "0,1", "--json",
                    self.path("a.json"))
        self.assertEqual(len(cut_frames(self.path("a.json"))[1]), 9)


class JsonAtlasTest(DataFileTestCase):
    def test_grid_atlas_rectangles_follow_the_grid(self):
        sheet = sprite_sheet(50, 30)
        sheet.paste(Image.new("RGBA", (12, 10), (0, 0, 0, 0)), (28, 10))  # cell (1, 2) fully transparent
        os.makedirs(self.path("art"))
        os.makedirs(self.path("data"))
        sheet.save(self.path("art", "hero.png"))
        grid = ["--cell", "12x10", "--offset", "4,0", "--spacing", "0,0"]
        whole = [(row, column) for row in range(3) for column in range(3)]
        # (options, the cells of the frames as (row, column)); the fourth column is cut by the edge.
        cases = [
            ([], whole),
            (["--skip-empty"], [cell for cell in whole if cell != (1, 2)]),
            (["--partial"], [(row, column) for row in range(3) for column in range(4)]),
        ]
        for options, cells in cases:
            with self.subTest(options=options):
                atlas_path = self.path("data", "hero.json")
                line = self.run_ok("grid", self.path("art", "hero.png"), *grid, *options, "--json", atlas_path)
                self.assertEqual(line, "cell 12x10 offset 4,0 spacing 0,0 columns %d rows 3\n" %
                                 (4 if "--partial" in options else 3))
                atlas, frames = cut_frames(atlas_path)
                self.assertEqual(atlas["meta"], {"app": "Tessard", "version": atlas["meta"]["version"],
                                                 "image": "../art/hero.png", "format": "RGBA8888",
                                                 "size": {"w": 50, "h": 30}, "scale": "1"})
                # Numbered over every cell that reaches into the sheet, as slicing names them.
                self.assertEqual(list(frames), ["hero_%04d" % (row * 4 + column) for row, column in cells])
                for (row, column), (entry, _) in zip(cells, frames.values()):
                    left, top = 4 + column * 12, row * 10
                    width = min(12, 50 - left)
                    self.assertEqual(entry, {"frame": {"x": left, "y": top, "w": width, "h": 10}, "rotated": False,
                                             "trimmed": False,
                                             "spriteSourceSize": {"x": 0, "y": 0, "w": width, "h": 10},
                                             "sourceSize": {"w": width, "h": 10}})

    def test_slice_atlas_frames_equal_the_cell_files(self):
        sheet = sprite_sheet(40, 27)
        # Four whole columns and a fifth cut by the edge, three rows; cells are numbered row * 5 + column.
        clear = Image.new("RGBA", (8, 8), (0, 0, 0, 0))
        for left, top in ((10, 1), (1, 10), (19, 10)):
            sheet.paste(clear, (left, top))
        sheet.putpixel((4, 13), (200, 100, 50, 255))                     # cell 5: one pixel
        sheet.paste(Image.new("RGBA", (3, 2), (9, 8, 7, 128)), (22, 12))  # cell 7: a small sprite
        sheet.save(self.path("s.png"))
        grid = ["--cell", "8x8", "--offset", "1,1", "--spacing", "1,1"]
        # (options, trimmed frames' boxes within their cells, cells left out)
        cases = [
            ([], {}, []),
            (["--trim"], {"s_0001.png": (0, 0, 1, 1), "s_0005.png": (3, 3, 1, 1), "s_0007.png": (3, 2, 3, 2)}, []),
            (["--trim", "--skip-empty"], {"s_0005.png": (3, 3, 1, 1)}, ["s_0001.png"]),
            (["--trim", "--partial"], {"s_0001.png": (0, 0, 1, 1), "s_0007.png": (3, 2, 3, 2)}, []),
        ]
        for options, boxes, left_out in cases:
            with self.subTest(options=options):
                out = self.path("out" + "".join(options))
                atlas_path = self.path(out, "atlas.json")
                self.run_ok("slice", self.path("s.png"), out, *grid, *options, "--json", atlas_path)
                atlas, frames = cut_frames(atlas_path)
                self.assertEqual(atlas["meta"]["image"], "../s.png")
                files = sorted(name for name in os.listdir(out) if name.endswith(".png"))
                self.assertEqual(sorted(frames), files)
                for name in left_out:
                    self.assertNotIn(name, files)
                for name, (entry, piece) in frames.items():
                    cell_file = rgba(os.path.join(out, name))
                    box = entry["spriteSourceSize"]
                    self.assertEqual(entry["trimmed"], "--trim" in options)
                    if name in boxes:
                        self.assertEqual((box["x"], box["y"], box["w"], box["h"]), boxes[name], name)
                    # The file holds the frame: the trimmed box, or the whole cell.
                    frame = entry["frame"]
                    self.assertSamePixels(cell_file, rgba(self.path("s.png")).crop(
                        (frame["x"], frame["y"], frame["x"] + frame["w"], frame["y"] + frame["h"])), name)
                    # Put back in its cell, the frame is the cell of the sheet.
                    index = int(name[2:6])
                    row, column = divmod(index, 5)
                    left, top = 1 + column * 9, 1 + row * 9
                    cell = sheet.crop((left, top, min(left + 8, 40), min(top + 8, 27)))
                    if box["w"] == 1 and box["h"] == 1 and cell.getextrema()[3] == (0, 0):
                        self.assertEqual(cell_file.getpixel((0, 0))[3], 0)
                    else:
                        self.assertSamePixels(premultiplied_image(piece), premultiplied_image(cell), name)

    def test_trim_follows_a_transparent_colour(self):
        sheet = Image.new("P", (16, 8), 0)
        sheet.putpalette([0, 0, 0, 255, 0, 0, 0, 255, 0])
        sheet.putpixel((2, 3), 1)
        sheet.putpixel((5, 4), 2)
        sheet.save(self.path("p.png"), transparency=0)
        self.run_ok("slice", self.path("p.png"), self.path("out"), "--cell", "8x8", "--trim", "--json",
                    self.path("p.json"))
        _, frames = cut_frames(self.path("p.json"))
        self.assertEqual(frames["p_0000.png"][0]["frame"], {"x": 2, "y": 3, "w": 4, "h": 2})
        self.assertEqual(frames["p_0001.png"][0]["frame"], {"x": 8, "y": 0, "w": 1, "h": 1})
        self.assertEqual(rgba(self.path("out", "p_0001.png")).getpixel((0, 0))[3], 0)


def premultiplied_image(image):
    result = Image.new("RGBA", image.size)
    result.putdata(premultiplied(image))
    return result


class UnchangingCellsTest(DataFileTestCase):
    def test_slicing_twice_gives_the_same_bytes_without_a_time(self):
        sprite_sheet(48, 32).save(self.path("s.png"))
        for folder in ("one", "two"):
            self.run_ok("slice", self.path("s.png"), self.path(folder), "--cell", "16x16", "--json",
                        self.path(folder, "s.json"))
        names = sorted(os.listdir(self.path("one")))
        self.assertEqual(names, sorted(os.listdir(self.path("two"))))
        self.assertEqual(len(names), 7)
        for name in names:
            with open(self.path("one", name), "rb") as a, open(self.path("two", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
            if name.endswith(".png"):
                self.assertNotIn("tIME", chunk_names(self.path("one", name)))


if __name__ == "__main__":
    tool_testing.main(__doc__)
