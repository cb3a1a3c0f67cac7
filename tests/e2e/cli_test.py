#!/usr/bin/env python3
"""End-to-end tests of the digitsum executable: bytes in, bytes out, status.

Usage: cli_test.py --exe PATH [--emulator CMD] [unittest arguments]
"""

import argparse
import errno
import itertools
import os
import pty
import resource
import select
import shlex
import signal
import subprocess
import sys
import tempfile
import time
import unittest

COMMAND = []  # emulator words, then the executable; set in main()
WINDOWS = False  # whether the executable is a Windows one, run under Wine
EMULATED = False  # whether an emulator runs the executable
SANITIZED = False  # whether the executable carries a sanitizer's run time
FAULTS = ""  # the library of system faults to preload, where there is one
TIMEOUT = 60
# The exit status of a run whose every test was skipped (SKIP_RETURN_CODE
# in CMakeLists.txt).
SKIPPED_STATUS = 77


def run(stdin, args=(), **kwargs):
    """Runs the program to completion with `stdin` bytes on a pipe."""
    return subprocess.run(COMMAND + list(args), input=stdin, capture_output=True,
                          timeout=TIMEOUT, check=False, **kwargs)


def read_available(stream, want, deadline):
    """Reads from a pipe until `want` bytes arrived or the deadline passed."""
    data = b""
    while len(data) < want:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([stream], [], [], left)
        if not ready:
            break
        chunk = os.read(stream.fileno(), 4096)
        if not chunk:
            break
        data += chunk
    return data


class PrintedValue(unittest.TestCase):
    CASES = [
        (b"12 34", b"55"),
        (b"12 34\n", b"55"),
        (b"12 35\n", b"56"),
        (b"35 12\n", b"65"),
        (b"345 12\n", b"550"),
        (b"12 345\n", b"550"),
        (b"7 8\n", b"15"),
        (b"19 91\n", b"182"),
        (b"0 0\n", b"0"),
        (b"a1 2b\n", b"30"),
        (b"-5 12\n", b"62"),
        (b"12\n", b"0"),
        (b"", b"0"),
        (b"   \n", b"0"),
        (b"99999 99999\n", b"1818181818"),
        (b"999999 999999\n", b"2147483647"),
        (b"1 1000000000\n", b"2000000000"),
        (b"1 10000000000\n", b"2147483647"),
        (b"0 " + b"0" * 5000 + b"\n", b"0"),
        (b"0000000000 2147483646\n", b"2147483646"),
        # A third token is the pause's input, not an operand.
        (b"12 34 99\n", b"55"),
        (b"12 34 junk\n", b"55"),
        # Bytes that are not white space in the C locale belong to a token.
        (b"1\xa02 34\n", b"350"),
        (b"1\x002 3\n", b"400"),
    ]

    def test_exact_output_and_status(self):
        for stdin, expected in self.CASES:
            with self.subTest(stdin=stdin[:40]):
                result = run(stdin)
                self.assertEqual(result.stdout, expected)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr, b"")

    def test_arguments_are_ignored(self):
        for args in (["--help"], ["-v", "x"], ["99", "99"]):
            with self.subTest(args=args):
                result = run(b"12 34\n", args)
                self.assertEqual(result.stdout, b"55")
                self.assertEqual(result.returncode, 0)

    # Windows ends text input at Ctrl-Z (0x1A), wherever it stands; elsewhere
    # it is a token byte like any other. Input, Windows output, Unix output.
    CTRL_Z_CASES = [
        (b"\x1a12 34\n", b"0", b"440"),
        (b"12\x1a 34\n", b"0", b"550"),
        (b"12 3\x1a4\n", b"40", b"150"),
        (b"12 34\x1a", b"55", b"550"),
        (b"12 34 \x1a99\n", b"55", b"55"),
        (b"12\r\n34\r\n\x1a\r\n", b"55", b"55"),
        (b"1\r2\r\n\x1a", b"3", b"3"),
    ]

    def test_ctrl_z_ends_input_on_windows_only(self):
        for stdin, on_windows, on_unix in self.CTRL_Z_CASES:
            expected = on_windows if WINDOWS else on_unix
            with self.subTest(stdin=stdin, through="a pipe"):
                result = run(stdin)
                self.assertEqual((result.stdout, result.returncode), (expected, 0))
            with self.subTest(stdin=stdin, through="a file"), tempfile.TemporaryFile() as file:
                file.write(stdin)
                file.seek(0)
                result = subprocess.run(COMMAND, stdin=file, capture_output=True,
                                        timeout=TIMEOUT, check=False)
                self.assertEqual((result.stdout, result.returncode), (expected, 0))

    def test_every_kind_of_white_space_separates(self):
        for space in (b" ", b"\t", b"\n", b"\v", b"\f", b"\r", b"\r\n", b" \t\n\v\f\r"):
            with self.subTest(space=space):
                result = run(space + b"12" + space + b"34" + space)
                self.assertEqual(result.stdout, b"55")
                self.assertEqual(result.returncode, 0)


