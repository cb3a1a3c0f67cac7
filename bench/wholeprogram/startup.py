"""Start-up on `12 34`: the program against the smallest programs, and
against the reading limit, whose start-up a Windows build's large-input
times leave out."""

import collections

from .checks import check
from .markdown import LEFT, RIGHT, Column, print_header, print_row
from .shapes import STARTUP
from .stats import median, spread
from .timing import alternate

# One row: its label, its runs, and the runs it is compared with: the
# program's, and the static program's (None for a build without one).
Row = collections.namedtuple("Row", "label runs ours static")

STATIC = "digitsum, static (the Linux archives' program)"

COLUMNS = [
    Column("program", LEFT, lambda row: row.label),
    Column("median ms", RIGHT, lambda row: f"{median(row.runs) * 1e3:.3f}"),
    Column("interquartile range ms", RIGHT, lambda row: f"{spread(row.runs) * 1e3:.3f}"),
    Column("ratio", RIGHT, lambda row: f"{median(row.ours) / median(row.runs):.3f}"),
    Column("static ratio", RIGHT,
           lambda row: "" if row.static is None else f"{median(row.static) / median(row.runs):.3f}"),
]


def programs(build):
    """The programs timed, in the table's order, each with its label."""
    rows = [("digitsum", build.digitsum)]
    if build.static:
        rows.append((STATIC, build.static))
    rows.append(("smallest C program, C library shared", build.smallest))
    if build.smallest_static:
        rows.append(("smallest C program, static", build.smallest_static))
    if build.smallest_static_pie:
        rows.append(("smallest C program, static-pie (linked as the static program is)",
                     build.smallest_static_pie))
    rows.append(("reading limit", build.limit))
    return rows


def startup(build, inputs, runs):
    """Prints the table over `runs` alternating rounds. Returns the
    program's runs, the reading limit's, and whether the value was right."""
    path = inputs.path(STARTUP, 1)
    rows = programs(build)
    results = alternate([command for _, command in rows], build.env, path, False, runs)
    runs_of = dict(zip((label for label, _ in rows), results))
    ours = runs_of["digitsum"]
    static = runs_of.get(STATIC)
    print(f"Start-up on `12 34`, median of {runs} alternating runs (ratio: digitsum over each;"
          " static ratio: the static program over each):")
    print()
    print_header(COLUMNS)
    for label, _ in rows:
        print_row(COLUMNS, Row(label, runs_of[label], ours, static))
    print()
    ok = check(STARTUP.name, ours[-1].output, STARTUP.expected)
    if static:
        ok = check(STATIC, static[-1].output, STARTUP.expected) and ok
    return ours, runs_of["reading limit"], ok
