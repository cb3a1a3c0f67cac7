#!/usr/bin/env python3
"""Tests of doc_examples.py, the runner of the documents' examples, on
documents of their own: what a command prints is matched exactly, leading
spaces and empty lines included, in Markdown and in a text document; a
command that runs too long is one failed example, and leaves no process.

Text documents run their commands in the Command Prompt; here a stand-in
for the emulator runs `cmd /c COMMAND` as `bash -c COMMAND`.

Usage: doc_examples_test.py [unittest arguments]
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "doc_examples.py")
# Longer than any run here takes, so that a runner that hangs fails the test.
RUN_LIMIT = 60


class RunnerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="digitsum-doc-test-")
        self.addCleanup(self.folder.cleanup)
        self.exe = self.script("digitsum", "echo fake")
        self.cmd = self.script("cmd", '[ "$1" = cmd ] && [ "$2" = /c ] || exit 99\n'
                                      'exec bash -c "$3"')

    def script(self, name, body):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as file:
            file.write(f"#!/bin/sh\n{body}\n")
        os.chmod(path, 0o755)
        return path

    def run_document(self, name, text, timeout=None):
        """Runs one document, its text dedented; returns the exit status,
        what the runner printed, and its summary line's count of failed
        examples."""
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as file:
            file.write(textwrap.dedent(text))
        command = [sys.executable, RUNNER, "--exe", self.exe, "--emulator", self.cmd, path]
        if timeout is not None:
            command[2:2] = ["--timeout", str(timeout)]
        result = subprocess.run(command, capture_output=True, text=True, timeout=RUN_LIMIT,
                                check=False)
        printed = result.stdout + result.stderr
        self.assertNotIn("Traceback", printed)
        match = re.search(rf"^{re.escape(path)}: (\d+) examples, (\d+) not as shown$", printed,
                          re.MULTILINE)
        self.assertIsNotNone(match, printed)
        return result.returncode, printed, int(match.group(2))


class Output(RunnerTest):
    # (what the case shows, document name, document, examples that fail)
    CASES = [
        ("Markdown: leading spaces and an empty line", "doc.md", """\
            ```console
            $ printf '  a\\n\\n b\\n'
              a

             b
            ```
            """, 0),
        ("Markdown: leading spaces missing", "doc.md", """\
            ```console
            $ printf '  a\\n'
            a
            ```
            """, 1),
        ("text: spaces past the prompt's indent are printed", "doc.txt", """\
            Text.
                C:\\> printf '  a\\n   b\\n'
                  a
                   b
            """, 0),
        ("text: leading spaces missing", "doc.txt", """\
            Text.
                C:\\> printf '  a\\n'
                a
            """, 1),
        ("text: <BLANKLINE> is an empty line", "doc.txt", """\
            Text.
                C:\\> printf 'a\\n\\nb\\n'
                a
                <BLANKLINE>
                b
            """, 0),
        ("text: an empty line printed but not shown", "doc.txt", """\
            Text.
                C:\\> printf 'a\\n\\nb\\n'
                a
                b
            """, 1),
        ("text: a blank line ends the example", "doc.txt", """\
            Text.
                C:\\> printf 'a\\n'
                a

                not printed
            """, 0),
        ("text: a line indented less ends the example", "doc.txt", """\
            Text.
                C:\\> printf 'a\\n'
                a
              not printed
            """, 0),
    ]

    def test_what_a_command_prints_is_matched_exactly(self):
        for case, name, text, failed in self.CASES:
            with self.subTest(case):
                status, printed, counted = self.run_document(name, text)
                self.assertEqual(counted, failed, printed)
                self.assertEqual(status, 1 if failed else 0, printed)


class Timeout(RunnerTest):
    def test_a_command_that_runs_too_long_is_one_failed_example(self):
        for name, text in (("doc.md", """\
                ```console
                $ echo before
                before
                $ sleep 600; echo never
                never
                $ echo after
                after
                ```
                """), ("doc.txt", """\
                Text.
                    C:\\> echo before
                    before
                    C:\\> sleep 600; echo never
                    never
                    C:\\> echo after
                    after
                """)):
            with self.subTest(name):
                status, printed, failed = self.run_document(name, text, timeout=0.5)
                self.assertEqual((status, failed), (1, 1), printed)
                self.assertIn(f"{name}:", printed)
                self.assertRegex(printed, r":\d+: sleep 600; echo never\n")
                self.assertIn("+[killed: still running after 0.5 s]", printed)
                self.assertIn("3 examples, 1 not as shown", printed)

    def test_a_killed_command_leaves_no_process(self):
        pid_file = os.path.join(self.folder.name, "pid")
        status, printed, failed = self.run_document("doc.md", f"""\
            ```console
            $ sh -c 'echo $$ > {pid_file}; exec sleep 600' & wait
            ```
            """, timeout=0.5)
        self.assertEqual((status, failed), (1, 1), printed)
        with open(pid_file, encoding="utf-8") as file:
            pid = int(file.read())
        # Gone, or a zombie until its new parent reaps it.
        for _ in range(100):
            try:
                with open(f"/proc/{pid}/stat", encoding="utf-8") as file:
                    state = file.read().rsplit(")", 1)[1].split()[0]
            except FileNotFoundError:
                return
            if state == "Z":
                return
            time.sleep(0.05)
        os.kill(pid, signal.SIGKILL)
        self.fail(f"process {pid} of the killed command still runs (state {state})")


if __name__ == "__main__":
    unittest.main()
