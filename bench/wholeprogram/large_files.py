"""Large regular files: the program against the reading limit, against the
parallel reading limit at its best thread count, and against the same
program built to read every input as a stream, with the CPU time of each,
the threads the program started and its peak memory. The last rows are
where threads cannot pay: a small file, and a run on one CPU."""

import collections
import os

from .checks import check
from .cpus import one_cpu
from .markdown import LEFT, RIGHT, Column, print_header, print_row
from .memory import peak_rss_file
from .shapes import LARGE_SHAPES, STARTUP
from .stats import median
from .threads import threads_cell
from .timing import alternate_on
from .yardstick import best_parallel_limit

# The commands each row alternates, named by their attribute of a Build.
CONTENDERS = ["digitsum", "limit", "sequential"]
# Those that must print the input's value.
CHECKED = ["digitsum", "sequential"]

# One row: its label, the build and input it ran, the CPUs it ran on (all
# when None), the input's size, each contender's runs by name, and the
# parallel limit's thread count (None where it is not run).
Row = collections.namedtuple("Row", "label build path cpus size runs parallel")

# Files from this size on are also read by the parallel limit.
PARALLEL_FROM = 32 << 20


def wall_ms(name):
    return lambda row: f"{median(row.runs[name]) * 1e3:.2f}"


def wall_ratio(name, digits):
    """The program's median wall time over `name`'s."""
    return lambda row: f"{median(row.runs['digitsum']) / median(row.runs[name]):.{digits}f}"


def cpu_ms(name):
    return lambda row: f"{median(row.runs[name], 'cpu') * 1e3:.1f}"


def cpu_ratio(name):
    """The program's median CPU time over `name`'s."""

    def cell(row):
        ratio = median(row.runs["digitsum"], "cpu") / max(median(row.runs[name], "cpu"), 1e-9)
        return f"{ratio:.2f}"

    return cell


def parallel_ms(row):
    if row.parallel is None:
        return ""
    return f"{median(row.runs['parallel']) * 1e3:.2f} ({row.parallel})"


def parallel_ratio(row):
    return "" if row.parallel is None else wall_ratio("parallel", 2)(row)


COLUMNS = [
    Column("input", LEFT, lambda row: row.label),
    Column("bytes", RIGHT, lambda row: row.size),
    Column("threads", RIGHT, threads_cell),
    Column("digitsum ms", RIGHT, wall_ms("digitsum")),
    Column("reading limit ms", RIGHT, wall_ms("limit")),
    Column("ratio", RIGHT, wall_ratio("limit", 2)),
    Column("parallel limit ms (threads)", RIGHT, parallel_ms),
    Column("ratio", RIGHT, parallel_ratio),
    Column("sequential ms", RIGHT, wall_ms("sequential")),
    Column("ratio", RIGHT, wall_ratio("sequential", 3)),
    Column("digitsum CPU ms", RIGHT, cpu_ms("digitsum")),
    Column("sequential CPU ms", RIGHT, cpu_ms("sequential")),
    Column("CPU ratio", RIGHT, cpu_ratio("sequential")),
    Column("digitsum peak RSS KiB", RIGHT, lambda row: peak_rss_file(row.build.digitsum, row.path)),
]


def inputs_of(scale):
    """Each row's shape, its scale, the CPUs it runs on and its label."""
    rows = [(shape, scale, None, shape.name) for shape in LARGE_SHAPES]
    rows.append((STARTUP, 1, None, "`12 34`, from a file"))
    rows.append((LARGE_SHAPES[1], scale, one_cpu(), LARGE_SHAPES[1].name + ", on one CPU"))
    return rows


def large_files(build, inputs, scale, runs):
    """Prints the table, `runs` rounds a row; returns False when a value was
    wrong."""
    ok = True
    print("Regular files (in the page cache) on standard input; ratios: digitsum over each:")
    print()
    print_header(COLUMNS)
    for shape, shape_scale, cpus, label in inputs_of(scale):
        path = inputs.path(shape, shape_scale)
        size = os.path.getsize(path)
        names = list(CONTENDERS)
        commands = [getattr(build, name) for name in names]
        parallel = None
        if build.parallel_limit and cpus is None and size >= PARALLEL_FROM:
            command, parallel = best_parallel_limit(build, path, cpus, len(os.sched_getaffinity(0)))
            names.append("parallel")
            commands.append(command)
        results = alternate_on(cpus, commands, build.env, path, runs)
        row = Row(label, build, path, cpus, size, dict(zip(names, results)), parallel)
        for name in CHECKED:
            ok = check(label, row.runs[name][-1].output, shape.expected) and ok
        print_row(COLUMNS, row)
    print()
    return ok
