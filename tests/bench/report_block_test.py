#!/usr/bin/env python3
"""Tests of the benchmark's writing of its report into a document: the
block found by its markers is replaced whole, everything around it kept
byte for byte, and a document without the block is left as it was.

Usage: report_block_test.py [unittest arguments]
"""

import argparse
import datetime
import io
import os
import stat
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))

from wholeprogram import report  # noqa: E402

WHEN = datetime.datetime(2026, 12, 25, 19, 40, tzinfo=datetime.timezone.utc)
RUN = "bench/run.py"
BEGIN = report.begin_marker(RUN, "bench/run.py --write doc.md build/bench", WHEN)
END = "<!-- end bench/run.py -->"
OLD = "<!-- begin bench/run.py: printed by `bench/run.py build/bench`, pasted in; do not edit -->"


def replace(text, content="new\n", identity=RUN, begin=BEGIN):
    return report.replace_block(text, identity, content, begin)


class Markers(unittest.TestCase):
    def test_begin_marker_names_the_block_the_command_and_the_time(self):
        self.assertEqual(BEGIN, "<!-- begin bench/run.py: written by "
                                "`bench/run.py --write doc.md build/bench` on 2026-12-25 19:40 UTC;"
                                " do not edit -->")
        self.assertEqual(report.end_marker(report.block_identity(RUN, "versus")),
                         "<!-- end bench/run.py versus -->")

    def test_a_begin_marker_is_read_back_as_its_block(self):
        for identity in (RUN, "bench/micro.py", "bench/run.py versus"):
            line = report.begin_marker(identity, "bench/x.py --a `b`", WHEN)
            self.assertEqual(report.BEGIN.fullmatch(line).group(1), identity)
            self.assertEqual(report.END.fullmatch(report.end_marker(identity)).group(1), identity)


class Replace(unittest.TestCase):
    def test_the_block_is_replaced_and_the_rest_kept(self):
        text = f"# Doc\n\nbefore\n{OLD}\nold 1\nold 2\n{END}\nafter\n"
        self.assertEqual(replace(text, "new 1\n\nnew 2\n\n"),
                         f"# Doc\n\nbefore\n{BEGIN}\nnew 1\n\nnew 2\n\n{END}\nafter\n")

    def test_replacing_twice_gives_the_second_content(self):
        text = f"a\n{OLD}\nold\n{END}\nb"
        once = replace(text, "first\n")
        self.assertEqual(replace(once, "second\n"), f"a\n{BEGIN}\nsecond\n{END}\nb")

    def test_content_without_a_final_new_line_still_ends_before_the_end_marker(self):
        self.assertEqual(replace(f"{OLD}\n{END}\n", "last"), f"{BEGIN}\nlast\n{END}\n")

    def test_empty_content_leaves_the_two_markers(self):
        self.assertEqual(replace(f"x\n{OLD}\nold\n{END}\ny\n", ""), f"x\n{BEGIN}\n{END}\ny\n")

    def test_a_block_at_the_start_and_at_the_end_without_a_new_line(self):
        self.assertEqual(replace(f"{OLD}\nold\n{END}"), f"{BEGIN}\nnew\n{END}")

    def test_a_missing_block_fails_and_names_the_markers_expected(self):
        for text in ("", "# Doc\n\nno markers here\n", f"{OLD.replace('run.py', 'micro.py')}\n"
                     f"{END.replace('run.py', 'micro.py')}\n"):
            with self.assertRaises(report.BlockError) as raised:
                replace(text)
            self.assertIn("no block bench/run.py", str(raised.exception))
            self.assertIn("`<!-- begin bench/run.py: ... -->`", str(raised.exception))
            self.assertIn(f"`{END}`", str(raised.exception))

    def test_a_begin_without_its_end_fails(self):
        for text in (f"{OLD}\nold\n", f"{END}\n{OLD}\nold\n"):
            with self.assertRaises(report.BlockError) as raised:
                replace(text)
            self.assertIn(f"has no `{END}` after it", str(raised.exception))

    def test_two_blocks_of_one_name_fail(self):
        text = f"{OLD}\na\n{END}\n{OLD}\nb\n{END}\n"
        with self.assertRaises(report.BlockError) as raised:
            replace(text)
        self.assertIn("more than one block bench/run.py (begin lines 1, 4; end lines 3, 6)",
                      str(raised.exception))

    def test_two_blocks_of_different_names_are_each_replaced_alone(self):
        versus = report.block_identity(RUN, "versus")
        other_begin = f"<!-- begin {versus}: printed by hand; do not edit -->"
        other_end = report.end_marker(versus)
        text = (f"top\n{OLD}\nall builds\n{END}\nmiddle\n{other_begin}\ntwo builds\n"
                f"{other_end}\nbottom\n")
        self.assertEqual(replace(text, "ALL\n"),
                         f"top\n{BEGIN}\nALL\n{END}\nmiddle\n{other_begin}\ntwo builds\n"
                         f"{other_end}\nbottom\n")
        versus_begin = report.begin_marker(versus, "bench/run.py --block versus", WHEN)
        self.assertEqual(replace(text, "TWO\n", versus, versus_begin),
                         f"top\n{OLD}\nall builds\n{END}\nmiddle\n{versus_begin}\nTWO\n"
                         f"{other_end}\nbottom\n")

    def test_a_name_is_not_a_prefix_of_another(self):
        text = "<!-- begin bench/run.py versus: x -->\nold\n<!-- end bench/run.py versus -->\n"
        with self.assertRaises(report.BlockError):
            replace(text)

    def test_a_marker_of_another_block_inside_the_block_fails(self):
        micro_begin = "<!-- begin bench/micro.py: x -->"
        text = f"{OLD}\n{micro_begin}\n{END}\n<!-- end bench/micro.py -->\n"
        with self.assertRaises(report.BlockError) as raised:
            replace(text)
        self.assertIn("holds the begin marker of bench/micro.py on line 2", str(raised.exception))

    def test_markers_within_a_line_or_indented_are_text(self):
        quoted = f"The report sits between `{OLD}` and `{END}`.\n"
        indented = f"    {OLD}\n    {END}\n"
        text = f"{quoted}{indented}{OLD}\nold\n{END}\n{quoted}"
        self.assertEqual(replace(text), f"{quoted}{indented}{BEGIN}\nnew\n{END}\n{quoted}")

    def test_a_marker_in_a_code_fence_counts_as_a_marker(self):
        # Whole lines are markers wherever they stand: a document that shows
        # the markers quotes them within a line.
        text = f"```\n{OLD}\n```\n{END}\n"
        self.assertEqual(replace(text), f"```\n{BEGIN}\nnew\n{END}\n")

    def test_cr_lf_lines_stay_cr_lf(self):
        text = f"a\r\n{OLD}\r\nold\r\n{END}\r\nb\r\n"
        self.assertEqual(replace(text, "x\ny\n"), f"a\r\n{BEGIN}\r\nx\r\ny\r\n{END}\r\nb\r\n")

    def test_bytes_outside_the_block_are_kept_exactly(self):
        outside = "tab\t, form feed\f, line separator\u2028, trailing space \n\n\n"
        text = outside + f"{OLD}\nold\n{END}\n" + outside
        self.assertEqual(replace(text), outside + f"{BEGIN}\nnew\n{END}\n" + outside)


