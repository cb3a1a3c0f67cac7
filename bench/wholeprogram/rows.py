"""The tables of one build, each printed as it is measured and returned as
the rows it measured: start-up on `12 34` against the smallest programs;
every shape from a file and through a pipe against the reading limit; the
growth of peak memory through a pipe; large regular files against the
reading limit, the parallel reading limit and the sequential build; files
whose tokens settle deep or early; and one build's program against
another's. (Large files under other conditions are conditions.py's.)

A table is a list of columns, each with its title, its alignment and how
its cell is made from what a row measured, so that a new figure is one
more column; a value that decides something outside the table is a
function of the row, which the cell prints."""

import collections
import math
import os
import statistics
import sys

from .inputs import (LARGE_SHAPES, MIB, SETTLED_AT_40_MIB, SETTLED_AT_120_MB, SHAPES, SPREAD,
                     STARTUP, settled_shapes)
from .timing import (alternate, alternate_on, bytes_read, median, one_cpu,
                     peak_rss, peak_rss_file, run_once, spread, threads_of)

# Markdown tables.

LEFT, RIGHT = "---", "---:"

# A column: its title, its alignment (LEFT or RIGHT), and a function from
# what a row measured to the cell.
Column = collections.namedtuple("Column", "title align cell")


def line(cells):
    """One line of a table; an empty cell is left blank."""
    return "|" + "|".join(f" {cell} " if cell != "" else " " for cell in cells) + "|"


def print_header(columns):
    """The titles and the alignment line."""
    print(line(column.title for column in columns))
    print(line(column.align for column in columns))


def print_row(columns, measured):
    """One row, each cell made from `measured` in the columns' order."""
    print(line(column.cell(measured) for column in columns))


def threads_cell(row):
    """The threads of the row's untimed run, or ? where they cannot be
    counted."""
    return "?" if row.threads is None else row.threads


def megabytes(count):
    return f"{count / 1e6:.1f}"


def check(name, output, expected):
    """False, with the wrong output on standard error, when a run's output
    is not the value its input must give."""
    if output != expected:
        print(f"wrong output on {name}: {output!r}", file=sys.stderr)
        return False
    return True


# Cells from a row's runs. `runs` picks one program's runs from a row: the
# program's (ours), those of what it is set against (theirs), or those of
# a large-file row's contender by name.

def ours(row):
    return row.ours


def theirs(row):
    return row.theirs


def contender(name):
    return lambda row: row.runs[name]


def ms(runs, field="wall", digits=2):
    """The cell of the median of one field (wall or cpu) of the runs that
    `runs` picks, in ms."""
    return lambda row: f"{median(runs(row), field) * 1e3:.{digits}f}"


def ratio_of(runs, over, field="wall"):
    """The median of one field of the runs that `runs` picks over that of
    the runs that `over` picks, as a function of the row."""
    return lambda row: median(runs(row), field) / max(median(over(row), field), 1e-9)


def ratio(runs, over, field="wall", digits=2):
    """The cell of ratio_of()."""
    of = ratio_of(runs, over, field)
    return lambda row: f"{of(row):.{digits}f}"


# Start-up on `12 34`: the program against the smallest programs, and
# against the reading limit, whose start-up a Windows build's large-input
# times leave out.

# One row: its label, its runs, and the runs it is compared with: the
# program's, and the static program's (None for a build without one).
StartupRow = collections.namedtuple("StartupRow", "label runs ours static")

OURS = "digitsum"
STATIC = "digitsum, static (the Linux archives' program)"
SMALLEST = "smallest C program, C library shared"
LIMIT = "reading limit"


def own_runs(row):
    return row.runs


def static_runs(row):
    return row.static


STATIC_RATIO = ratio(static_runs, own_runs, digits=3)


STARTUP_COLUMNS = [
    Column("program", LEFT, lambda row: row.label),
    Column("median ms", RIGHT, ms(own_runs, digits=3)),
    Column("interquartile range ms", RIGHT, lambda row: f"{spread(row.runs) * 1e3:.3f}"),
    Column("ratio", RIGHT, ratio(ours, own_runs, digits=3)),
    Column("static ratio", RIGHT, lambda row: "" if row.static is None else STATIC_RATIO(row)),
]


