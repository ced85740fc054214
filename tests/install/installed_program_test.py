"""The installed programs, as a user gets them.

tree:    cmake --install of the build folder under a fresh prefix.
package: the Debian package that CPack makes, unpacked with dpkg-deb -x into a fresh root; the
         programs are then under ROOT/usr.

Either way both programs are started from there: the window offscreen on a JPEG, which it can only
open through the plug-ins it must find in the installation's library folder; the window in English
and in Japanese in a virtual display, where its message about a missing picture is found by its
caption, with the translations it must find in the installation's data folder; and the command-line
tool on PngSuite files. The desktop entry and the manual pages are checked with the system's tools.

Usage: installed_program_test.py tree|package --build DIR --data DIR --plugin-dir DIR --translation-dir DIR
       --man-dir DIR --cmake CMAKE --cpack CPACK --dpkg-deb DPKG_DEB --desktop-file-validate TOOL
       --groff GROFF --xvfb-run XVFB_RUN --xdotool XDOTOOL --debian-python PYTHON --licence LICENSE
"""

import argparse
import configparser
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None
ICON_SIZES = (16, 32, 48, 64, 128, 256)
MIME_TYPES = {"image/png", "image/bmp", "image/jpeg", "image/gif", "image/webp"}
PLUGINS = ("ifjpeg.spi", "ifgif.spi", "ifwebp.spi")
TRANSLATIONS = ("tessard_en.qm", "tessard_ja.qm")
# What the window says on standard error when it cannot find its translation.
NO_TRANSLATION = "no translation"
# Starts the window ($1) on a picture ($2) with its standard error going to a file ($3), waits until
# xdotool ($4) finds a window captioned $5, and ends the window: succeeds when one was found in time.
FIND_CAPTION = """
"$1" "$2" 2>"$3" &
program=$!
timeout {timeout} "$4" search --sync --name "^$5\$" >/dev/null
found=$?
kill $program
wait $program
exit $found
"""
# Long enough for a loaded machine; a window that does not end has a message box open (a picture
# that could not be opened, a settings file that could not be written).
WINDOW_TIMEOUT = 60
# Loads bash-completion ($1) and the installed completion of tessard-png ($2), then completes the
# command line given as the remaining arguments (the last one being the word under the cursor) and
# prints the words offered, one a line.
COMPLETE = """
source "$1"
source "$2"
shift 2
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
_tessard_png
printf '%s\\n' "${COMPREPLY[@]}"
"""
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
# Reads a machine-readable copyright file ($1) with Debian's own parser and prints, for a source file
# and a PngSuite image, the licence that covers it and that licence's text on one line.
READ_COPYRIGHT = """
import sys
from debian import copyright
with open(sys.argv[1], encoding="utf-8") as f:
    parsed = copyright.Copyright(f, strict=True)
texts = {p.license.synopsis: p.license.text for p in parsed.all_license_paragraphs()}
for path in ("src/app/Main.cpp", "tests/data/pngsuite/basn6a08.png"):
    name = parsed.find_files_paragraph(path).license.synopsis
    print(name, " ".join(texts[name].split()))
"""


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **kwargs)


def png_size_and_colour_type(path):
    with open(path, "rb") as f:
        header = f.read(26)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path + ": no PNG signature"
    width, height, _, colour_type = struct.unpack(">IIBB", header[16:26])
    return width, height, colour_type


