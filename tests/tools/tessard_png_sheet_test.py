"""End-to-end tests of tessard-png slice and join: sheets made with Python's PIL are cut into cell
files and put back, and every file is read with PIL, never with our codec.

Usage: tessard_png_sheet_test.py TESSARD_PNG
"""

import os
import signal
import subprocess
import time
import unittest

from PIL import Image

import tool_testing
from tool_testing import ToolTestCase as SheetTestCase, run_tool

EXIT_FAILURE = 1
EXIT_USAGE = 2


def sprite_sheet(columns, rows, cell, border):
    """An RGBA sheet of columns x rows sprites with a border of `border` pixels around and between
    them, drawn in a colour of its own; each sprite has its own colours and opacities, one is fully
    transparent."""
    width = border + columns * (cell + border)
    height = border + rows * (cell + border)
    sheet = Image.new("RGBA", (width, height), (255, 0, 255, 255))
    for row in range(rows):
        for column in range(columns):
            left, top = border + column * (cell + border), border + row * (cell + border)
            for y in range(cell):
                for x in range(cell):
                    alpha = 0 if (row, column) == (0, 1) else (x * 37 + y * 11 + row * 50) % 256
                    sheet.putpixel((left + x, top + y), ((x * 16 + column * 40) % 256, (y * 16 + row * 60) % 256,
                                                         (x * y + column) % 256, alpha))
    return sheet


def rgba(path):
    with Image.open(path) as image:
        return image.convert("RGBA").copy()