class Writing(unittest.TestCase):
    """report_written(): the report printed and, once the run has returned
    0, written into the file atomically; otherwise the file untouched."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "doc.md")
        self.original = f"# Doc\n{OLD}\nold\n{END}\ntail\n"
        with open(self.path, "w", encoding="utf-8") as doc:
            doc.write(self.original)
        os.chmod(self.path, 0o640)

    def tearDown(self):
        self.folder.cleanup()

    def contents(self):
        with open(self.path, encoding="utf-8") as doc:
            return doc.read()

    def run_report(self, status, *options):
        parser = argparse.ArgumentParser()
        report.add_write_options(parser)
        argv = ["--write", self.path, *options]
        args = parser.parse_args(argv)

        def run():
            print("| table |")
            return status

        printed = io.StringIO()
        with mock.patch.object(sys, "argv", ["/abs/bench/run.py", *argv]), \
                mock.patch.object(sys, "stdout", printed):
            result = report.report_written(RUN, parser, args, run)
        return result, printed.getvalue()

    def test_a_run_that_succeeds_is_printed_and_written(self):
        self.assertEqual(self.run_report(0), (0, "| table |\n"))
        lines = self.contents().split("\n")
        self.assertEqual(lines[0], "# Doc")
        self.assertRegex(lines[1], r"^<!-- begin bench/run\.py: written by `bench/run\.py "
                                   r"--write \S+doc\.md` on \d{4}-\d\d-\d\d \d\d:\d\d UTC; "
                                   r"do not edit -->$")
        self.assertEqual(lines[2:], ["| table |", END, "tail", ""])
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o640)
        self.assertEqual(os.listdir(self.folder.name), ["doc.md"])

    def test_a_run_that_fails_leaves_the_file_untouched(self):
        self.assertEqual(self.run_report(1), (1, "| table |\n"))
        self.assertEqual(self.contents(), self.original)

    def test_a_file_without_the_block_fails_before_the_run(self):
        with self.assertRaises(SystemExit) as raised:
            self.run_report(0, "--block", "versus")
        self.assertIn(f"{self.path}: no block bench/run.py versus", str(raised.exception))
        self.assertIn("`<!-- end bench/run.py versus -->`", str(raised.exception))
        self.assertEqual(self.contents(), self.original)

    def test_a_block_name_is_letters_digits_dashes_and_underscores(self):
        parser = argparse.ArgumentParser()
        report.add_write_options(parser)
        self.assertEqual(parser.parse_args(["--block", "a-1_b"]).block, "a-1_b")
        with mock.patch.object(sys, "stderr", io.StringIO()), self.assertRaises(SystemExit):
            parser.parse_args(["--block", "two words"])


if __name__ == "__main__":
    unittest.main()