class InstalledProgramChecks:
    """The checks of an installation under cls.prefix; cls.scratch is a folder of the test's own."""

    prefix = ""
    scratch = ""

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_files_are_where_the_program_and_the_desktop_look_for_them(self):
        for program in ("tessard", "tessard-png"):
            self.assertTrue(os.access(self.path("bin", program), os.X_OK), program)
        # The plug-ins' host program stands in the library folder above them.
        host = self.path(os.path.dirname(ARGS.plugin_dir), "tessard-spi-host")
        self.assertTrue(os.access(host, os.X_OK), host)
        found = sorted(os.path.relpath(p, self.prefix)
                       for p in glob.glob(os.path.join(self.prefix, "**", "*.spi"), recursive=True))
        self.assertEqual(found, sorted(os.path.join(ARGS.plugin_dir, name) for name in PLUGINS))
        found = sorted(os.path.relpath(p, self.prefix)
                       for p in glob.glob(os.path.join(self.prefix, "**", "*.qm"), recursive=True))
        self.assertEqual(found, sorted(os.path.join(ARGS.translation_dir, name) for name in TRANSLATIONS))
        self.assertTrue(os.path.isfile(self.path("share", "applications", "tessard.desktop")))
        self.assertTrue(os.path.isfile(self.path("share", "icons", "hicolor", "scalable", "apps", "tessard.svg")))
        for size in ICON_SIZES:
            icon = self.path("share", "icons", "hicolor", f"{size}x{size}", "apps", "tessard.png")
            self.assertEqual(png_size_and_colour_type(icon), (size, size, 6), icon)
        for page in ("tessard.1.gz", "tessard-png.1.gz"):
            self.assertTrue(os.path.isfile(self.path(ARGS.man_dir, "man1", page)), page)

    def completions(self, *words):
        done = run(["bash", "-c", COMPLETE, "bash", BASH_COMPLETION,
                    self.path("share", "bash-completion", "completions", "tessard-png"), "tessard-png", *words])
        self.assertEqual(done.returncode, 0, done.stderr)
        return set(done.stdout.split())

    def test_bash_completes_commands_options_and_their_words(self):
        usage = run([self.path("bin", "tessard-png"), "--help"]).stdout
        # Each command's usage: its line and the lines that continue it.
        commands = dict(re.findall(r"^  tessard-png ([a-z]+)((?:.*\n      .*)*.*)", usage, re.MULTILINE))
        self.assertTrue(commands, usage)
        self.assertLessEqual(set(commands), self.completions(""))
        for command, line in commands.items():
            with self.subTest(command=command):
                self.assertLessEqual(set(re.findall(r"--[a-z][a-z-]*", line)),
                                     self.completions(command, "in.png", "--"))
        for words, expected in ((("sl",), {"slice"}), (("encode", "a.bmp", "b.png", "--filter", "p"), {"paeth"}),
                                (("slice", "s.png", "cells", "--format", ""), {"png", "bmp"}),
                                (("encode", "a.bmp", "b.png", "--level", "s"), {"speed"})):
            with self.subTest(words=words):
                self.assertEqual(self.completions(*words), expected)

    def test_copyright_file_names_the_licences(self):
        read = run([ARGS.debian_python, "-c", READ_COPYRIGHT, self.path("share", "doc", "tessard", "copyright")])
        self.assertEqual(read.returncode, 0, read.stderr)
        program, pngsuite = read.stdout.splitlines()
        with open(ARGS.licence, encoding="utf-8") as f:
            permission = " ".join(f.read().split("\n\n", 2)[2].split())
        self.assertEqual(program, "Expat " + permission)
        self.assertRegex(pngsuite, r"^PngSuite Permission to use, copy, modify and distribute these images")

    def test_desktop_entry_is_valid_and_opens_pictures(self):
        entry = self.path("share", "applications", "tessard.desktop")
        checked = run([ARGS.desktop_file_validate, entry])
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        values = dict(line.split("=", 1) for line in open(entry, encoding="utf-8") if "=" in line)
        self.assertEqual(values["Exec"].strip(), "tessard %f")
        self.assertEqual(values["Icon"].strip(), "tessard")
        self.assertIn("Graphics", values["Categories"].split(";"))
        self.assertEqual(set(filter(None, values["MimeType"].strip().split(";"))), MIME_TYPES)

    def test_manual_pages_are_clean_and_name_every_command_and_option(self):
        texts = {}
        for page in ("tessard", "tessard-png"):
            source = os.path.join(self.scratch, page + ".1")
            with open(source, "wb") as out:
                subprocess.run(["gzip", "-dc", self.path(ARGS.man_dir, "man1", page + ".1.gz")],
                               stdout=out, check=True)
            rendered = run([ARGS.groff, "-man", "-Tascii", "-P-cbou", "-ww", source])
            self.assertEqual((rendered.returncode, rendered.stderr), (0, ""), page)
            # Words broken at the end of a line are joined again.
            texts[page] = re.sub(r"-\n\s*", "-", rendered.stdout)
        usage = run([self.path("bin", "tessard-png"), "--help"]).stdout
        commands = set(re.findall(r"^\s+tessard-png ([a-z][a-z-]*)", usage, re.MULTILINE))
        options = set(re.findall(r"--[a-z][a-z-]*", usage))
        self.assertTrue(commands and options, usage)
        page = texts["tessard-png"]
        for word in sorted(commands):
            self.assertRegex(page, r"\n   " + word + r"\b", "no section for the command " + word)
        for word in sorted(options):
            self.assertIn(word, page)

    def test_window_opens_a_jpeg_through_the_installed_plugins(self):
        home = os.path.join(self.scratch, "home")
        config = os.path.join(self.scratch, "config")
        temp = os.path.join(self.scratch, "tmp")
        for folder in (home, temp):
            os.makedirs(folder, exist_ok=True)
        bin_before = sorted(os.listdir(self.path("bin")))
        # The state folder of its own, so that no recovery copy of the user's is offered.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_CONFIG_HOME=config, TMPDIR=temp,
                   XDG_STATE_HOME=os.path.join(home, "state"), TESSARD_QUIT_AFTER_START="1")
        picture = os.path.join(ARGS.data, "plugins", "baseline.jpg")
        try:
            started = subprocess.run([self.path("bin", "tessard"), picture], env=env, capture_output=True,
                                     text=True, timeout=WINDOW_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail("tessard did not end by itself: a message is waiting, most likely that " + picture +
                      " could not be opened because the plug-ins were not found")
        self.assertEqual(started.returncode, 0, started.stderr)

        # An installed program keeps its settings in the user's folder, even when its own folder
        # is writable as here, and starts with the exchange files in the system's temporary folder.
        self.assertEqual(sorted(os.listdir(self.path("bin"))), bin_before)
        settings = configparser.ConfigParser(interpolation=None)
        self.assertTrue(settings.read(os.path.join(config, "tessard", "Tessard.ini"), encoding="utf-8"))
        self.assertEqual(settings["Path"]["Temp"], temp + "/")
        # The plug-ins that come with the program are found without a setting.
        self.assertNotIn("Susie", settings["Path"])

    def test_window_speaks_english_and_japanese(self):
        home = os.path.join(self.scratch, "home-languages")
        os.makedirs(home, exist_ok=True)
        missing = os.path.join(self.scratch, "missing.png")
        errors = os.path.join(self.scratch, "errors.txt")
        for language, caption in (("en", "Error"), ("ja", "エラー")):
            with self.subTest(language=language):
                env = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=home, XDG_CONFIG_HOME=home, TMPDIR=home,
                           XDG_STATE_HOME=home, DBUS_SESSION_BUS_ADDRESS="disabled:", TESSARD_LANG=language)
                shown = run([ARGS.xvfb_run, "-a", "-s", "-screen 0 1024x768x24", "sh", "-c",
                             FIND_CAPTION.format(timeout=WINDOW_TIMEOUT), "sh", self.path("bin", "tessard"),
                             missing, errors, ARGS.xdotool, caption], env=env)
                with open(errors, encoding="utf-8", errors="replace") as f:
                    said = f.read()
                self.assertEqual(shown.returncode, 0,
                                 f"no message captioned {caption} in {WINDOW_TIMEOUT} s\n{said}{shown.stderr}")
                self.assertNotIn(NO_TRANSLATION, said)

    def test_tool_reads_and_writes_pngsuite_files(self):
        tool = self.path("bin", "tessard-png")
        suite = os.path.join(ARGS.data, "pngsuite")
        for name in ("basn6a08.png", "basn3p04.png", "basi0g16.png", "tbrn2c08.png"):
            with self.subTest(name=name):
                info = run([tool, "info", os.path.join(suite, name)])
                self.assertEqual(info.returncode, 0, info.stderr)
                self.assertIn("width: 32\nheight: 32\n", info.stdout)
                bmp, alpha = os.path.join(self.scratch, "p.bmp"), os.path.join(self.scratch, "a.bmp")
                again, again_bmp = os.path.join(self.scratch, "again.png"), os.path.join(self.scratch, "q.bmp")
                for command in (["decode", os.path.join(suite, name), bmp, "--alpha", alpha],
                                ["encode", bmp, again, "--filter", "adaptive"] +
                                (["--alpha", alpha] if os.path.exists(alpha) else []),
                                ["decode", again, again_bmp]):
                    done = run([tool, *command])
                    self.assertEqual(done.returncode, 0, done.stderr)
                with open(bmp, "rb") as first, open(again_bmp, "rb") as second:
                    self.assertEqual(first.read(), second.read())
                for f in (bmp, alpha, again, again_bmp):
                    if os.path.exists(f):
                        os.remove(f)