class SliceTest(SheetTestCase):
    def test_a_bordered_sprite_sheet_gives_each_sprite_its_file(self):
        sheet = sprite_sheet(4, 3, 16, 1)
        sheet.save(self.path("hero.png"))
        out = self.path("cells", "hero")  # made with its parents
        summary = self.run_ok("slice", self.path("hero.png"), out, "--cell", "16x16", "--offset", "1,1",
                              "--spacing", "1,1")
        self.assertEqual(summary, "slice: 12 files written, 0 empty cells skipped, 0 partial cells left out\n")
        self.assertEqual(sorted(os.listdir(out)), ["hero_%04d.png" % i for i in range(12)])
        for index in range(12):
            row, column = divmod(index, 4)
            left, top = 1 + column * 17, 1 + row * 17
            with self.subTest(index=index):
                self.assertSamePixels(rgba(os.path.join(out, "hero_%04d.png" % index)),
                                      sheet.crop((left, top, left + 16, top + 16)))

    def test_palette_sheets_give_palette_cells_and_join_back(self):
        sheet = Image.new("P", (24, 16))
        sheet.putpalette([value for i in range(16) for value in (i * 16, 255 - i * 16, i * 7)])
        for y in range(16):
            for x in range(24):
                sheet.putpixel((x, y), (x // 3 + y) % 16)
        sheet.info["transparency"] = bytes([0, 128] + [255] * 14)
        sheet.save(self.path("tiles.png"), transparency=bytes([0, 128] + [255] * 14))
        self.run_ok("slice", self.path("tiles.png"), self.path("out"), "--cell", "8x8", "--name", "t{row}{col}")
        with Image.open(self.path("out", "t12.png")) as cell:
            self.assertEqual(cell.mode, "P")
        self.run_ok("join", self.path("out"), self.path("back.png"), "--cell", "8x8", "--name", "t{row}{col}",
                    "--columns", "3", "--rows", "2")
        self.assertSamePixels(rgba(self.path("back.png")), rgba(self.path("tiles.png")))
        with Image.open(self.path("back.png")) as back:
            self.assertEqual(back.mode, "P")

    def test_names_from_every_field(self):
        Image.new("RGB", (20, 10), (1, 2, 3)).save(self.path("a.b.png"))
        self.run_ok("slice", self.path("a.b.png"), self.path("out"), "--cell", "10x5",
                    "--name", "{name}-r{row:02}c{col}-{index:03}{{x}}")
        self.assertEqual(sorted(os.listdir(self.path("out"))),
                         ["a.b-r00c0-000{x}.png", "a.b-r00c1-001{x}.png", "a.b-r01c0-002{x}.png",
                          "a.b-r01c1-003{x}.png"])

    def test_empty_and_partial_cells(self):
        sheet = Image.new("RGBA", (25, 12), (0, 0, 0, 0))
        sheet.putpixel((2, 2), (9, 9, 9, 255))      # cell (0, 0) holds something
        sheet.paste((5, 5, 5, 255), (10, 0, 20, 10))  # cell (0, 1) is one colour
        sheet.putpixel((22, 11), (1, 1, 1, 1))     # in the partial corner cell
        sheet.save(self.path("s.png"))
        cases = [
            ([], "2 files written, 0 empty cells skipped, 4 partial cells left out", 2),
            (["--skip-empty"], "1 files written, 1 empty cells skipped, 4 partial cells left out", 1),
            (["--partial"], "6 files written, 0 empty cells skipped, 0 partial cells left out", 6),
            (["--partial", "--skip-empty"], "2 files written, 4 empty cells skipped, 0 partial cells left out", 2),
        ]
        for options, summary, files in cases:
            with self.subTest(options=options):
                out = self.path("out" + "".join(options))
                self.assertEqual(self.run_ok("slice", self.path("s.png"), out, "--cell", "10x10", *options),
                                 "slice: " + summary + "\n")
                self.assertEqual(len(os.listdir(out)), files)
        # The partial corner cell holds the part inside the sheet.
        corner = rgba(self.path("out--partial--skip-empty", "s_0005.png"))
        self.assertSamePixels(corner, sheet.crop((20, 10, 25, 12)))

    def test_bmp_cells(self):
        # Not the fully transparent sprite: a BMP whose every alpha byte is 0 reads as opaque, as the
        # files of writers that leave the byte unused must.
        sheet = sprite_sheet(2, 2, 8, 0).crop((0, 8, 16, 16))
        sheet.save(self.path("s.png"))
        self.run_ok("slice", self.path("s.png"), self.path("out"), "--cell", "8x8", "--format", "bmp")
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["s_0000.bmp", "s_0001.bmp"])
        with Image.open(self.path("out", "s_0000.bmp")) as cell:
            self.assertEqual(cell.format, "BMP")
        # The template's extension chooses the format just as well.
        self.run_ok("slice", self.path("s.png"), self.path("out2"), "--cell", "8x8", "--name", "c{index}.BMP")
        self.assertEqual(sorted(os.listdir(self.path("out2"))), ["c0.BMP", "c1.BMP"])
        self.run_ok("join", self.path("out2"), self.path("back.png"), "--cell", "8x8", "--name", "c{index}.BMP",
                    "--like", self.path("s.png"))
        self.assertSamePixels(rgba(self.path("back.png")), sheet)

    def test_existing_files_are_replaced_only_with_force(self):
        Image.new("RGB", (16, 8), (7, 7, 7)).save(self.path("s.png"))
        os.mkdir(self.path("out"))
        with open(self.path("out", "s_0001.png"), "w") as f:
            f.write("mine")
        result = run_tool("slice", self.path("s.png"), self.path("out"), "--cell", "8x8")
        self.assertEqual(result.returncode, EXIT_FAILURE)
        self.assertIn("1 of the cell files exist already", result.stderr)
        self.assertIn("--force", result.stderr)
        self.assertEqual(os.listdir(self.path("out")), ["s_0001.png"])
        with open(self.path("out", "s_0001.png")) as f:
            self.assertEqual(f.read(), "mine")
        self.run_ok("slice", self.path("s.png"), self.path("out"), "--cell", "8x8", "--force")
        self.assertSamePixels(rgba(self.path("out", "s_0001.png")), Image.new("RGBA", (8, 8), (7, 7, 7, 255)))


    def interrupted_slice(self, out, sent):
        """Starts slicing big.png into out and sends the signal once cells are being written."""
        process = subprocess.Popen([tool_testing.TOOL, "slice", self.path("big.png"), out, "--cell", "2x2", "--force"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and process.poll() is None:
            if os.path.isdir(out) and len(os.listdir(out)) > 100:
                break
            time.sleep(0.01)
        process.send_signal(sent)
        self.assertEqual(process.wait(timeout=60), -sent)

    def test_an_interrupted_slice_leaves_only_complete_files(self):
        Image.linear_gradient("L").resize((1024, 1024)).convert("RGB").save(self.path("big.png"))
        for sent in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGPIPE):
            with self.subTest(signal=sent):
                out = self.path("out-%d" % sent)
                self.interrupted_slice(out, sent)
                names = os.listdir(out)
                self.assertLess(len(names), 512 * 512)
                self.assertEqual([n for n in names if n.startswith(".")], [])
                for name in names[:50]:
                    self.assertEqual(rgba(os.path.join(out, name)).size, (2, 2))

    def test_temporary_files_of_a_killed_slice_go_with_the_next_one(self):
        Image.linear_gradient("L").resize((512, 512)).convert("RGB").save(self.path("big.png"))
        out = self.path("out")
        self.interrupted_slice(out, signal.SIGKILL)
        Image.new("RGB", (4, 2), (1, 2, 3)).save(self.path("small.png"))
        self.run_ok("slice", self.path("small.png"), out, "--cell", "2x2")
        names = os.listdir(out)
        self.assertEqual([n for n in names if n.startswith(".")], [])
        self.assertIn("small_0001.png", names)

    def test_a_slice_that_writes_no_file_fails(self):
        Image.new("RGB", (8, 8), (1, 2, 3)).save(self.path("s.png"))
        for options in (["--cell", "16x16"], ["--cell", "4x4", "--offset", "9,0"]):
            with self.subTest(options=options):
                result = run_tool("slice", self.path("s.png"), self.path("out"), *options)
                self.assertEqual(result.returncode, 1)
                self.assertIn("no cell of", result.stderr)
                self.assertEqual(os.listdir(self.path("out")), [])


class JoinTest(SheetTestCase):
    def test_slice_then_join_gives_back_the_sheet(self):
        sheet = sprite_sheet(5, 4, 12, 1)
        sheet.save(self.path("walk.png"))
        grid = ["--cell", "12x12", "--offset", "1,1", "--spacing", "1,1"]
        self.run_ok("slice", self.path("walk.png"), self.path("cells"), *grid)
        # Over the original: the border comes from it.
        self.assertEqual(self.run_ok("join", self.path("cells"), self.path("walk.png"), *grid, "--like",
                                     self.path("walk.png")), "join: 20 cells placed, 0 without a file\n")
        self.assertSamePixels(rgba(self.path("walk.png")), sheet)

        # A new sheet of whole cells, which ends with the last cell: the border is transparent, a
        # missing cell too.
        os.remove(self.path("cells", "walk_0007.png"))
        self.assertEqual(self.run_ok("join", self.path("cells"), self.path("walk.png"), *grid, "--columns", "5",
                                     "--rows", "4"), "join: 19 cells placed, 1 without a file\n")
        joined = rgba(self.path("walk.png"))
        self.assertEqual(joined.size, (sheet.width - 1, sheet.height - 1))
        for y in range(joined.height):
            for x in range(joined.width):
                in_cell = x % 13 != 0 and y % 13 != 0 and (x // 13, y // 13) != (2, 1)
                expected = sheet.getpixel((x, y)) if in_cell else (255, 255, 255, 0)
                self.assertEqual(joined.getpixel((x, y)), expected, (x, y))

    def test_cells_of_the_wrong_size_and_empty_folders_fail(self):
        os.mkdir(self.path("cells"))
        result = run_tool("join", self.path("cells"), self.path("s.png"), "--cell", "8x8", "--columns", "2",
                          "--rows", "2")
        self.assertEqual(result.returncode, EXIT_FAILURE)
        self.assertIn("no cell file", result.stderr)
        Image.new("RGB", (8, 9)).save(self.path("cells", "s_0003.png"))
        result = run_tool("join", self.path("cells"), self.path("s.png"), "--cell", "8x8", "--columns", "2",
                          "--rows", "2")
        self.assertEqual(result.returncode, EXIT_FAILURE)
        self.assertIn("s_0003.png: the picture is 8 x 9 pixels; the cell is 8 x 8", result.stderr)
        self.assertFalse(os.path.exists(self.path("s.png")))


class GridTest(SheetTestCase):
    def test_grid_is_found_without_grid_options_and_taken_as_given_with_them(self):
        sprite_sheet(5, 3, 16, 1).save(self.path("tiles.png"))
        found = "cell 16x16 offset 1,1 spacing 1,1 columns 5 rows 3\n"
        self.assertEqual(self.run_ok("grid", self.path("tiles.png"), "--tsx", self.path("tiles.tsx")), found)
        self.assertTrue(os.path.exists(self.path("tiles.tsx")))
        self.assertEqual(self.run_ok("grid", self.path("tiles.png"), "--cell", "17x17"),
                         "cell 17x17 offset 0,0 spacing 0,0 columns 5 rows 3\n")

    def test_a_picture_without_a_grid_fails_and_writes_nothing(self):
        noise = Image.new("RGB", (97, 61))
        noise.putdata([((x * 7919 + y * 104729) % 251, (x * x + y * 31) % 253, (x * y * 17) % 255)
                       for y in range(61) for x in range(97)])
        noise.save(self.path("photo.png"))
        result = run_tool("grid", self.path("photo.png"), "--json", self.path("photo.json"))
        self.assertEqual(result.returncode, EXIT_FAILURE, result.stdout)
        self.assertIn("no grid found in the picture", result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertFalse(os.path.exists(self.path("photo.json")))


class UsageTest(SheetTestCase):
    def test_help_lists_slice_and_join(self):
        usage = self.run_ok("--help")
        for text in ("tessard-png slice SHEET OUTDIR --cell WxH", "tessard-png join OUTDIR SHEET --cell WxH",
                     "tessard-png grid SHEET [--cell WxH", "--tsx FILE", "--json FILE", "--trim",
                     "--skip-empty", "--partial", "--force", "--columns N --rows M | --like SHEET", "{index:04}"):
            self.assertIn(text, usage)

    def test_usage_errors_name_the_option(self):
        Image.new("RGB", (8, 8)).save(self.path("s.png"))
        sheet, out = self.path("s.png"), self.path("out")
        cases = [
            (["slice", sheet], "missing folder for the cells"),
            (["slice", sheet, out], "slice needs --cell WxH"),
            (["slice", sheet, out, "--cell", "0x4"], "size for --cell out of range"),
            (["slice", sheet, out, "--cell", "8"], "size for --cell must be WxH"),
            (["slice", sheet, out, "--cell", "8x8", "--offset", "1"], "value of --offset must be X,Y"),
            (["slice", sheet, out, "--cell", "8x8", "--spacing", "-1,0"], "value of --spacing out of range"),
            (["slice", sheet, out, "--cell", "8x8", "--name", "{nope}"], "--name: unknown field {nope}"),
            (["slice", sheet, out, "--cell", "8x8", "--name", "a/{index}"], "--name: "),
            (["slice", sheet, out, "--cell", "8x8", "--format", "gif"], "unknown value \"gif\" for --format"),
            (["slice", sheet, out, "--cell", "8x8", "--format", "bmp", "--name", "{index}.png"],
             "--format bmp does not match the extension of --name"),
            (["slice", sheet, out, "--cell", "8x8", "--columns", "2"], "unknown option for slice: --columns"),
            (["join", out, sheet, "--cell", "8x8"], "join needs --columns N --rows M, or --like SHEET"),
            (["join", out, sheet, "--cell", "8x8", "--columns", "2"], "join needs both --columns and --rows"),
            (["join", out, sheet, "--cell", "8x8", "--columns", "2", "--rows", "1", "--like", sheet],
             "join needs --columns N --rows M, or --like SHEET"),
            (["join", out, sheet, "--cell", "8x8", "--columns", "0", "--rows", "1"], "value of --columns out of range"),
            (["join", out, self.path("s.gif"), "--cell", "8x8", "--like", sheet], "must end in .png or .bmp"),
            (["join", out, sheet, "--cell", "8x8", "--rows", "1", "--columns", "1", "--offset", "-1,0"],
             "--offset must not be negative"),
            (["join", out, sheet, "--cell", "8x8", "--like", sheet, "--skip-empty"], "unknown option for join"),
            (["join", out, sheet, "--cell", "8x8", "--like", sheet, "--json", "a.json"], "unknown option for join"),
            (["slice", sheet, out, "--cell", "8x8", "--tsx", "a.tsx"], "unknown option for slice: --tsx"),
            (["grid"], "missing sheet file name"),
            (["grid", sheet, "--spacing", "1,1", "--tsx", out], "grid needs --cell WxH with --offset or --spacing"),
            (["grid", sheet, "--cell", "8x8", "--trim"], "unknown option for grid: --trim"),
            (["grid", sheet, "--cell", "8x8", "--force"], "unknown option for grid: --force"),
            (["grid", sheet, "--cell", "8x8", "--tsx", out, "--json", out], "--json and --tsx name the same file"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run_tool(*args)
                self.assertEqual(result.returncode, EXIT_USAGE, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertRegex(result.stderr, r"\Atessard-png: [^\n]+\nsee 'tessard-png --help'\n\Z")
                self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    tool_testing.main(__doc__)
