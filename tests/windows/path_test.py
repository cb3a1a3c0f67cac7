#!/usr/bin/env python3
"""Tests of digitsum-path.exe, the installer's PATH editor, under Wine.

Each case sets the Path of the user's environment in the test's Wine prefix
(HKCU\\Environment) with reg.exe, runs digitsum-path, and reads the value back.

Usage: path_test.py --exe PATH --emulator CMD [unittest arguments]
"""

import argparse
import shlex
import subprocess
import sys
import unittest

EMULATOR = []
EXE = ""
KEY = r"HKCU\Environment"
FOLDER = r"C:\Program Files\digitsum\bin"
# A Path longer than the installer's own strings (1024 characters) could hold.
LONG = ";".join(rf"C:\Tools\package number {i:03d}\bin" for i in range(100))


def reg(*args, check=True):
    return subprocess.run(EMULATOR + ["reg"] + list(args), capture_output=True, check=check,
                          timeout=120)


def set_path(value, kind="REG_EXPAND_SZ"):
    reg("delete", KEY, "/v", "Path", "/f", check=False)
    if value is not None:
        reg("add", KEY, "/v", "Path", "/t", kind, "/d", value, "/f")


def get_path():
    """The Path value and its type, or (None, None) when there is none."""
    result = reg("query", KEY, "/v", "Path", check=False)
    if result.returncode != 0:
        return None, None
    for line in result.stdout.decode("utf-8", "replace").splitlines():
        words = line.strip().split(None, 2)
        if len(words) >= 2 and words[0] == "Path":
            return (words[2] if len(words) == 3 else ""), words[1]
    raise AssertionError(f"no Path in {result.stdout!r}")


def edit(action, folder=FOLDER):
    return subprocess.run(EMULATOR + [EXE, action, "user", folder], capture_output=True,
                          timeout=120, check=False)


class Edits(unittest.TestCase):
    # (what, Path before (None: no value), action, Path after)
    CASES = [
        ("add to no Path", None, "add", FOLDER),
        ("add to an empty Path", "", "add", FOLDER),
        ("add at the end", r"C:\a;C:\b", "add", rf"C:\a;C:\b;{FOLDER}"),
        ("no second separator", "C:\\a;", "add", rf"C:\a;{FOLDER}"),
        ("already there, another case and a backslash", rf"C:\a;{FOLDER.upper()}\;C:\b", "add",
         rf"C:\a;{FOLDER.upper()}\;C:\b"),
        ("add to a long Path", LONG, "add", rf"{LONG};{FOLDER}"),
        ("remove from the middle", rf"C:\a;{FOLDER};C:\b", "remove", r"C:\a;C:\b"),
        ("remove every copy", rf"{FOLDER};C:\a;{FOLDER.lower()}\\", "remove", r"C:\a"),
        ("remove the last one: no value left", FOLDER, "remove", None),
        ("remove what is not there", r"C:\a;;C:\b", "remove", r"C:\a;;C:\b"),
        ("a longer name is another folder", rf"{FOLDER}2;C:\a", "remove", rf"{FOLDER}2;C:\a"),
        ("remove from a long Path", rf"{LONG};{FOLDER}", "remove", LONG),
        ("remove from no Path", None, "remove", None),
    ]

    def test_cases(self):
        for what, before, action, after in self.CASES:
            with self.subTest(what):
                set_path(before)
                result = edit(action)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(get_path()[0], after)

    def test_the_type_stays(self):
        set_path(r"C:\a", "REG_SZ")
        self.assertEqual(edit("add").returncode, 0)
        self.assertEqual(get_path(), (rf"C:\a;{FOLDER}", "REG_SZ"))
        set_path(None)
        self.assertEqual(edit("add").returncode, 0)
        self.assertEqual(get_path(), (FOLDER, "REG_EXPAND_SZ"))


class CommandLine(unittest.TestCase):
    def test_wrong_command_lines(self):
        set_path(r"C:\a")
        for args in ([], ["add", "user"], ["insert", "user", FOLDER], ["add", "all", FOLDER],
                     ["add", "user", r"C:\a;C:\b"], ["add", "user", "\\"]):
            with self.subTest(args=args):
                result = subprocess.run(EMULATOR + [EXE] + args, capture_output=True, timeout=120,
                                        check=False)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(get_path()[0], r"C:\a")


def main():
    global EMULATOR, EXE
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--emulator", required=True)
    args, rest = parser.parse_known_args()
    EMULATOR = shlex.split(args.emulator)
    EXE = args.exe
    try:
        unittest.main(argv=[sys.argv[0]] + rest)
    finally:
        set_path(None)


if __name__ == "__main__":
    main()
