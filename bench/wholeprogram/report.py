"""The report as a whole: its opening lines, the tables of one build in
their order, the statements at its end that check the README's claims
about speed against the run's own figures, and the writing of a report
(run.py's or micro.py's) into its block of a document."""

import collections
import math
import contextlib
import datetime
import io
import os
import re
import shlex
import stat
import sys
import tempfile
import time

from .conditions import conditions
from .rows import (LEFT, LIMIT, OURS, RIGHT, SMALLEST, Column, large_files, memory_growth,
                   parallel_ratio, print_header, print_row, same_threads_cpu_ratio, settled,
                   startup, throughput,
                   throughput_ratio, wall_ratio)
from .stalls import exited, stalls
from .timing import median, pairwise_ratio
from .two_cpus import on_two_cpus


def machine():
    """The machine a report's figures come from: its processor, its CPUs
    and memory, and how busy it was as the run started."""
    model = "an unknown processor"
    with contextlib.suppress(OSError):
        with open("/proc/cpuinfo", encoding="utf-8") as cpuinfo:
            for line in cpuinfo:
                if line.startswith("model name"):
                    model = line.partition(":")[2].strip()
                    break
    memory = ""
    with contextlib.suppress(OSError, ValueError):
        with open("/proc/meminfo", encoding="utf-8") as meminfo:
            kib = int(meminfo.readline().split()[1])
            memory = f", {kib / (1 << 20):.1f} GiB of memory"
    load = ", ".join(f"{value:.2f}" for value in os.getloadavg())
    return (f"Machine: {model}, {os.cpu_count()} CPUs{memory}; load average {load}"
            " as the run started.")


def preamble(args):
    """How many runs each figure is the median of, and the two CPUs of the
    rows on two."""
    print(f"Median of {args.runs} runs on each large input, {args.startup_runs} on `12 34`;"
          " the commands of a row alternate. Rows on two CPUs run on CPUs "
          f"{','.join(str(cpu) for cpu in args.two_cpus)}.")
    if args.smoke:
        print("(smoke run: every input is 100 times smaller than its name says)")
    print()


# The tables, by the names --only takes, in their order.
TABLES = ["startup", "throughput", "growth", "large_files", "settled", "conditions", "stalls",
          "two_cpus"]

# What one build's tables measured, by table name (those not run left out):
# the start-up's runs by program, and the rows of each other table.
Figures = collections.namedtuple("Figures", "build tables")


def bench_build(build, inputs, args):
    """Prints the tables of one build (those of --only, where it is given);
    returns False when a value was wrong, and what the tables measured."""
    def wanted(table):
        return not args.only or table in args.only

    print(f"### {build.describe()}")
    print()
    ok = True
    measured = {}

    def record(table, result):
        nonlocal ok
        table_ok, measured[table] = result
        ok = table_ok and ok

    # The throughput table sets its rows beside the start-up's figures.
    if wanted("startup") or wanted("throughput"):
        record("startup", startup(build, inputs, args.startup_runs))
    if wanted("throughput"):
        start = measured["startup"]
        record("throughput", throughput(build, inputs, args.scale, args.runs, start[OURS],
                                        start[LIMIT]))
    if not build.windows:
        if wanted("growth"):
            record("growth", memory_growth(build, args.scale))
            print()
        if args.large:
            if wanted("large_files"):
                record("large_files", large_files(build, inputs, args.scale, args.runs))
            if wanted("settled"):
                record("settled", settled(build, inputs, args.scale, args.runs, args.two_cpus))
            if wanted("conditions"):
                record("conditions", conditions(build, inputs, args.scale, args.runs,
                                                args.two_cpus))
            if wanted("stalls"):
                record("stalls", stalls(build, inputs, args.scale, args.runs, args.smoke,
                                        STALLED_EXIT_SLACK))
            if wanted("two_cpus"):
                record("two_cpus", on_two_cpus(build, inputs, args.scale, args.runs, args.smoke,
                                               args.two_cpus, TWO_CPUS_BOUND))
    print()
    return ok, Figures(build, measured)


# The bounds of the tables whose rows each say whether they are within
# theirs (the conditions table names its own).

# Seconds the program may take to exit past the sequential build's time,
# where a read it never needs is stalled.
STALLED_EXIT_SLACK = 0.005
# The program over what it is set against on two CPUs (the sequential
# build, or the parallel limit with two threads), the median of the ratios
# of alternating pairs of runs.
TWO_CPUS_BOUND = 1.05


# The statements: each claim the README makes about speed, read against the
# ratios this run measured for it. A claim holds where its worst ratio is at
# most its bound.