def programs(build):
    """The programs timed, in the table's order, each with its label."""
    rows = [(OURS, build.digitsum)]
    if build.static:
        rows.append((STATIC, build.static))
    rows.append((SMALLEST, build.smallest))
    if build.smallest_static:
        rows.append(("smallest C program, static", build.smallest_static))
    if build.smallest_static_pie:
        rows.append(("smallest C program, static-pie (linked as the static program is)",
                     build.smallest_static_pie))
    rows.append((LIMIT, build.limit))
    return rows


def startup(build, inputs, runs):
    """Prints the table over `runs` alternating rounds. Returns whether the
    value was right, and each program's runs by its label."""
    path = inputs.path(STARTUP, 1)
    rows = programs(build)
    results = alternate([command for _, command in rows], build.env, path, False, runs)
    runs_of = dict(zip((label for label, _ in rows), results))
    ours = runs_of[OURS]
    static = runs_of.get(STATIC)
    print(f"Start-up on `12 34`, median of {runs} alternating runs (ratio: digitsum over each;"
          " static ratio: the static program over each):")
    print()
    print_header(STARTUP_COLUMNS)
    for label, _ in rows:
        print_row(STARTUP_COLUMNS, StartupRow(label, runs_of[label], ours, static))
    print()
    ok = check(STARTUP.name, ours[-1].output, STARTUP.expected)
    if static:
        ok = check(STATIC, static[-1].output, STARTUP.expected) and ok
    return ok, runs_of


# Every input shape from a file and through a pipe, against the reading
# limit. Under Wine each time is taken beyond its program's start-up, on
# inputs WINE_SCALE times larger, and a time that the start-up's own spread
# could swallow is not printed.

# Under Wine the inputs are this many times larger, so that their times
# stand well clear of Wine's own start-up and its noise.
WINE_SCALE = 8

# One row: the shape's name, where the input came from, its size, and the
# program's and the reading limit's median seconds (beyond start-up under
# Wine).
ThroughputRow = collections.namedtuple("ThroughputRow", "name source size ours limit")


def throughput_ratio(row):
    """The program's time over the reading limit's."""
    return row.ours / row.limit


THROUGHPUT_COLUMNS = [
    Column("input", LEFT, lambda row: row.name),
    Column("from", LEFT, lambda row: row.source),
    Column("bytes", RIGHT, lambda row: row.size),
    Column("digitsum ms", RIGHT, lambda row: f"{row.ours * 1e3:.1f}"),
    Column("reading limit ms", RIGHT, lambda row: f"{row.limit * 1e3:.1f}"),
    Column("ratio", RIGHT, lambda row: f"{throughput_ratio(row):.2f}"),
]
# The columns that a row too small to time under Wine still fills.
NAMED = 3


def throughput(build, inputs, scale, runs, ours_start, limit_start):
    """Prints the table, `runs` rounds a row, and the worst ratio; under
    Wine, `ours_start` and `limit_start` are the start-up's runs. Returns
    False when a value was wrong, and the rows timed (not those too small
    to time)."""
    ok = True
    input_scale = scale * (WINE_SCALE if build.windows else 1)
    # Under Wine a time beyond start-up shorter than two interquartile
    # ranges of a start-up is left to noise.
    floor = 2 * max(spread(ours_start), spread(limit_start)) if build.windows else 0.0
    print_header(THROUGHPUT_COLUMNS)
    timed = []
    for shape in SHAPES:
        path = inputs.path(shape, input_scale)
        size = os.path.getsize(path)
        for through_pipe in (False, True):
            ours, limit = alternate([build.digitsum, build.limit], build.env, path, through_pipe,
                                    runs)
            ok = check(shape.name, ours[-1].output, shape.expected) and ok
            ours_ms, limit_ms = median(ours), median(limit)
            if build.windows:
                ours_ms -= median(ours_start)
                limit_ms -= median(limit_start)
            # The name gives the sizes of the shape at scale 1.
            name = f"{shape.name}, {WINE_SCALE} times as large" if build.windows else shape.name
            row = ThroughputRow(name, "pipe" if through_pipe else "file", size, ours_ms, limit_ms)
            if min(ours_ms, limit_ms) <= floor:
                named = [column.cell(row) for column in THROUGHPUT_COLUMNS[:NAMED]]
                blanks = [""] * (len(THROUGHPUT_COLUMNS) - NAMED - 1)
                print(line(named + ["too small to time under Wine"] + blanks))
                continue
            timed.append(row)
            print_row(THROUGHPUT_COLUMNS, row)
    print()
    if timed:
        print(f"- Worst ratio: {max(throughput_ratio(row) for row in timed):.2f}")
    return ok, timed