class InstalledTreeTest(InstalledProgramChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="tessard-install-")
        cls.prefix = os.path.join(cls.scratch, "prefix")
        done = run([ARGS.cmake, "--install", ARGS.build, "--prefix", cls.prefix])
        if done.returncode != 0:
            raise RuntimeError("cmake --install failed:\n" + done.stdout + done.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)


class DebianPackageTest(InstalledProgramChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="tessard-package-")
        made = run([ARGS.cpack, "--config", os.path.join(ARGS.build, "CPackConfig.cmake"),
                    "-B", os.path.join(cls.scratch, "package")])
        packages = glob.glob(os.path.join(cls.scratch, "package", "*.deb"))
        if made.returncode != 0 or len(packages) != 1:
            raise RuntimeError("cpack made no package:\n" + made.stdout + made.stderr)
        cls.package = packages[0]
        root = os.path.join(cls.scratch, "root")
        subprocess.run([ARGS.dpkg_deb, "-x", cls.package, root], check=True)
        cls.prefix = os.path.join(root, "usr")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def field(self, name):
        return run([ARGS.dpkg_deb, "--field", self.package, name]).stdout.strip()

    def test_dependencies_are_the_libraries_the_binaries_link(self):
        depends = {d.split()[0] for d in self.field("Depends").split(", ")}
        # The window's toolkit, the plug-ins' decoders and the PNG codec's zlib.
        for expected in ("libc6", "libstdc++6", "libqt6widgets6", "libqt6gui6", "libqt6core6", "libjpeg62-turbo",
                         "libgif7", "libwebp7", "libwebpdemux2", "zlib1g"):
            self.assertIn(expected, depends)
        # A Japanese font for the window's texts, and Qt's Japanese for its dialogs and buttons.
        for recommended in ("fonts-ipafont-gothic", "qt6-translations-l10n"):
            self.assertIn(recommended, self.field("Recommends"))

    def test_everything_is_under_usr(self):
        listing = run([ARGS.dpkg_deb, "--contents", self.package]).stdout
        paths = [line.split()[-1] for line in listing.splitlines() if not line.endswith("/")]
        self.assertTrue(paths)
        self.assertEqual([p for p in paths if not p.startswith("./usr/")], [])


def main():
    global ARGS
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("way", choices=("tree", "package"))
    for option in ("build", "data", "plugin-dir", "translation-dir", "man-dir", "cmake", "cpack", "dpkg-deb",
                   "desktop-file-validate", "groff", "xvfb-run", "xdotool", "debian-python", "licence"):
        parser.add_argument("--" + option, required=True)
    ARGS = parser.parse_args()
    missing = [tool for tool in (ARGS.desktop_file_validate, ARGS.groff, ARGS.dpkg_deb, ARGS.xvfb_run, ARGS.xdotool,
                                ARGS.debian_python)
               if tool.endswith("NOTFOUND")]
    if missing:
        sys.exit("missing tools (scripts/deps.sh installs them): " + ", ".join(missing))
    test = InstalledTreeTest if ARGS.way == "tree" else DebianPackageTest
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(test)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