READS_AS_FAST_BOUND = 1.10     # digitsum over the reading limit, file or pipe
STARTS_AS_FAST_BOUND = 1.10    # digitsum's start-up over the smallest C program's
PARALLEL_LIMIT_BOUND = 1.10    # digitsum over the parallel limit on a large file
PARALLEL_CPU_BOUND = 1.10      # its CPU time over the parallel limit's with as many readers
MEMORY_FLAT_BOUND = 0.01       # peak RSS's growth over the input's, tokens four times as long
ONE_STREAM_BOUND = 1.05        # digitsum over the sequential build, where it started 1 thread
READ_ALONE_BOUND = 1.01        # bytes digitsum read over the sequential build's, settled early

def memory_growth_ratio(growth, _build):
    """What the peak RSS grew by, from two tokens to two four times as long,
    over what the input grew by: a program whose memory grew with its input
    would keep some share of it, while the few pages by which a peak
    wanders from run to run are a tiny share of hundreds of MiB."""
    _, quarter, large = growth.peaks
    return [max(0, large - quarter) * 1024 / growth.input_growth]


# A claim: its words, the table its ratios come from, what they are (given
# how many there are), the bound, and the ratios from that table's figures
# and the build they were measured on.
Claim = collections.namedtuple("Claim", "words table rests_on bound ratios")


def counted(count, what):
    return f"{count} {what}{'' if count == 1 else 's'}"


CLAIMS = [
    Claim("reads a file as fast as the reading limit", "throughput",
          lambda n: f"digitsum / reading limit, {counted(n, 'shape')} from a file",
          READS_AS_FAST_BOUND,
          lambda rows, _: [throughput_ratio(row) for row in rows if row.source == "file"]),
    Claim("reads a pipe as fast as the reading limit", "throughput",
          lambda n: f"digitsum / reading limit, {counted(n, 'shape')} through a pipe",
          READS_AS_FAST_BOUND,
          lambda rows, _: [throughput_ratio(row) for row in rows if row.source == "pipe"]),
    Claim("starts as fast as the smallest C program", "startup",
          lambda n: "digitsum / smallest C program, start-up on `12 34`", STARTS_AS_FAST_BOUND,
          lambda runs, _: [median(runs[OURS]) / median(runs[SMALLEST])]),
    Claim("reads a large file at the parallel limit", "large_files",
          lambda n: f"digitsum / parallel limit, {counted(n, 'large file')}", PARALLEL_LIMIT_BOUND,
          lambda rows, _: [parallel_ratio(row) for row in rows if row.parallel is not None]),
    Claim("takes the CPU time of the parallel limit with as many threads", "large_files",
          lambda n: f"digitsum's CPU / the parallel limit's with digitsum's readers,"
                    f" {counted(n, 'large file')}", PARALLEL_CPU_BOUND,
          lambda rows, _: [ratio for row in rows
                           for ratio in [same_threads_cpu_ratio(row)] if ratio is not None]),
    Claim("memory does not grow with the input", "growth",
          lambda n: "peak RSS's growth / the input's, through a pipe, from two tokens to two"
                    " four times as long",
          MEMORY_FLAT_BOUND, memory_growth_ratio),
    Claim("where threads cannot pay (a small file, one CPU) it takes what one stream takes",
          "large_files",
          lambda n: f"digitsum / sequential build, {counted(n, 'large-file row')} of 1 thread",
          ONE_STREAM_BOUND,
          lambda rows, _: [wall_ratio(row, "sequential") for row in rows if row.threads == 1]),
    # Rows of a millisecond or so wander with the machine by more than any
    # bound on their time would allow; what they must show is counted.
    Claim("where the tokens settle in the first 4 MiB it starts no thread and reads what one"
          " stream reads", "settled",
          lambda n: f"bytes read, digitsum / sequential build, {counted(n, 'settled row')}"
                    " (no bound met where a thread started)",
          READ_ALONE_BOUND,
          lambda rows, build: [row.read[0] / row.read[1] if row.threads == 1 else math.inf
                               for row in rows if row.read[1] <= build.reader.alone]),
    # A run that was killed has no time: no bound is met.
    Claim("where a read past the settled tokens hangs, it exits when one stream does", "stalls",
          lambda n: f"digitsum / (sequential build + {STALLED_EXIT_SLACK * 1e3:g} ms) to exit,"
                    f" {counted(n, 'stalled row')}",
          1.0,
          lambda rows, _: [median(row.ours) / (median(row.theirs) + STALLED_EXIT_SLACK)
                           if exited(row.ours) and exited(row.theirs) else math.inf
                           for row in rows]),
    Claim("on two CPUs, idle or one busy, it takes what one stream takes (a whole file on both"
          " idle, what two threads take)", "two_cpus",
          lambda n: f"digitsum / sequential build or parallel limit, median of pairs,"
                    f" {counted(n, 'two-CPU row')}",
          TWO_CPUS_BOUND,
          lambda rows, _: [pairwise_ratio(row.ours, row.theirs) for row in rows]),
]