# Peak memory through a pipe, from `12 34` to two large tokens, and from
# those to tokens four times as long.

# The three peaks in KiB, and by how many bytes the larger input is longer.
Growth = collections.namedtuple("Growth", "peaks input_growth")


def memory_growth(build, scale):
    """Prints one line: the peak RSS of `12 34` and of two tokens of a
    quarter of the size and of the whole, through a pipe. Returns False
    when a value was wrong, and the Growth."""
    token = int(256 * MIB * scale)
    quarter_mib, large_mib = max(1, token // 4 // MIB), max(1, token // MIB)

    def two_tokens(mib):
        def feed(pipe):
            block = b"7" * MIB
            for i in range(2):
                if i:
                    pipe.write(b" ")
                for _ in range(mib):
                    pipe.write(block)
            pipe.write(b"\n")
        return feed

    small, _ = peak_rss(build.digitsum, feed=lambda pipe: pipe.write(b"12 34\n"))
    quarter, quarter_output = peak_rss(build.digitsum, feed=two_tokens(quarter_mib))
    large, output = peak_rss(build.digitsum, feed=two_tokens(large_mib))
    print(f"- Peak RSS through a pipe: {small} KiB for `12 34`, {quarter} KiB for two"
          f" {quarter_mib} MiB tokens, {large} KiB for two {large_mib} MiB tokens (growth from"
          f" the smaller tokens to the larger {large - quarter} KiB)")
    ok = check("piped tokens", quarter_output, b"2147483647")
    growth = Growth([small, quarter, large], 2 * (large_mib - quarter_mib) * MIB)
    return check("piped tokens", output, b"2147483647") and ok, growth


# The parallel reading limit at its best thread count on one file.

# The thread counts tried, as far as the CPUs go.
COUNTS = [2, 4, 6, 8, 12, 16, 24, 32]


def best_parallel_limit(build, path, cpus, available, runs=3):
    """The parallel limit's command with the thread count that read `path`
    fastest on `cpus` (`available` of them), over `runs` alternating
    rounds, and that count."""
    counts = [count for count in COUNTS if count <= available] or [1]
    commands = [build.parallel_limit + [str(count)] for count in counts]
    results = alternate_on(cpus, commands, build.env, path, runs)
    best = min(range(len(counts)), key=lambda i: median(results[i]))
    return commands[best], counts[best]


# Large regular files: the program against the reading limit, against the
# parallel reading limit at its best thread count, and against the same
# program built to read every input as a stream, with the CPU time of each,
# the threads the program started and its peak memory; and its CPU time
# against the parallel limit's with as many threads as the program's that
# read (all but the caller, which waits). The last rows are where threads
# cannot pay: a small file, and a run on one CPU.

# The commands each row alternates, named by their attribute of a Build.
CONTENDERS = ["digitsum", "limit", "sequential"]
# Those that must print the input's value.
CHECKED = ["digitsum", "sequential"]

# One row: its label, the CPUs it ran on (all when None), the input's size,
# each contender's runs by name, the parallel limit's thread count (None
# where it is not run), and the threads and peak RSS of the program's
# untimed runs.
LargeRow = collections.namedtuple("LargeRow", "label cpus size runs parallel threads rss")

# Files from this size on are also read by the parallel limit.
PARALLEL_FROM = 32 << 20


DIGITSUM = contender("digitsum")
SEQUENTIAL = contender("sequential")
PARALLEL = contender("parallel")
# The parallel limit with as many threads as the program's readers.
SAME_THREADS = contender("same threads")


def wall_ratio(row, name):
    """The program's median wall time over `name`'s."""
    return ratio_of(DIGITSUM, contender(name))(row)


def parallel_ratio(row):
    """The program's median wall time over the parallel limit's, or None
    where it was not run."""
    return None if row.parallel is None else wall_ratio(row, "parallel")


def parallel_ms(row):
    if row.parallel is None:
        return ""
    return f"{ms(PARALLEL)(row)} ({row.parallel})"


def same_threads_cpu_ratio(row):
    """The program's median CPU time over the parallel limit's with as many
    threads as its readers, or None where that was not run."""
    if "same threads" not in row.runs:
        return None
    return ratio_of(DIGITSUM, SAME_THREADS, "cpu")(row)


def same_threads_cell(cell):
    return lambda row: "" if "same threads" not in row.runs else cell(row)


LARGE_COLUMNS = [
    Column("input", LEFT, lambda row: row.label),
    Column("bytes", RIGHT, lambda row: row.size),
    Column("threads", RIGHT, threads_cell),
    Column("digitsum ms", RIGHT, ms(DIGITSUM)),
    Column("reading limit ms", RIGHT, ms(contender("limit"))),
    Column("ratio", RIGHT, ratio(DIGITSUM, contender("limit"))),
    Column("parallel limit ms (threads)", RIGHT, parallel_ms),
    Column("ratio", RIGHT,
           lambda row: "" if row.parallel is None else ratio(DIGITSUM, PARALLEL)(row)),
    Column("sequential ms", RIGHT, ms(SEQUENTIAL)),
    Column("ratio", RIGHT, ratio(DIGITSUM, SEQUENTIAL, digits=3)),
    Column("digitsum CPU ms", RIGHT, ms(DIGITSUM, "cpu", 1)),
    Column("sequential CPU ms", RIGHT, ms(SEQUENTIAL, "cpu", 1)),
    Column("CPU ratio", RIGHT, ratio(DIGITSUM, SEQUENTIAL, "cpu")),
    Column("parallel limit CPU ms (digitsum's readers)", RIGHT,
           same_threads_cell(lambda row: f"{ms(SAME_THREADS, 'cpu', 1)(row)} ({row.threads - 1})")),
    Column("CPU ratio", RIGHT, same_threads_cell(ratio(DIGITSUM, SAME_THREADS, "cpu"))),
    Column("digitsum peak RSS KiB", RIGHT, lambda row: row.rss),
]


def large_inputs(scale):
    """Each row's shape, its scale, the CPUs it runs on and its label."""
    rows = [(shape, scale, None, shape.name) for shape in LARGE_SHAPES]
    rows.append((STARTUP, 1, None, "`12 34`, from a file"))
    rows.append((LARGE_SHAPES[1], scale, one_cpu(), LARGE_SHAPES[1].name + ", on one CPU"))
    return rows


def large_files(build, inputs, scale, runs):
    """Prints the table, `runs` rounds a row; returns False when a value was
    wrong, and the rows."""
    ok = True
    print("Regular files (in the page cache) on standard input; ratios: digitsum over each:")
    print()
    print_header(LARGE_COLUMNS)
    rows = []
    for shape, shape_scale, cpus, label in large_inputs(scale):
        path = inputs.path(shape, shape_scale)
        size = os.path.getsize(path)
        names = list(CONTENDERS)
        commands = [getattr(build, name) for name in names]
        threads = threads_of(build, path, cpus)
        parallel = None
        if build.parallel_limit and cpus is None and size >= PARALLEL_FROM:
            command, parallel = best_parallel_limit(build, path, cpus, len(os.sched_getaffinity(0)))
            names.append("parallel")
            commands.append(command)
            if isinstance(threads, int) and threads > 1:
                names.append("same threads")
                commands.append(build.parallel_limit + [str(threads - 1)])
        results = alternate_on(cpus, commands, build.env, path, runs)
        measured = dict(zip(names, results))
        for name in CHECKED:
            ok = check(label, measured[name][-1].output, shape.expected) and ok
        row = LargeRow(label, cpus, size, measured, parallel, threads,
                       peak_rss_file(build.digitsum, path))
        rows.append(row)
        print_row(LARGE_COLUMNS, row)
    print()
    return ok, rows


# Large files whose tokens settle deep in them or early, followed by a run
# that nobody needs: the program against the same program built to read
# every input as a stream, on every CPU and on two, with the bytes each
# read.

# One row: its label, the CPUs it ran on (all when None), each program's
# runs, the bytes each read, and the threads of the program's untimed run.
SettledRow = collections.namedtuple("SettledRow", "label cpus ours theirs read threads")


def settled_row(label, build, path, cpus, runs, expected, alternate=alternate_on):
    """One row of the program against the sequential build on the file at
    `path`, `runs` rounds on `cpus` (all when None) as `alternate` runs them
    (alternate_on, or alternate_cold), and the untimed runs that count each
    one's bytes and the program's threads, under the same conditions.
    Returns whether both printed `expected`, and the row."""
    commands = [build.digitsum, build.sequential]
    ours_runs, theirs_runs = alternate(cpus, commands, build.env, path, runs)
    read = [bytes_read(command, build.env, path, cpus) for command in commands]
    ok = check(label, ours_runs[-1].output, expected)
    ok = check(label, theirs_runs[-1].output, expected) and ok
    return ok, SettledRow(label, cpus, ours_runs, theirs_runs, read,
                          threads_of(build, path, cpus))


def cpus_cell(row):
    """How many CPUs the row ran on."""
    return len(row.cpus or os.sched_getaffinity(0))


# The columns of a settled row, which the conditions table shares.
SETTLED_COLUMNS = [
    Column("input", LEFT, lambda row: row.label),
    Column("CPUs", RIGHT, cpus_cell),
    Column("threads", RIGHT, threads_cell),
    Column("digitsum ms", RIGHT, ms(ours)),
    Column("sequential ms", RIGHT, ms(theirs)),
    Column("ratio", RIGHT, ratio(ours, theirs, digits=3)),
    Column("digitsum MB read", RIGHT, lambda row: megabytes(row.read[0])),
    Column("sequential MB read", RIGHT, lambda row: megabytes(row.read[1])),
    Column("digitsum CPU ms", RIGHT, ms(ours, "cpu", 1)),
    Column("sequential CPU ms", RIGHT, ms(theirs, "cpu", 1)),
]


def settled(build, inputs, scale, runs, pair):
    """Prints the table, `runs` rounds a row, on every CPU and on the two
    CPUs `pair`; returns False when a value was wrong, and the rows."""
    ok = True
    print("Tokens settled deep in a large file or early, then a run nobody needs; "
          "ratio: digitsum over the sequential build:")
    print()
    print_header(SETTLED_COLUMNS)
    rows = []
    for shape in settled_shapes(build.reader):
        path = inputs.path(shape, scale)
        for cpus in (None, pair):
            row_ok, row = settled_row(shape.name, build, path, cpus, runs, shape.expected)
            ok = row_ok and ok
            rows.append(row)
            print_row(SETTLED_COLUMNS, row)
    print()
    return ok, rows


# One build's program against another's, side by side on the same inputs:
# what a change between the builds costs, as the median of the ratios of
# alternating pairs of runs, beside the other build against itself, which
# shows what the machine's noise alone gives. A change is kept where every
# shape's median is within the bound.

# Pairs a row takes at least, but under --smoke.
VERSUS_PAIRS = 31
# The median ratio of pairs a change may cost, natively and under Wine.
VERSUS_BOUND = 1.02
VERSUS_BOUND_WINE = 1.03

# One row: the shape's name, how it is read, the runs of each build's
# program against the other's, and of the other's against itself.
VersusRow = collections.namedtuple("VersusRow", "name how ours theirs again first")


def versus_columns(build, other, bound):
    return [
        Column("input", LEFT, lambda row: row.name),
        Column("read", LEFT, lambda row: row.how),
        Column("this build ms", RIGHT, ms(ours)),
        Column("the other ms", RIGHT, ms(theirs)),
        Column("pairs", RIGHT, lambda row: len(row.ours)),
        Column("ratio of pairs", RIGHT,
               lambda row: f"{balanced_ratio(row.ours, row.theirs):.3f}"),
        Column("the other against itself", RIGHT,
               lambda row: f"{balanced_ratio(row.again, row.first):.3f}"),
        Column(f"≤ {bound:.2f}", RIGHT,
               lambda row: "yes" if balanced_ratio(row.ours, row.theirs) <= bound else "no"),
    ]


def in_pairs(first, second, env, path, through_pipe, pairs):
    """`pairs` rounds of a run of each command, after one warm-up round,
    the one that goes first taking turns (the first command goes first in
    the rounds of odd index), so that what a run leaves for the next one (a
    warm cache, a CPU's clock) falls on both alike; each command's list of
    runs."""
    results = ([], [])
    for round_ in range(pairs + 1):
        order = (0, 1) if round_ % 2 == 0 else (1, 0)
        for i in order:
            run = run_once((first, second)[i], env, path, through_pipe)
            if round_ > 0:
                results[i].append(run)
    return results


def balanced_ratio(first_runs, second_runs):
    """The ratio of two commands' runs from in_pairs, round for round: the
    geometric mean of the median ratio of the rounds where the first went
    first and that of the rounds where the second did, so that what going
    first or second costs cancels out."""
    ratios = [ours.wall / theirs.wall for ours, theirs in zip(first_runs, second_runs)]
    return math.sqrt(statistics.median(ratios[1::2]) * statistics.median(ratios[0::2]))


def versus_shapes(build, scale):
    """Each shape to compare on, how it is read, and its scale: the
    throughput table's from a file and through a pipe (larger under Wine),
    start-up, and on Linux the large files, from a file."""
    input_scale = scale * (WINE_SCALE if build.windows else 1)
    for shape in SHAPES:
        yield shape, False, input_scale
        yield shape, True, input_scale
    yield STARTUP, False, 1
    if not build.windows:
        for shape in [*LARGE_SHAPES, *settled_shapes(build.reader), SETTLED_AT_40_MIB,
                      SETTLED_AT_120_MB, SPREAD]:
            yield shape, False, scale


def bench_versus(build, other, inputs, args):
    """Prints the table, `args.runs` pairs a row (at least VERSUS_PAIRS but
    under --smoke); returns False when a value was wrong."""
    pairs = args.runs if args.smoke else max(args.runs, VERSUS_PAIRS)
    bound = VERSUS_BOUND_WINE if build.windows else VERSUS_BOUND
    print(f"### {build.folder} against {other.folder}")
    print()
    print("Each row: this build's program and the other's in pairs of runs, the one to go first "
          "taking turns; ratio of pairs: the geometric mean of the median ratio of the pairs "
          "where this build went first and of those where the other did; and the other against "
          "itself the same way:")
    print()
    table = versus_columns(build, other, bound)
    print_header(table)
    ok = True
    for shape, through_pipe, scale in versus_shapes(build, args.scale):
        if not args.large and shape not in SHAPES + [STARTUP]:
            continue
        path = inputs.path(shape, scale)
        ours_runs, theirs_runs = in_pairs(build.digitsum, other.digitsum, build.env, path,
                                          through_pipe, pairs)
        again, first = in_pairs(other.digitsum, other.digitsum, build.env, path, through_pipe,
                                pairs)
        for runs in (ours_runs, theirs_runs):
            ok = check(shape.name, runs[-1].output, shape.expected) and ok
        print_row(table, VersusRow(shape.name, "pipe" if through_pipe else "file", ours_runs,
                                   theirs_runs, again, first))
    print()
    return ok
