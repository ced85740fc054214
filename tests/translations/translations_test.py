"""Every text the program can show has a finished translation.

Runs lupdate over the sources into a copy of the translation file, as the update_translations target
does into the file itself, and checks the copy: a text added to the sources without a translation, a
translation still marked unfinished, and a translation that loses or invents a place (%1 ... %9) or an
accelerator (&) all fail, as does a file that lupdate would change (texts gone from the sources).

Usage: translations_test.py --sources DIR --ts FILE -- LUPDATE [LUPDATE ARGUMENTS WITHOUT -ts]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

UPDATE_COMMAND = "cmake --build --preset release --target update_translations"
PLACE = re.compile(r"%[1-9]")
# An accelerator is a single '&'; "&&" shows one ampersand.
ACCELERATOR = re.compile(r"(?<!&)&(?!&)")


def problems_of(message, context):
    source = message.findtext("source")
    translation = message.find("translation")
    where = f"{context}: {source!r}"
    if translation is None or translation.get("type") == "unfinished" or not (translation.text or "").strip():
        return [f"{where} has no finished translation"]
    text = translation.text
    problems = []
    if sorted(PLACE.findall(source)) != sorted(PLACE.findall(text)):
        problems.append(f"{where}: the translation {text!r} has other places than the source")
    if len(ACCELERATOR.findall(source)) != len(ACCELERATOR.findall(text)):
        problems.append(f"{where}: the translation {text!r} has other accelerators than the source")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sources", required=True)
    parser.add_argument("--ts", required=True)
    parser.add_argument("lupdate", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.lupdate[1:] if args.lupdate[:1] == ["--"] else args.lupdate

    with tempfile.TemporaryDirectory() as scratch:
        updated = os.path.join(scratch, os.path.basename(args.ts))
        shutil.copyfile(args.ts, updated)
        run = subprocess.run(command + ["-ts", updated], cwd=args.sources, capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            return 1
        with open(args.ts, encoding="utf-8") as f:
            committed = f.read()
        with open(updated, encoding="utf-8") as f:
            current = f.read()
        root = ElementTree.parse(updated).getroot()

    problems = []
    count = 0
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            count += 1
            problems += problems_of(message, name)
    if count == 0:
        problems.append("no texts found in the sources")
    if not problems and current != committed:
        problems.append("the file holds texts that are gone from the sources")
    if problems:
        print(f"{args.ts}:")
        for problem in problems:
            print("  " + problem)
        print(f"Bring the file up to date with `{UPDATE_COMMAND}` and write the missing translations in it.")
        return 1
    print(f"{args.ts}: {count} texts, all translated")
    return 0


if __name__ == "__main__":
    sys.exit(main())
