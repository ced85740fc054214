"""What the end-to-end tests of tessard-png's sheet commands share: the program under test, a way to
run it, and a test case with a folder of its own.

A test script calls main(__doc__) with the program as its first argument.
"""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL = ""


def run_tool(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=120)


class ToolTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def run_ok(self, *args):
        result = run_tool(*args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        return result.stdout

    def assertSamePixels(self, actual, expected, message=None):
        self.assertEqual(actual.size, expected.size, message)
        self.assertEqual(list(actual.getdata()), list(expected.getdata()), message)


def main(usage):
    global TOOL
    if len(sys.argv) < 2:
        sys.exit(usage)
    TOOL = sys.argv[1]
    unittest.main(module="__main__", argv=[sys.argv[0], *sys.argv[2:]], verbosity=1)
