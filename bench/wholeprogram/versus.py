"""One build's program against another's, side by side on the same
inputs: what a difference between the builds costs."""

import collections

from .markdown import LEFT, RIGHT, Column, print_header, print_row
from .shapes import SHAPES, STARTUP
from .stats import median
from .timing import alternate

# One row: the shape's name, and the runs of each build's program.
Row = collections.namedtuple("Row", "name ours theirs")


def columns(build, other):
    return [
        Column("input", LEFT, lambda row: row.name),
        Column(f"{build.name} ms", RIGHT, lambda row: f"{median(row.ours) * 1e3:.2f}"),
        Column(f"{other.name} ms", RIGHT, lambda row: f"{median(row.theirs) * 1e3:.2f}"),
        Column("ratio", RIGHT, lambda row: f"{median(row.ours) / median(row.theirs):.2f}"),
    ]


def bench_versus(build, other, inputs, args):
    """Prints the table: every shape from a file, `args.runs` rounds each,
    and start-up, `args.startup_runs` rounds."""
    print(f"### {build.name} against {other.name}")
    print()
    table = columns(build, other)
    print_header(table)
    for shape in SHAPES + [STARTUP]:
        path = inputs.path(shape, args.scale if shape is not STARTUP else 1)
        rounds = args.runs if shape is not STARTUP else args.startup_runs
        ours, theirs = alternate([build.digitsum, other.digitsum], build.env, path, False, rounds)
        print_row(table, Row(shape.name, ours, theirs))
    print()