# One row: the claim, the build, and the ratios of this run it rests on.
StatementRow = collections.namedtuple("StatementRow", "claim build ratios")

STATEMENT_COLUMNS = [
    Column("claim", LEFT, lambda row: row.claim.words),
    Column("build", LEFT, lambda row: row.build),
    Column("rests on", LEFT, lambda row: row.claim.rests_on(len(row.ratios))),
    Column("worst", RIGHT, lambda row: f"{max(row.ratios):.3f}"),
    Column("bound", RIGHT, lambda row: f"{row.claim.bound:.2f}"),
    Column("holds", RIGHT, lambda row: "yes" if max(row.ratios) <= row.claim.bound else "no"),
]


def statements(figures):
    """Prints the table from each build's figures: a row for each claim and
    each build whose tables it rests on were run and gave it a ratio."""
    rows = [StatementRow(claim, build.build.name, ratios)
            for claim in CLAIMS for build in figures if claim.table in build.tables
            for ratios in [claim.ratios(build.tables[claim.table], build.build)] if ratios]
    print("### Statements")
    print()
    if not rows:
        print("None of the tables the README's claims about speed rest on was run.")
        print()
        return
    print("The README's claims about speed against this run's figures: each holds where its "
          "worst ratio is at most its bound (figures for reading; a no fails nothing):")
    print()
    print_header(STATEMENT_COLUMNS)
    for row in rows:
        print_row(STATEMENT_COLUMNS, row)
    print()


# Writing a report into a document: the report sits between two marker
# lines, a begin line that names the block and the command that wrote it,
# and an end line that names the block again:
#
#   <!-- begin bench/run.py: written by `bench/run.py ...` on 2026-12-25 19:40 UTC; do not edit -->
#   ...the report, as printed...
#   <!-- end bench/run.py -->
#
# A block is named by its program, and by a name of its own after it
# (`bench/run.py versus`) where a document keeps a second block of the
# same program; what follows the name on the begin line is for the reader.
# A marker is a whole line (a CR before its LF is allowed); one quoted
# within a line is text.

BLOCK_NAME = re.compile(r"[A-Za-z0-9][A-Za-z0-9_-]*")
PROGRAM = r"bench/[a-z_]+\.py"
BEGIN = re.compile(rf"<!-- begin ({PROGRAM}(?: {BLOCK_NAME.pattern})?): .* -->")
END = re.compile(rf"<!-- end ({PROGRAM}(?: {BLOCK_NAME.pattern})?) -->")


class BlockError(Exception):
    """Why a document's block cannot be replaced."""


def block_identity(program, name=None):
    """How the markers name a block: its program, and its own name if any."""
    return program if name is None else f"{program} {name}"


def begin_marker(identity, command, when):
    return (f"<!-- begin {identity}: written by `{command}` on {when:%Y-%m-%d %H:%M} UTC; "
            "do not edit -->")


def end_marker(identity):
    return f"<!-- end {identity} -->"


def expected_markers(identity):
    return (f"a line `<!-- begin {identity}: ... -->` and after it a line "
            f"`{end_marker(identity)}`")


def replace_block(text, identity, content, begin):
    """`text` with the block named `identity` replaced whole by the begin
    line `begin`, `content` and the end line; everything outside the block
    is kept as it was. Raises BlockError where there is no such block, or
    more than one, or its end is missing or follows another marker."""
    lines = text.split("\n")
    markers = []
    for number, line in enumerate(lines):
        bare = line[:-1] if line.endswith("\r") else line
        for kind, pattern in (("begin", BEGIN), ("end", END)):
            match = pattern.fullmatch(bare)
            if match:
                markers.append((number, kind, match.group(1)))
    begins = [number for number, kind, name in markers if kind == "begin" and name == identity]
    ends = [number for number, kind, name in markers if kind == "end" and name == identity]
    if not begins:
        raise BlockError(f"no block {identity}: expected {expected_markers(identity)}")
    if len(begins) > 1 or len(ends) > 1:
        raise BlockError(f"more than one block {identity} (begin lines "
                         f"{', '.join(str(n + 1) for n in begins)}; end lines "
                         f"{', '.join(str(n + 1) for n in ends) or 'none'})")
    start = begins[0]
    following = [(number, kind, name) for number, kind, name in markers if number > start]
    if not ends or ends[0] < start:
        raise BlockError(f"block {identity} begun on line {start + 1} has no "
                         f"`{end_marker(identity)}` after it")
    if following[0][0] != ends[0]:
        number, kind, name = following[0]
        raise BlockError(f"block {identity} begun on line {start + 1} holds the {kind} marker "
                         f"of {name} on line {number + 1}, before its own end")
    # The block's lines end as its begin line does, LF or CR LF.
    cr = "\r" if lines[start].endswith("\r") else ""
    body = content.split("\n")
    if body[-1] == "":
        body.pop()
    block = [begin + cr] + [line + cr for line in body] + [end_marker(identity) + cr]
    if not lines[ends[0]].endswith("\r"):
        block[-1] = end_marker(identity)
    return "\n".join(lines[:start] + block + lines[ends[0] + 1:])


