#!/usr/bin/env python3
"""Lists each branch condition of src/ that the tests never took one way,
as FILE:LINE:COLUMN, which way it never went, and the line itself, from the
figures tools/coverage.sh leaves in build/coverage/coverage.json. A
condition compiled more than once (a header in two programs, a template's
instantiations) counts once, with the runs of every copy added up. It only
lists: it sets no threshold and fails on no figure.

Usage: tools/untested-branches.py [build/coverage/coverage.json]
"""

import collections
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def untested(report):
    """(file, line, column, what) for each condition with a side never
    taken, in file and line order."""
    taken = collections.defaultdict(lambda: [0, 0])
    for entry in report["data"][0]["files"]:
        for line, column, _, _, true, false, *_ in entry["branches"]:
            counts = taken[(entry["filename"], line, column)]
            counts[0] += true
            counts[1] += false
    for (name, line, column), (true, false) in sorted(taken.items()):
        if true and false:
            continue
        if not true and not false:
            what = "never reached"
        elif not true:
            what = f"never true (false {false} times)"
        else:
            what = f"never false (true {true} times)"
        yield name, line, column, what


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/coverage/coverage.json")
    if not os.path.exists(path):
        sys.exit(f"{path} is missing: run tools/coverage.sh first")
    with open(path, encoding="utf-8") as figures:
        report = json.load(figures)
    lines = {}
    count = 0
    for name, line, column, what in untested(report):
        if name not in lines:
            with open(name, encoding="utf-8", errors="replace") as source:
                lines[name] = source.read().splitlines()
        text = lines[name][line - 1].strip() if line <= len(lines[name]) else ""
        print(f"{os.path.relpath(name, ROOT)}:{line}:{column}: {what}: {text}")
        count += 1
    print(f"{count} branch conditions with a side no test took")


if __name__ == "__main__":
    main()
