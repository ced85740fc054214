"""End-to-end tests of the tessard-png tool: it is run as a program, and what it writes is read back
with Python's PIL and a small chunk walker of the test's own, never with our codec.

Usage: tessard_png_cli_test.py TESSARD_PNG PNGSUITE_DIR
"""

import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from PIL import Image

TOOL = ""
SUITE = ""

EXIT_FAILURE = 1
EXIT_USAGE = 2


def run_tool(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=60)


def png_chunks(path):
    """(type, data) of every chunk, in order, checking each CRC."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    chunks, offset = [], 8
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        (crc,) = struct.unpack(">I", data[offset + 8 + length:offset + 12 + length])
        assert crc == zlib.crc32(kind + body), "bad CRC in " + kind.decode()
        chunks.append((kind.decode("latin-1"), body))
        offset += 12 + length
    return chunks


def chunk(path, kind):
    found = [body for name, body in png_chunks(path) if name == kind]
    return found[0] if found else None


def bmp_bit_count(path):
    with open(path, "rb") as f:
        header = f.read(30)
    return struct.unpack("<H", header[28:30])[0]


def write_bmp(path, width, height, bits, rows, palette=(), bitfields=None):
    """A bottom-up BMP with a 40-byte info header; rows hold one value per pixel (index or packed)."""
    row_size = (width * bits + 31) // 32 * 4
    body = bytearray()
    for row in reversed(rows):
        line = bytearray()
        if bits < 8:
            per_byte = 8 // bits
            for start in range(0, width, per_byte):
                byte = 0
                for i, value in enumerate(row[start:start + per_byte]):
                    byte |= value << (8 - bits * (i + 1))
                line.append(byte)
        else:
            for value in row:
                line += value.to_bytes(bits // 8, "little")
        body += line + bytes(row_size - len(line))
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    masks = b"".join(struct.pack("<I", m) for m in bitfields) if bitfields else b""
    offset = 14 + 40 + len(masks) + len(colours)
    # Four masks: the fourth is alpha's (BI_ALPHABITFIELDS).
    compression = (6 if len(bitfields) == 4 else 3) if bitfields else 0
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(body), 2835, 2835,
                       len(palette), 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset) + info + masks + colours + body)


def widen(value, bits):
    return (value << (8 - bits)) | (value >> (2 * bits - 8))


def luminance(rgb):
    r, g, b = rgb
    return (77 * r + 150 * g + 29 * b) >> 8


class Picture:
    """A source bitmap in one pixel format: the BMP written for it and the colours it stands for."""

    def __init__(self, bits, width=13, height=7, variant=""):
        self.bits, self.width, self.height, self.variant = bits, width, height, variant
        self.palette = []
        self.rows = []
        self.colours = []  # rows of (r, g, b)
        if bits <= 8:
            count = 1 << bits
            self.palette = [((i * 67) % 256, (i * 151 + 20) % 256, (255 - i * 29) % 256) for i in range(count)]
            if bits == 1:
                self.palette = [(0, 0, 0), (255, 255, 255)]
            for y in range(height):
                row = [(x * 3 + y * 5) % count for x in range(width)]
                self.rows.append(row)
                self.colours.append([self.palette[i] for i in row])
        elif bits == 16:
            green_bits = 6 if variant == "565" else 5
            for y in range(height):
                row, colour_row = [], []
                for x in range(width):
                    r, g, b = (x * 7 + y) % 32, (x * 11 + y * 3) % (1 << green_bits), (y * 9 + x) % 32
                    row.append((r << (5 + green_bits)) | (g << 5) | b)
                    colour_row.append((widen(r, 5), widen(g, green_bits), widen(b, 5)))
                self.rows.append(row)
                self.colours.append(colour_row)
        else:
            for y in range(height):
                colour_row = [((x * 37 + y) % 256, (y * 53 + 7) % 256, ((x ^ y) * 29) % 256) for x in range(width)]
                self.colours.append(colour_row)
                self.rows.append([b | (g << 8) | (r << 16) | ((0x5A << 24) if bits == 32 else 0)
                                  for r, g, b in colour_row])

    @property
    def name(self):
        return f"{self.bits}{self.variant}bit"

    def write(self, path):
        masks = (0xF800, 0x07E0, 0x001F) if self.variant == "565" else None
        write_bmp(path, self.width, self.height, self.bits, self.rows, self.palette, masks)

    def expected_grey(self, x, y):
        """The grey level the encoder writes for --gray, scaled to 8 bits as PIL reads it."""
        if self.bits == 1:
            return 255 * self.rows[y][x]
        if self.bits == 4:
            r, g, b = self.colours[y][x]
            return ((77 * r + 150 * g + 29 * b) >> 12) * 17
        return luminance(self.colours[y][x])


PICTURES = [Picture(1), Picture(4), Picture(8), Picture(16, variant="555"), Picture(16, variant="565"),
            Picture(24), Picture(32), Picture(24, width=1, height=1), Picture(8, width=33, height=2)]


def alpha_bitmap(path, width, height):
    """An 8-bit grey BMP holding 255 - alpha; returns the alpha values."""
    rows = [[(x * 40 + y * 17) % 256 for x in range(width)] for y in range(height)]
    write_bmp(path, width, height, 8, rows, [(i, i, i) for i in range(256)])
    return [[255 - v for v in row] for row in rows]


def rgb_rows(image):
    rgb = image.convert("RGB")
    return [[rgb.getpixel((x, y)) for x in range(rgb.width)] for y in range(rgb.height)]


def high_bytes_grey(image):
    """PIL keeps 16-bit grey as 16-bit values; the codec keeps their high byte."""
    return [[image.getpixel((x, y)) >> 8 for x in range(image.width)] for y in range(image.height)]


def reference_rgba(path):
    """Colours and (for files with alpha) alpha of a PngSuite file as PIL decodes it, 8 bits each."""
    image = Image.open(path)
    image.load()
    if image.mode in ("I", "I;16", "I;16B"):
        grey = high_bytes_grey(image)
        return [[(g, g, g) for g in row] for row in grey], None
    colours = rgb_rows(image)
    alpha = None
    if image.mode in ("RGBA", "LA", "PA") or (image.mode == "P" and "transparency" in image.info):
        rgba = image.convert("RGBA")
        alpha = [[rgba.getpixel((x, y))[3] for x in range(image.width)] for y in range(image.height)]
    return colours, alpha


class ToolTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_ok(self, *args):
        result = run_tool(*args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        return result

    def assertOneErrorLine(self, result):
        """A failure is reported in one line of its own, not by a crash or a sanitizer report."""
        self.assertRegex(result.stderr, r"\Atessard-png: [^\n]+\n\Z")

    def info(self, path):
        lines = self.run_ok("info", path).stdout.splitlines()
        return dict(line.split(": ", 1) for line in lines)


class UsageTest(ToolTestCase):
    def test_help_prints_usage(self):
        for option in ("--help", "-h"):
            result = self.run_ok(option)
            for command in ("info", "decode", "encode"):
                self.assertIn("tessard-png " + command, result.stdout)

    def test_version(self):
        self.assertRegex(self.run_ok("--version").stdout, r"\Atessard-png \d+\.\d+\.\d+\n\Z")

    def test_usage_errors_exit_2(self):
        picture = self.path("in.bmp")
        Picture(24).write(picture)
        out = self.path("out.png")
        cases = [
            ([], "missing command"),
            (["--version", "x"], "--version takes no arguments"),
            (["-h", "x"], "-h takes no arguments"),
            (["frobnicate"], "unknown command"),
            (["info"], "missing PNG file name"),
            (["info", "a.png", "b.png"], "info takes one file name"),
            (["decode", "in.png"], "missing output file name"),
            (["decode", "in.png", "out.bmp", "--gray"], "unknown option for decode: --gray"),
            (["encode", picture, out, "--filter", "best"], "unknown value \"best\" for --filter"),
            (["encode", picture, out, "--level"], "missing value after --level"),
            (["encode", picture, out, "--idat-size", "100001"], "PNG Param: Err IDAT Size(min:256  max:100000)"),
            (["encode", picture, out, "--idat-size", "255"], "PNG Param: Err IDAT Size(min:256  max:100000)"),
            (["encode", picture, out, "--idat-size", "12x"], "invalid number"),
            (["encode", picture, out, "--background", "FF0000"], "must be 0xBBGGRR"),
            (["encode", picture, out, "--transparent", "0x1000000"], "out of range"),
            (["encode", picture, out, "--gamma", "-1"], "invalid gamma"),
            (["encode", picture, out, "--ppu", "72"], "missing value after --ppu"),
            (["encode", picture, out, "--unit", "cm"], "unknown value \"cm\" for --unit"),
            (["encode", picture, out, "--time", "2024-13-01T00:00:00"], "out of range"),
            (["encode", picture, out, "--time", "2024-01-01 00:00:00"], "YYYY-MM-DDTHH:MM:SS"),
            (["encode", picture, out, "--time", "2024-02-31T00:00:00"], "out of range"),
            (["encode", picture, out, "--time", "2023-02-29T00:00:00"], "out of range"),
            (["encode", picture, out, "--time", "2024-04-31T00:00:00"], "out of range"),
            (["encode", picture, out, "--gamma", "0"], "between 0.00001 and 21474.83647"),
            (["encode", picture, out, "--gamma", "0.000009"], "between 0.00001 and 21474.83647"),
            (["encode", picture, out, "--gamma", "21474.9"], "between 0.00001 and 21474.83647"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run_tool(*args)
                self.assertEqual(result.returncode, EXIT_USAGE)
                self.assertIn(message, result.stderr)
                self.assertRegex(result.stderr, r"\Atessard-png: [^\n]+\nsee 'tessard-png --help'\n\Z")
                self.assertFalse(os.path.exists(out))


class FailureTest(ToolTestCase):
    def test_reading_and_writing_failures_exit_1_with_the_reason(self):
        not_png = self.path("not.png")
        with open(not_png, "wb") as f:
            f.write(b"GIF89a this is no PNG file")
        picture = self.path("in.bmp")
        Picture(8).write(picture)
        missing = self.path("missing.png")
        no_folder = self.path("no/such/folder/out.png")
        cases = [
            (["info", missing], [missing, "No such file or directory"]),
            (["decode", not_png, self.path("out.bmp")], ["PNG LoadStream: Not PNG Format"]),
            (["encode", not_png, self.path("out.png")], ["PNG LoadStream: Not PNG Format"]),
            (["encode", not_png[:-4] + ".bmp", self.path("out.png")], ["No such file or directory"]),
            (["encode", picture, no_folder], [no_folder, "No such file or directory"]),
            (["encode", picture, self.path("out.png"), "--alpha", missing], [missing]),
            (["decode", os.path.join(SUITE, "basn0g08.png"), no_folder], [no_folder]),
        ]
        for args, messages in cases:
            with self.subTest(args=args):
                result = run_tool(*args)
                self.assertEqual(result.returncode, EXIT_FAILURE)
                self.assertOneErrorLine(result)
                for message in messages:
                    self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(self.path("out.png")))
                self.assertFalse(os.path.exists(self.path("out.bmp")))

    def test_failed_write_leaves_no_file_under_the_target_name(self):
        picture = self.path("in.bmp")
        Picture(24).write(picture)
        target = self.path("taken.png")
        os.mkdir(target)  # a folder where the file should go: the final rename must fail
        result = run_tool("encode", picture, target)
        self.assertEqual(result.returncode, EXIT_FAILURE)
        self.assertIn(target, result.stderr)
        self.assertTrue(os.path.isdir(target))
        self.assertEqual(sorted(os.listdir(self.dir)), ["in.bmp", "taken.png"], "no temporary file is left")

    def test_files_that_hold_no_picture_fail(self):
        def png(*chunks):
            return b"\x89PNG\r\n\x1a\n" + b"".join(chunks)

        def chunk(kind, data, length=None):
            size = len(data) if length is None else length
            return struct.pack(">I", size) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        def ihdr(width=4, height=4, colour_type=2):
            return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))

        idat = chunk(b"IDAT", zlib.compress(b"\0" * 13 * 4))
        iend = chunk(b"IEND", b"")
        # The reader's progress report would clear the stop flag of a zero-length read unless the
        # file is long enough for the percentage to stay put.
        tail = bytes(1_000_000)
        cases = {
            "cut_inside_header.png": png(ihdr())[:20],
            "header_and_end_only.png": png(ihdr(), iend),
            "zero_width.png": png(ihdr(width=0), idat, iend),
            "zero_height.png": png(ihdr(height=0), idat, iend),
            "chunk_length_past_the_file.png": png(ihdr(), chunk(b"tEXt", b"Comment\0x", length=5000)),
            "empty_text_stops_the_reader.png": png(ihdr(), chunk(b"tEXt", b""), idat, iend, tail),
            "empty_palette_stops_the_reader.png": png(ihdr(colour_type=3), chunk(b"PLTE", b""), idat, iend, tail),
            "empty_transparency_stops_the_reader.png": png(ihdr(colour_type=3), chunk(b"PLTE", b"\0\0\0"),
                                                           chunk(b"tRNS", b""), idat, iend, tail),
        }
        for name, data in cases.items():
            source = self.path(name)
            with open(source, "wb") as f:
                f.write(data)
            for args in (["info", source], ["decode", source, self.path("out.bmp")],
                         ["encode", source, self.path("out.png")]):
                with self.subTest(name=name, command=args[0]):
                    result = run_tool(*args)
                    self.assertEqual(result.returncode, EXIT_FAILURE, result.stdout)
                    self.assertOneErrorLine(result)
                    self.assertIn(source + ": the file holds no picture", result.stderr)
                    self.assertEqual(result.stdout, "")
                    self.assertFalse(os.path.exists(self.path("out.bmp")))
                    self.assertFalse(os.path.exists(self.path("out.png")))

    def test_alpha_bitmap_that_does_not_fit_is_refused(self):
        out = self.path("out.png")
        source = self.path("24bit.bmp")
        Picture(24).write(source)
        for name, width, bits in (("small_alpha.bmp", 5, 8), ("colour_alpha.bmp", 13, 24)):
            with self.subTest(alpha=name):
                if bits == 8:
                    alpha_bitmap(self.path(name), width, 7)
                else:
                    Picture(24).write(self.path(name))
                result = run_tool("encode", source, out, "--alpha", self.path(name))
                self.assertEqual(result.returncode, EXIT_FAILURE)
                self.assertIn("8-bit bitmap of the picture's size (13 x 7)", result.stderr)
                self.assertFalse(os.path.exists(out))

    def test_decode_with_alpha_writes_both_files_or_neither(self):
        source = os.path.join(SUITE, "basn6a08.png")
        out = self.path("out.bmp")
        read_only = self.path("read_only_alpha.bmp")
        with open(read_only, "wb") as f:
            f.write(b"keep")
        os.chmod(read_only, 0o444)
        # /dev/full fails only as it is written, after both files are complete.
        for alpha in (self.path("no/folder/alpha.bmp"), read_only, "/dev/full"):
            with self.subTest(alpha=alpha):
                result = run_tool("decode", source, out, "--alpha", alpha)
                self.assertEqual(result.returncode, EXIT_FAILURE)
                self.assertOneErrorLine(result)
                self.assertIn('"%s"' % alpha, result.stderr)
                self.assertFalse(os.path.exists(out), "the picture is not left behind")
        with open(read_only, "rb") as f:
            self.assertEqual(f.read(), b"keep")
        self.assertEqual(sorted(os.listdir(self.dir)), ["read_only_alpha.bmp"])
        with open(out, "wb") as f:
            f.write(b"old picture")
        result = run_tool("decode", source, out, "--alpha", "/dev/full")
        self.assertEqual(result.returncode, EXIT_FAILURE)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), b"old picture", "an existing picture is not replaced")

    def test_saving_keeps_links_and_works_with_long_names(self):
        source = self.path("in.bmp")
        Picture(24).write(source)
        long_name = self.path("n" * 250 + ".png")
        self.run_ok("encode", source, long_name)
        self.assertEqual(rgb_rows(Image.open(long_name)), Picture(24).colours)
        os.symlink(os.path.basename(long_name), self.path("link.png"))
        self.run_ok("encode", source, self.path("link.png"), "--gray")
        self.assertTrue(os.path.islink(self.path("link.png")))
        self.assertEqual(chunk(long_name, "IHDR")[9], 0, "the linked file got the new picture")
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(["in.bmp", "link.png", os.path.basename(long_name)]))

    def test_standard_output_is_written_directly(self):
        source = os.path.join(SUITE, "basn2c08.png")
        self.run_ok("decode", source, self.path("file.bmp"))
        with open(self.path("file.bmp"), "rb") as f:
            expected = f.read()
        piped = subprocess.run([TOOL, "decode", source, "/dev/stdout"], capture_output=True, timeout=60)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(piped.stdout, expected)

    def test_an_interrupted_encode_leaves_no_temporary_file(self):
        source = self.path("big.bmp")
        Picture(24, width=3000, height=3000).write(source)
        for signal_number in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=signal_number):
                process = subprocess.Popen([TOOL, "encode", source, self.path("out.png"), "--filter", "adaptive",
                                            "--level", "best"], stderr=subprocess.DEVNULL)
                # Wait until the temporary file exists, then interrupt the write.
                deadline = time.monotonic() + 30
                while not [n for n in os.listdir(self.dir) if n.startswith(".")] and time.monotonic() < deadline:
                    if process.poll() is not None:
                        break
                    time.sleep(0.005)
                process.send_signal(signal_number)
                self.assertEqual(process.wait(timeout=60), -signal_number)
                self.assertEqual(os.listdir(self.dir), ["big.bmp"])

    def test_damaged_suite_files_fail_cleanly(self):
        for name in sorted(os.listdir(SUITE)):
            if not (name.startswith("x") and name.endswith(".png")):
                continue
            with self.subTest(name=name):
                out = self.path(name + ".bmp")
                result = run_tool("decode", os.path.join(SUITE, name), out)
                self.assertIn(result.returncode, (0, EXIT_FAILURE), result.stderr)
                if result.returncode == EXIT_FAILURE:
                    self.assertOneErrorLine(result)
                    self.assertFalse(os.path.exists(out))


class DecodeTest(ToolTestCase):
    BITS = {"pf1bit": 1, "pf4bit": 4, "pf8bit": 8, "pf15bit": 16, "pf16bit": 16, "pf24bit": 24, "pf32bit": 32}

    def test_every_suite_picture_decodes_to_the_reference_pixels(self):
        names = [n for n in sorted(os.listdir(SUITE)) if n.endswith(".png") and not n.startswith("x")]
        self.assertGreater(len(names), 150)
        for name in names:
            with self.subTest(name=name):
                source = os.path.join(SUITE, name)
                out, alpha_out = self.path("out.bmp"), self.path("alpha.bmp")
                for stale in (out, alpha_out):
                    if os.path.exists(stale):
                        os.remove(stale)
                self.run_ok("decode", source, out, "--alpha", alpha_out)
                info = self.info(source)
                self.assertEqual(bmp_bit_count(out), self.BITS[info["pixel_format"]])
                colours, reference_alpha = reference_rgba(source)
                self.assertEqual(rgb_rows(Image.open(out)), colours)
                self.assertEqual(os.path.exists(alpha_out), info["has_alpha"] == "true")
                if info["has_alpha"] == "true":
                    alpha = Image.open(alpha_out).convert("L")
                    inverted = [[255 - alpha.getpixel((x, y)) for x in range(alpha.width)]
                                for y in range(alpha.height)]
                    self.assertEqual(inverted, reference_alpha)
                elif reference_alpha is not None:
                    # A single fully transparent palette entry or a tRNS colour: a transparent colour instead.
                    self.assertNotEqual(info["transparent"], "-1")

    def test_info_reports_the_ancillary_chunks(self):
        cases = {
            "basn3p08.png": {"width": "32", "height": "32", "bit_count": "8", "pixel_format": "pf8bit",
                             "grayscale": "false", "has_alpha": "false", "interlace": "none",
                             "file_color_type": "palette", "file_bit_depth": "8", "transparency": "none"},
            "basi0g16.png": {"bit_count": "16", "pixel_format": "pf8bit", "grayscale": "true",
                             "interlace": "adam7", "file_color_type": "grey", "file_bit_depth": "16"},
            # The bitmap of an RGBA file is 24-bit with an alpha plane: the file's own type says RGBA.
            "basn6a08.png": {"has_alpha": "true", "pixel_format": "pf24bit", "transparent": "-1",
                             "file_color_type": "rgba", "file_bit_depth": "8", "transparency": "alpha"},
            "basn4a16.png": {"file_color_type": "grey_alpha", "file_bit_depth": "16", "transparency": "alpha"},
            "basn0g01.png": {"file_color_type": "grey", "file_bit_depth": "1", "transparency": "none"},
            "tbbn3p08.png": {"file_color_type": "palette", "transparency": "palette"},
            "tbrn2c08.png": {"transparent": "0x00FFFFFF", "file_color_type": "rgb", "transparency": "color"},
            "bgwn6a08.png": {"background": "0x00FFFFFF"},
            "g10n2c08.png": {"gamma": "1"},
            "cdun2c08.png": {"unit": "meter", "ppu_x": "1000", "ppu_y": "1000"},
            "cdfn2c08.png": {"unit": "aspect", "ppu_x": "1", "ppu_y": "4"},
            "cs5n2c08.png": {"significant_bits": "0x00050505"},
            "cm7n0g04.png": {"time": "1970-01-01T00:00:00"},
            "ccwn2c08.png": {"chrm": "31270,32900,64000,33000,30000,60000,15000,6000"},
        }
        for name, expected in cases.items():
            with self.subTest(name=name):
                info = self.info(os.path.join(SUITE, name))
                self.assertEqual(len(info), 21)
                for key, value in expected.items():
                    self.assertEqual(info[key], value, key)

    def test_keep_high_color_gives_a_16_bit_bitmap_for_565_significant_bits(self):
        source = self.path("565.png")
        self.run_ok("encode", *self.bmp_of(Picture(16, variant="565")), source)
        plain, high = self.path("plain.bmp"), self.path("high.bmp")
        self.run_ok("decode", source, plain)
        self.run_ok("decode", source, high, "--keep-high-color")
        self.assertEqual(bmp_bit_count(plain), 24)
        self.assertEqual(bmp_bit_count(high), 16)
        self.assertEqual(rgb_rows(Image.open(plain)), Picture(16, variant="565").colours)

    def bmp_of(self, picture):
        path = self.path(picture.name + ".bmp")
        picture.write(path)
        return (path,)


class EncodeTest(ToolTestCase):
    def test_a_32_bit_bmp_keeps_its_alpha(self):
        source, out = self.path("in.bmp"), self.path("out.png")
        rows = [[(alpha << 24) | (x * 40 << 16) | (y * 60 << 8) | 9 for x, alpha in enumerate((0, 80, 255))]
                for y in range(2)]
        write_bmp(source, 3, 2, 32, rows, bitfields=(0xFF0000, 0xFF00, 0xFF, 0xFF000000))
        self.run_ok("encode", source, out)
        image = Image.open(out)
        self.assertEqual(image.mode, "RGBA")
        self.assertEqual([[image.getpixel((x, y)) for x in range(3)] for y in range(2)],
                         [[(x * 40, y * 60, 9, alpha) for x, alpha in enumerate((0, 80, 255))] for y in range(2)])

    def test_an_8_bit_bmp_using_indices_past_its_colour_table_gives_a_valid_png(self):
        source, out = self.path("in.bmp"), self.path("out.png")
        write_bmp(source, 3, 1, 8, [[0, 1, 200]], palette=[(255, 0, 0), (0, 255, 0)])
        self.run_ok("encode", source, out)
        self.assertEqual(len(chunk(out, "PLTE")), 3 * 201)
        image = Image.open(out)
        image.load()
        self.assertEqual([image.convert("RGB").getpixel((x, 0)) for x in range(3)],
                         [(255, 0, 0), (0, 255, 0), (0, 0, 0)])

    OPTION_SETS = [
        [],
        ["--interlace"],
        ["--filter", "adaptive", "--level", "best"],
        ["--filter", "paeth", "--level", "none", "--idat-size", "256", "--interlace"],
        ["--filter", "sub", "--level", "speed"],
        ["--filter", "up"],
        ["--filter", "average", "--interlace"],
    ]

    def test_every_pixel_format_and_option_set_reads_back_with_pil(self):
        for picture in PICTURES:
            source = self.path(picture.name + ".bmp")
            picture.write(source)
            for options in self.OPTION_SETS:
                with self.subTest(picture=f"{picture.name} {picture.width}x{picture.height}", options=options):
                    out = self.path("out.png")
                    self.run_ok("encode", source, out, *options)
                    image = Image.open(out)
                    self.assertEqual(rgb_rows(image), picture.colours)
                    self.assertEqual(chunk(out, "IHDR")[12], 1 if "--interlace" in options else 0)
                    self.assertEqual(chunk(out, "IHDR")[9], 3 if picture.bits <= 8 else 2)
                    if "--idat-size" in options:
                        sizes = [len(body) for kind, body in png_chunks(out) if kind == "IDAT"]
                        self.assertTrue(all(size == 256 for size in sizes[:-1]), sizes)

    def test_grey_output(self):
        for picture in PICTURES:
            source = self.path(picture.name + ".bmp")
            picture.write(source)
            for options in ([], ["--interlace"]):
                with self.subTest(picture=picture.name, options=options):
                    out = self.path("grey.png")
                    self.run_ok("encode", source, out, "--gray", *options)
                    self.assertEqual(chunk(out, "IHDR")[9], 0)
                    grey = Image.open(out).convert("L")
                    expected = [[picture.expected_grey(x, y) for x in range(picture.width)]
                                for y in range(picture.height)]
                    actual = [[grey.getpixel((x, y)) for x in range(picture.width)] for y in range(picture.height)]
                    self.assertEqual(actual, expected)

    def test_alpha_bitmap_becomes_the_alpha_channel(self):
        for picture, gray, colour_type in ((Picture(24), False, 6), (Picture(32), False, 6),
                                           (Picture(16, variant="565"), False, 6), (Picture(8), True, 4),
                                           (Picture(24), True, 4), (Picture(1), False, 6), (Picture(4), False, 6),
                                           (Picture(8), False, 6), (Picture(1), True, 4), (Picture(4), True, 4)):
            with self.subTest(picture=picture.name, gray=gray):
                source = self.path(picture.name + ".bmp")
                picture.write(source)
                alpha = alpha_bitmap(self.path("alpha.bmp"), picture.width, picture.height)
                out = self.path("alpha.png")
                self.run_ok("encode", source, out, "--alpha", self.path("alpha.bmp"),
                            *(["--gray"] if gray else []))
                self.assertEqual(chunk(out, "IHDR")[9], colour_type)
                rgba = Image.open(out).convert("RGBA")
                self.assertEqual([[rgba.getpixel((x, y))[3] for x in range(picture.width)]
                                  for y in range(picture.height)], alpha)
                if not gray:
                    self.assertEqual(rgb_rows(rgba), picture.colours)
                decoded_alpha = self.path("decoded_alpha.bmp")
                self.run_ok("decode", out, self.path("decoded.bmp"), "--alpha", decoded_alpha)
                back = Image.open(decoded_alpha).convert("L")
                self.assertEqual([[255 - back.getpixel((x, y)) for x in range(picture.width)]
                                  for y in range(picture.height)], alpha)

    def test_palette_alpha_of_one_value_per_index_becomes_a_trns_table(self):
        for picture in (Picture(1), Picture(4), Picture(8)):
            with self.subTest(picture=picture.name):
                source = self.path(picture.name + ".bmp")
                picture.write(source)
                opacity = [(index * 97) % 256 for index in range(1 << picture.bits)]
                plane = [[255 - opacity[index] for index in row] for row in picture.rows]
                write_bmp(self.path("alpha.bmp"), picture.width, picture.height, 8, plane,
                          [(i, i, i) for i in range(256)])
                out = self.path("palette_alpha.png")
                self.run_ok("encode", source, out, "--alpha", self.path("alpha.bmp"))
                self.assertEqual(chunk(out, "IHDR")[8:10], bytes((picture.bits, 3)))
                rgba = Image.open(out).convert("RGBA")
                expected = [[colour + (opacity[index],) for colour, index in zip(colours, row)]
                            for colours, row in zip(picture.colours, picture.rows)]
                self.assertEqual([[rgba.getpixel((x, y)) for x in range(picture.width)]
                                  for y in range(picture.height)], expected)

    def test_settings_are_written_as_chunks(self):
        source = self.path("in.bmp")
        Picture(24).write(source)
        out = self.path("settings.png")
        self.run_ok("encode", source, out, "--comment", "Hello, tiles", "--background", "0x00336699",
                    "--transparent", "0x00102030", "--gamma", "0.45455", "--ppu", "2835", "1417",
                    "--unit", "meter", "--time", "2023-12-31T23:59:60")
        names = [kind for kind, _ in png_chunks(out)]
        self.assertEqual(names[0], "IHDR")
        self.assertEqual(names[-1], "IEND")
        self.assertEqual(chunk(out, "tIME"), struct.pack(">HBBBBB", 2023, 12, 31, 23, 59, 60))
        texts = [body for kind, body in png_chunks(out) if kind == "tEXt"]
        self.assertIn(b"Comment\0Hello, tiles", texts)
        self.assertIn(b"Software\0VAROVE ver 3.3", texts)
        self.assertEqual(chunk(out, "bKGD"), struct.pack(">HHH", 0x99, 0x66, 0x33))
        self.assertEqual(chunk(out, "tRNS"), struct.pack(">HHH", 0x30, 0x20, 0x10))
        self.assertEqual(chunk(out, "gAMA"), struct.pack(">I", 45455))
        self.assertEqual(chunk(out, "pHYs"), struct.pack(">IIB", 2835, 1417, 1))
        image = Image.open(out)
        self.assertEqual(image.info.get("transparency"), (0x30, 0x20, 0x10))
        self.assertAlmostEqual(image.info.get("gamma"), 0.45455)

        info = self.info(out)
        self.assertEqual(info["comment"], "Hello, tiles\\r\\n")
        self.assertEqual(info["background"], "0x00336699")
        self.assertEqual(info["transparent"], "0x00102030")
        self.assertEqual(info["time"], "2023-12-31T23:59:60")
        self.assertEqual((info["unit"], info["ppu_x"], info["ppu_y"]), ("meter", "2835", "1417"))

    def test_inch_resolution_is_written_per_metre(self):
        source = self.path("in.bmp")
        Picture(8).write(source)
        out = self.path("inch.png")
        self.run_ok("encode", source, out, "--ppu", "254", "300", "--unit", "inch")
        self.assertEqual(chunk(out, "pHYs"), struct.pack(">IIB", 10000, 11811, 1))

    def test_default_encode_writes_the_current_time_and_no_optional_chunks(self):
        source = self.path("in.bmp")
        Picture(24).write(source)
        out = self.path("plain.png")
        self.run_ok("encode", source, out)
        names = [kind for kind, _ in png_chunks(out)]
        self.assertEqual(names[:5], ["IHDR", "tIME", "tEXt", "tpNg", "IDAT"])
        self.assertEqual(chunk(out, "tpNg"), b"RAV3\0\0\0\0")
        for absent in ("PLTE", "bKGD", "tRNS", "pHYs", "gAMA", "cHRM", "sBIT", "gIFg"):
            self.assertNotIn(absent, names)

    def test_png_input_keeps_its_settings_and_pixels(self):
        for name in ("basi3p08.png", "basn0g04.png", "basn6a08.png", "bgwn6a08.png", "tbrn2c08.png",
                     "g25n2c08.png", "cdun2c08.png", "ccwn3p08.png"):
            with self.subTest(name=name):
                source = os.path.join(SUITE, name)
                out = self.path("again.png")
                self.run_ok("encode", source, out)
                before, after = self.info(source), self.info(out)
                for key in ("width", "height", "pixel_format", "has_alpha", "grayscale", "interlace", "background",
                            "transparent", "gamma", "unit", "ppu_x", "ppu_y", "chrm"):
                    self.assertEqual(after[key], before[key], key)
                self.assertEqual(reference_rgba(out), reference_rgba(source))


def main():
    global TOOL, SUITE
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    TOOL, SUITE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=1)


if __name__ == "__main__":
    main()