def read_document(path):
    # Bytes that are not UTF-8 are kept as they are, through surrogates.
    with open(path, encoding="utf-8", errors="surrogateescape", newline="") as document:
        return document.read()


def write_atomically(path, text):
    """Replaces the file by a new one with `text`, by renaming a temporary
    file of the same folder over it, so that a reader sees one or the
    other, never a part; the file keeps its mode."""
    target = os.path.realpath(path)
    folder, name = os.path.split(target)
    handle, temporary = tempfile.mkstemp(dir=folder, prefix=f".{name}.", suffix=".tmp")
    try:
        with os.fdopen(handle, "w", encoding="utf-8", errors="surrogateescape",
                       newline="") as out:
            out.write(text)
            out.flush()
            os.fsync(out.fileno())
        os.chmod(temporary, stat.S_IMODE(os.stat(target).st_mode))
        os.replace(temporary, target)
    except BaseException:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(temporary)
        raise


def write_block(path, identity, content, begin):
    """Replaces the block named `identity` of the file at `path`; exits
    with a message naming the file where it cannot."""
    try:
        text = replace_block(read_document(path), identity, content, begin)
    except BlockError as error:
        raise SystemExit(f"{path}: {error}") from None
    write_atomically(path, text)


def add_write_options(parser):
    """--write FILE and --block NAME, for a program whose report can be
    written into a document."""
    def name(value):
        if not BLOCK_NAME.fullmatch(value):
            raise ValueError(value)
        return value

    name.__name__ = "block name"
    parser.add_argument("--write", metavar="FILE",
                        help="also write the report into FILE, replacing the block between its "
                             "markers, once the run has succeeded")
    parser.add_argument("--block", metavar="NAME", type=name,
                        help="the block of FILE to replace, named after the program's "
                             "(letters, digits, - and _), for a second block of one program")


class _Tee(io.TextIOBase):
    """Standard output that also keeps what is printed."""

    def __init__(self, out):
        super().__init__()
        self.out = out
        self.kept = io.StringIO()

    def write(self, text):
        self.kept.write(text)
        return self.out.write(text)

    def flush(self):
        self.out.flush()


def framed(run):
    """`run`, which prints a report's tables and returns the exit status,
    with the report's frame around them: the machine's line first, how
    long the run took last."""
    def whole():
        started = time.monotonic()
        print(machine())
        print()
        status = run()
        print(f"This run took {time.monotonic() - started:.0f} s.")
        return status

    return whole


def report_written(program, parser, args, run):
    """Runs `run`, which prints the report and returns the exit status;
    with --write, the report is also written into FILE's block, named by
    `program` (as bench/NAME.py) and --block, once the run has returned 0.
    A file without that block fails before the run starts."""
    if args.block is not None and args.write is None:
        parser.error("--block names a block of the file of --write")
    if args.write is None:
        return run()
    identity = block_identity(program, args.block)
    command = shlex.join([program] + sys.argv[1:])
    if "\n" in command or "-->" in command:
        parser.error("a command with a new line or `-->` cannot be named in a marker")
    try:
        replace_block(read_document(args.write), identity, "", "")
    except BlockError as error:
        raise SystemExit(f"{args.write}: {error}") from None
    except OSError as error:
        raise SystemExit(f"{args.write}: {error.strerror}") from None
    real = sys.stdout
    sys.stdout = tee = _Tee(real)
    try:
        status = run()
    finally:
        sys.stdout = real
    if status == 0:
        when = datetime.datetime.now(datetime.timezone.utc)
        write_block(args.write, identity, tee.kept.getvalue(),
                    begin_marker(identity, command, when))
    return status
