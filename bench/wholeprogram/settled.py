"""Large files whose tokens settle deep in them or early, followed by a run
that nobody needs: the program against the same program built to read
every input as a stream, on every CPU and on two, with the bytes each
read."""

import collections
import os

from .checks import check
from .markdown import LEFT, RIGHT, Column, print_header, print_row
from .reads import bytes_read
from .shapes import SETTLED_SHAPES
from .stats import median
from .threads import threads_cell
from .timing import alternate_on

# One row: its label, the build and input it ran, the CPUs it ran on (all
# when None), each program's runs, and the bytes each read.
Row = collections.namedtuple("Row", "label build path cpus ours theirs read")


def megabytes(count):
    return f"{count / 1e6:.1f}"


COLUMNS = [
    Column("input", LEFT, lambda row: row.label),
    Column("CPUs", RIGHT, lambda row: len(row.cpus or os.sched_getaffinity(0))),
    Column("threads", RIGHT, threads_cell),
    Column("digitsum ms", RIGHT, lambda row: f"{median(row.ours) * 1e3:.2f}"),
    Column("sequential ms", RIGHT, lambda row: f"{median(row.theirs) * 1e3:.2f}"),
    Column("ratio", RIGHT, lambda row: f"{median(row.ours) / median(row.theirs):.3f}"),
    Column("digitsum MB read", RIGHT, lambda row: megabytes(row.read[0])),
    Column("sequential MB read", RIGHT, lambda row: megabytes(row.read[1])),
    Column("digitsum CPU ms", RIGHT, lambda row: f"{median(row.ours, 'cpu') * 1e3:.1f}"),
    Column("sequential CPU ms", RIGHT, lambda row: f"{median(row.theirs, 'cpu') * 1e3:.1f}"),
]


def two_cpus():
    """The two lowest CPUs this process may run on."""
    return set(sorted(os.sched_getaffinity(0))[:2])


def settled(build, inputs, scale, runs):
    """Prints the table, `runs` rounds a row; returns False when a value was
    wrong."""
    ok = True
    print("Tokens settled deep in a large file or early, then a run nobody needs; "
          "ratio: digitsum over the sequential build:")
    print()
    print_header(COLUMNS)
    for shape in SETTLED_SHAPES:
        path = inputs.path(shape, scale)
        for cpus in (None, two_cpus()):
            commands = [build.digitsum, build.sequential]
            ours, theirs = alternate_on(cpus, commands, build.env, path, runs)
            read = [bytes_read(command, build.env, path, cpus) for command in commands]
            row = Row(shape.name, build, path, cpus, ours, theirs, read)
            ok = check(shape.name, ours[-1].output, shape.expected) and ok
            ok = check(shape.name, theirs[-1].output, shape.expected) and ok
            print_row(COLUMNS, row)
    print()
    return ok