class LargeInput(unittest.TestCase):
    """Tokens far larger than any block, through a pipe."""

    def test_long_tokens_stream_exactly(self):
        size = 3 << 20
        cases = [
            # L = '4' then zeros, S = zeros then '3': 3 + 4, one zero left.
            (b"4" + b"0" * size + b" " + b"0" * (size - 1) + b"3\n", b"70"),
            (b"0" * size + b" " + b"0" * size + b"\n", b"0"),
            (b"1" + b"0" * size + b" 5\n", b"2147483647"),
            (b"9" * size + b" " + b"9" * size + b"\n", b"2147483647"),
        ]
        for stdin, expected in cases:
            with self.subTest(expected=expected):
                result = run(stdin)
                self.assertEqual(result.stdout, expected)
                self.assertEqual(result.returncode, 0)


class RegularFile(unittest.TestCase):
    """A regular file on standard input, large enough to be read by several
    threads where the platform has them, against the same bytes through a
    pipe, which are read as a stream."""

    SIZE = 40 << 20  # comfortably past the size where threads start
    BLOCK = 256 << 10  # the program's read size

    @staticmethod
    def spaces(count):
        return (b" \t\n\v\f\r" * (count // 6 + 1))[:count]

    @staticmethod
    def digits(step, count):
        """`count` digits, the i-th being i * step modulo 10."""
        period = bytes(b"0123456789"[i * step % 10] for i in range(10))
        return (period * (count // 10 + 1))[:count]

    def run_file(self, data, offset=0, **kwargs):
        """Runs the program with `data` in a file on standard input, starting
        at `offset`; returns the result and where it left the file offset."""
        with tempfile.TemporaryFile() as file:
            file.write(data)
            file.flush()
            os.lseek(file.fileno(), offset, os.SEEK_SET)
            result = subprocess.run(COMMAND, stdin=file, capture_output=True, timeout=TIMEOUT,
                                    check=False, **kwargs)
            return result, os.lseek(file.fileno(), 0, os.SEEK_CUR)

    def cases(self):
        """Each case, made when it is reached (each is 40 MiB): a name, the
        bytes up to the second token, what follows, and how much of what
        follows the pause number takes (all of it when the input ends
        first)."""
        half = self.SIZE // 2
        # Tokens that run across many chunks, with zero runs at the joins.
        yield "long tokens", b"4" + b"0" * half + b" " + b"0" * (half - 1) + b"3", b" 9 x", 2
        yield "mixed digits", self.digits(7, half) + b" " + self.digits(3, half), b"\n-42\n", 4
        # Both tokens far into the file, after white space.
        yield "late tokens", self.spaces(half) + b"12" + self.spaces(half) + b"34", b" 7", 2
        # Both tokens in the first block: no thread is needed.
        yield "early tokens", b"12 34", b" 99 " + b"5" * self.SIZE, 3
        yield "no second token", self.spaces(half) + b"7" + b"1" * half, b"", 0
        yield "white space only", self.spaces(self.SIZE), b"", 0

    def test_same_value_as_a_stream_and_the_offset_after_the_pause_number(self):
        for name, tokens, rest, pause in self.cases():
            with self.subTest(name):
                data = tokens + rest
                streamed = run(data)
                result, offset = self.run_file(data)
                self.assertEqual((result.stdout, result.returncode, result.stderr),
                                 (streamed.stdout, 0, b""))
                # The offset stands at or past the end of the pause number,
                # and at most a block beyond.
                pause_end = len(tokens) + pause
                self.assertGreaterEqual(offset, pause_end)
                self.assertLessEqual(offset, pause_end + self.BLOCK)

    def test_reads_from_where_the_caller_left_the_offset(self):
        skipped = b"99 99 " + self.spaces(1000)
        tokens = b"1" + b"0" * self.SIZE + b" 5\n"
        result, _ = self.run_file(skipped + tokens, offset=len(skipped))
        self.assertEqual((result.stdout, result.returncode), (run(tokens).stdout, 0))
        # An offset past the end: nothing is left to read.
        result, _ = self.run_file(skipped + tokens, offset=len(skipped + tokens) + 5)
        self.assertEqual((result.stdout, result.returncode, result.stderr), (b"0", 0, b""))

    def test_offsets_past_4_gib(self):
        # A sparse 6 GiB file read from 8 MiB before 2^32: the first token
        # starts before 2^32, the second ends past it, and the reads, the
        # chunks and the offset left behind all lie past 2^31. An offset cut
        # to 32 bits anywhere reads the hole at the file's start instead.
        start = (1 << 32) - (8 << 20)
        tokens = self.spaces(7 << 20) + b"12" + self.spaces(7 << 20) + b"3"
        rest = b" 7 x"
        with tempfile.TemporaryFile() as file:
            os.pwrite(file.fileno(), tokens + rest, start)
            os.truncate(file.fileno(), 6 << 30)
            os.lseek(file.fileno(), start, os.SEEK_SET)
            result = subprocess.run(COMMAND, stdin=file, capture_output=True, timeout=TIMEOUT,
                                    check=False)
            offset = os.lseek(file.fileno(), 0, os.SEEK_CUR)
        self.assertEqual((result.stdout, result.returncode, result.stderr), (b"40", 0, b""))
        pause_end = start + len(tokens) + 2
        self.assertGreaterEqual(offset, pause_end)
        self.assertLessEqual(offset, pause_end + self.BLOCK)

    @unittest.skipUnless(hasattr(os, "sched_setaffinity"), "needs CPU affinity")
    def test_tokens_that_end_early_leave_the_offset_where_a_stream_does(self):
        # Read in order before any thread starts, the block that holds the
        # tokens' end serves the pause too, as a stream's would.
        one_cpu = min(os.sched_getaffinity(0))
        for head in (b"", self.spaces(1 << 20), self.spaces(3 << 20)):
            data = head + b"12 34 7 " + b"x" * self.SIZE
            with self.subTest(head=len(head)):
                result, offset = self.run_file(data)
                streamed, stream_offset = self.run_file(
                    data, preexec_fn=lambda: os.sched_setaffinity(0, {one_cpu}))
                self.assertEqual((result.stdout, result.returncode), (b"55", 0))
                self.assertEqual((streamed.stdout, offset), (b"55", stream_offset))

    @unittest.skipUnless(hasattr(os, "sched_setaffinity"), "needs CPU affinity")
    def test_one_cpu_gives_the_same_value(self):
        one_cpu = min(os.sched_getaffinity(0))
        for name, tokens, rest, _ in itertools.islice(self.cases(), 3):
            with self.subTest(name):
                result, _ = self.run_file(tokens + rest,
                                          preexec_fn=lambda: os.sched_setaffinity(0, {one_cpu}))
                self.assertEqual((result.stdout, result.returncode), (run(tokens + rest).stdout, 0))


class Pause(unittest.TestCase):
    def start(self):
        return subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def test_value_shows_while_waiting_then_a_number_ends_the_run(self):
        proc = self.start()
        try:
            proc.stdin.write(b"12 34\n")
            proc.stdin.flush()
            shown = read_available(proc.stdout, 2, time.monotonic() + TIMEOUT)
            self.assertEqual(shown, b"55")
            # Still waiting for the pause's number, with the pipe open.
            time.sleep(0.3)
            self.assertIsNone(proc.poll())
            proc.stdin.write(b"7\n")
            proc.stdin.flush()
            self.assertEqual(proc.wait(timeout=TIMEOUT), 0)
            self.assertEqual(proc.stdout.read(), b"")
            self.assertEqual(proc.stderr.read(), b"")
        finally:
            proc.kill()
            proc.wait()
            proc.stdin.close()
            proc.stdout.close()
            proc.stderr.close()

    def test_white_space_alone_does_not_end_the_pause_but_end_of_input_does(self):
        proc = self.start()
        try:
            proc.stdin.write(b"19 91\n")
            proc.stdin.flush()
            self.assertEqual(read_available(proc.stdout, 3, time.monotonic() + TIMEOUT), b"182")
            proc.stdin.write(b"\n \n")
            proc.stdin.flush()
            time.sleep(0.3)
            self.assertIsNone(proc.poll())
            proc.stdin.close()
            self.assertEqual(proc.wait(timeout=TIMEOUT), 0)
        finally:
            proc.kill()
            proc.wait()
            proc.stdout.close()
            proc.stderr.close()

    def test_end_of_input_at_a_terminal_is_not_read_again(self):
        # At a terminal Ctrl-D ends the input for one read only; a read after
        # it would wait for another line or Ctrl-D. An end found while
        # reading the tokens ends the pause read too.
        if WINDOWS:
            self.skipTest("Wine gives a Windows program no POSIX terminal")
        expected = run(b"12\n").stdout
        leader, follower = pty.openpty()
        proc = subprocess.Popen(COMMAND, stdin=follower, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        os.close(follower)
        try:
            os.write(leader, b"12\n\x04")
            self.assertEqual(proc.wait(timeout=TIMEOUT), 0)
            self.assertEqual(proc.stdout.read(), expected)
            self.assertEqual(proc.stderr.read(), b"")
        finally:
            proc.kill()
            proc.wait()
            os.close(leader)
            proc.stdout.close()
            proc.stderr.close()


def one_error_line(test, stderr, prefix):
    """The failure is reported in exactly one line that begins with `prefix`."""
    test.assertTrue(stderr.endswith(b"\n"), stderr)
    lines = stderr.splitlines()
    test.assertEqual(len(lines), 1, stderr)
    test.assertTrue(lines[0].startswith(prefix), stderr)
    return lines[0]


def nonblocking_pipe():
    read_end, write_end = os.pipe()
    os.set_blocking(read_end, False)
    os.set_blocking(write_end, False)
    return read_end, write_end


def wait_with_cpu_time(proc):
    """Waits for the child; returns its exit status and the CPU seconds it
    used (user and system)."""
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    return proc.returncode, usage.ru_utime + usage.ru_stime


class ReadFailure(unittest.TestCase):
    """A read that fails is reported, never taken for the end of input."""

    def run_with_stdin(self, open_stdin):
        fd = open_stdin()
        try:
            return subprocess.run(COMMAND, stdin=fd, capture_output=True, timeout=TIMEOUT,
                                  check=False)
        finally:
            os.close(fd)

    def test_unreadable_standard_input_prints_no_value(self):
        # The reason is the system's own text: strerror on Linux; on Windows
        # the Win32 error's, which the C run time would have turned into
        # "Invalid argument" for most failures.
        cases = [
            ("a directory", lambda: os.open(os.path.dirname(__file__), os.O_RDONLY),
             os.strerror(errno.EISDIR), None),
            ("opened for writing only", lambda: os.open(os.devnull, os.O_WRONLY),
             os.strerror(errno.EBADF), "handle"),
        ]
        for name, open_stdin, reason, windows_word in cases:
            with self.subTest(stdin=name):
                result = self.run_with_stdin(open_stdin)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                line = one_error_line(self, result.stderr, b"digitsum: cannot read standard input: ")
                if not WINDOWS:
                    self.assertIn(reason.encode(), line)
                else:
                    self.assertNotIn(b"Invalid argument", line)
                    if windows_word:
                        self.assertIn(windows_word.encode(), line.lower())

    def test_closed_standard_input_prints_no_value(self):
        result = subprocess.run(COMMAND, stdin=None, capture_output=True, timeout=TIMEOUT,
                                check=False, preexec_fn=lambda: os.close(0))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        one_error_line(self, result.stderr, b"digitsum: cannot read standard input: ")

    def test_an_empty_file_is_the_end_of_input(self):
        result = self.run_with_stdin(lambda: os.open(os.devnull, os.O_RDONLY))
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"0", b""))

    def test_nonblocking_input_is_waited_for_without_spinning(self):
        read_end, write_end = nonblocking_pipe()
        proc = subprocess.Popen(COMMAND, stdin=read_end, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        os.close(read_end)
        try:
            for piece in (b"12 ", b"34\n"):
                try:
                    os.write(write_end, piece)
                except BrokenPipeError:
                    break  # the program stopped reading early; the value shows it
                time.sleep(0.5)
            os.close(write_end)
            write_end = None
            status, cpu = wait_with_cpu_time(proc)
            self.assertEqual(status, 0)
            self.assertEqual(proc.stdout.read(), b"55")
            self.assertEqual(proc.stderr.read(), b"")
            # A second of waiting; a busy loop would spend most of it.
            self.assertLess(cpu, 0.2)
        finally:
            if write_end is not None:
                os.close(write_end)
            proc.kill()
            proc.stdout.close()
            proc.stderr.close()

    def test_full_nonblocking_output_is_waited_for_without_spinning(self):
        read_end, write_end = nonblocking_pipe()
        # Fill the pipe, so the program's write finds no room.
        filler = 0
        try:
            while True:
                filler += os.write(write_end, b"x" * 4096)
        except BlockingIOError:
            pass
        proc = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=write_end,
                                stderr=subprocess.PIPE)
        os.close(write_end)
        try:
            proc.stdin.write(b"12 34\n")
            proc.stdin.close()
            time.sleep(1.0)
            self.assertIsNone(proc.poll(), "the program gave up on a full pipe")
            os.set_blocking(read_end, True)
            data = b""
            while chunk := os.read(read_end, 65536):
                data += chunk
            status, cpu = wait_with_cpu_time(proc)
            self.assertEqual(status, 0, proc.stderr.read())
            self.assertEqual(data, b"x" * filler + b"55")
            self.assertLess(cpu, 0.2)
        finally:
            os.close(read_end)
            proc.kill()
            proc.stderr.close()


@unittest.skipUnless(os.path.exists("/dev/full"), "needs /dev/full")
class WriteFailure(unittest.TestCase):
    def test_full_output_fails_with_one_line_on_stderr(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run(COMMAND, input=b"12 34\n", stdout=full,
                                    stderr=subprocess.PIPE, timeout=TIMEOUT, check=False)
        self.assertEqual(result.returncode, 1)
        line = one_error_line(self, result.stderr, b"digitsum: cannot write the value: ")
        # The system's text: strerror's, or on Windows the Win32 error's.
        self.assertRegex(line, rb"Disk full|not enough space" if WINDOWS else rb"No space left")

    def test_output_whose_reader_has_gone(self):
        # A Unix filter ends by SIGPIPE, as the shell expects; the Windows
        # run time reports the broken pipe like any failed write.
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            result = subprocess.run(COMMAND, input=b"12 34\n", stdout=write_end,
                                    stderr=subprocess.PIPE, timeout=TIMEOUT, check=False)
        finally:
            os.close(write_end)
        if WINDOWS:
            self.assertEqual(result.returncode, 1)
            line = one_error_line(self, result.stderr, b"digitsum: cannot write the value: ")
            self.assertIn(b"pipe", line.lower())
        else:
            self.assertEqual(result.returncode, -signal.SIGPIPE)
            self.assertEqual(result.stderr, b"")

    def test_closed_output_fails(self):
        result = subprocess.run(COMMAND, input=b"12 34\n", stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=TIMEOUT, check=False,
                                preexec_fn=lambda: os.close(1))
        self.assertEqual(result.returncode, 1)
        one_error_line(self, result.stderr, b"digitsum: cannot write the value: ")


@unittest.skipUnless(hasattr(os, "sched_getaffinity"), "needs CPU affinity")
class SystemFaults(unittest.TestCase):
    """A large file read as the build reads it, by several threads where it
    has them, while the system fails reads, interrupts them or refuses
    threads, through a library preloaded into the program (system_faults.c):
    the value and status a reader in order gives, whichever read meets the
    fault."""

    HALF = 20 << 20
    # "12", white space past several chunks, "34", then a long run nobody
    # needs: the tokens settle at the white-space byte after "34".
    DATA = RegularFile.spaces(7) + b"12" + RegularFile.spaces(HALF) + b"34 " + b"x" * HALF
    SETTLED = len(DATA) - HALF - 1

    def setUp(self):
        if not FAULTS:
            self.skipTest("needs the preloaded library of system faults (Linux)")
        if len(os.sched_getaffinity(0)) < 2:
            self.skipTest("needs two CPUs, for threads")

    def run_with(self, faults):
        env = dict(os.environ, **faults)
        command = list(COMMAND)
        if EMULATED:
            # Into the emulated program's environment, not the emulator's.
            command[-1:-1] = ["-E", "LD_PRELOAD=" + FAULTS]
        else:
            env["LD_PRELOAD"] = FAULTS
        with tempfile.TemporaryFile() as file:
            file.write(self.DATA)
            file.seek(0)
            result = subprocess.run(command, stdin=file, capture_output=True,
                                    timeout=TIMEOUT, check=False, env=env)
            return result, os.lseek(file.fileno(), 0, os.SEEK_CUR)

    def assert_value_and_offset(self, result, offset):
        """The value, and the offset where the pause's read from there left
        the file: at most one block past the byte after the tokens."""
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"55", b""))
        self.assertGreaterEqual(offset, self.SETTLED + 1)
        self.assertLessEqual(offset, self.SETTLED + 1 + RegularFile.BLOCK)

    def test_a_read_failing_before_the_tokens_settle_fails(self):
        for offset in (100, self.HALF // 2, self.SETTLED - 1, self.SETTLED):
            with self.subTest(offset=offset):
                result, _ = self.run_with({"FAULTS_READ_FAIL_AT": str(offset)})
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                line = one_error_line(self, result.stderr, b"digitsum: cannot read standard input: ")
                self.assertIn(os.strerror(errno.EIO).encode(), line)

    def test_a_read_failing_past_where_the_tokens_settle_changes_nothing(self):
        # The next byte, a few MiB on in the same chunk, and in a later one.
        for offset in (self.SETTLED + 1, self.SETTLED + (3 << 20), len(self.DATA) - 10):
            with self.subTest(offset=offset):
                self.assert_value_and_offset(*self.run_with({"FAULTS_READ_FAIL_AT": str(offset)}))

    def test_interrupted_reads_are_retried(self):
        self.assert_value_and_offset(*self.run_with({"FAULTS_TRANSIENT": "1"}))

    def test_threads_refused_mean_fewer_threads(self):
        for allowed in (0, 1, 3):
            with self.subTest(allowed=allowed):
                self.assert_value_and_offset(*self.run_with({"FAULTS_THREADS": str(allowed)}))


# What the dynamic loader prints when the memory it needs before the
# program's code runs is refused.
LOADER_FAILURES = (b"error while loading shared libraries",
                   b"cannot allocate TLS data structures for initial thread")


class AddressSpaceLimit(unittest.TestCase):
    """Where the system refuses the program memory, it fails with the one
    line, or cannot start at all; it never aborts."""

    def setUp(self):
        # The limit must fall on the program's own process, on Linux, with
        # no sanitizer's run time reserving its shadow memory.
        if WINDOWS or EMULATED or SANITIZED or not sys.platform.startswith("linux"):
            self.skipTest("needs the program running natively on Linux, unsanitized")

    def check_under_limits(self, kibs, open_stdin, expected):
        started = 0
        for kib in kibs:
            limit = kib << 10

            def limit_address_space(limit=limit):
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

            with self.subTest(kib=kib), open_stdin() as stdin:
                result = subprocess.run(COMMAND, stdin=stdin, capture_output=True,
                                        timeout=TIMEOUT, check=False,
                                        preexec_fn=limit_address_space)
                self.assertGreaterEqual(result.returncode, 0, result.stderr)
                if result.returncode == 0:
                    started += 1
                    self.assertEqual((result.stdout, result.stderr), (expected, b""))
                elif result.returncode == 127:
                    # The dynamic loader could not map the C library, or
                    # the first thread's thread-local storage: the
                    # program's own code never ran.
                    self.assertTrue(any(failure in result.stderr for failure in LOADER_FAILURES),
                                    result.stderr)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stdout, b"")
                    one_error_line(self, result.stderr, b"digitsum: ")
        # The range reaches limits where the program runs.
        self.assertGreater(started, 0)

    def test_too_little_address_space_never_ends_in_a_signal(self):
        def small_input():
            file = tempfile.TemporaryFile()
            file.write(b"12 34\n")
            file.seek(0)
            return file

        # From 1 MiB: below some 700 KiB the kernel cannot map the program's
        # image and kills it before any of its code runs.
        self.check_under_limits(range(1024, 8 * 1024 + 1, 64), small_input, b"55")

    def test_a_large_file_needs_no_more_than_the_system_gives(self):
        # Threads and their buffers that cannot be had mean fewer threads,
        # or none.
        with tempfile.NamedTemporaryFile() as file:
            file.write(b"1" + b"0" * (40 << 20) + b" 7\n")
            file.flush()
            self.check_under_limits(range(2 * 1024, 16 * 1024 + 1, 256),
                                    lambda: open(file.name, "rb"), b"2147483647")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--sanitized", action="store_true")
    parser.add_argument("--faults", default="")
    args, rest = parser.parse_known_args()
    COMMAND.extend(shlex.split(args.emulator) + [args.exe])
    global WINDOWS, EMULATED, SANITIZED, FAULTS  # pylint: disable=global-statement
    WINDOWS = args.exe.lower().endswith(".exe")
    EMULATED = bool(args.emulator)
    SANITIZED = args.sanitized
    FAULTS = args.faults
    result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    # Every test skipped: the status CTest reports as skipped, not passed.
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        sys.exit(SKIPPED_STATUS)


if __name__ == "__main__":
    main()
