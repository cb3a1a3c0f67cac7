"""Every input shape from a file and through a pipe, against the reading
limit. Under Wine each time is taken beyond its program's start-up, on
inputs WINE_SCALE times larger, and a time that the start-up's own spread
could swallow is not printed."""

import collections
import os

from .checks import check
from .markdown import LEFT, RIGHT, Column, line, print_header, print_row
from .shapes import SHAPES
from .stats import median, spread
from .timing import alternate

# Under Wine the inputs are this many times larger, so that their times
# stand well clear of Wine's own start-up and its noise.
WINE_SCALE = 8

# One row: the shape's name, where the input came from, its size, and the
# program's and the reading limit's median seconds (beyond start-up under
# Wine).
Row = collections.namedtuple("Row", "name source size ours limit")

COLUMNS = [
    Column("input", LEFT, lambda row: row.name),
    Column("from", LEFT, lambda row: row.source),
    Column("bytes", RIGHT, lambda row: row.size),
    Column("digitsum ms", RIGHT, lambda row: f"{row.ours * 1e3:.1f}"),
    Column("reading limit ms", RIGHT, lambda row: f"{row.limit * 1e3:.1f}"),
    Column("ratio", RIGHT, lambda row: f"{row.ours / row.limit:.2f}"),
]
# The columns that a row too small to time under Wine still fills.
NAMED = 3


def throughput(build, inputs, scale, runs, ours_start, limit_start):
    """Prints the table, `runs` rounds a row, and the worst ratio; under
    Wine, `ours_start` and `limit_start` are the start-up's runs. Returns
    False when a value was wrong."""
    ok = True
    input_scale = scale * (WINE_SCALE if build.windows else 1)
    # Under Wine a time beyond start-up shorter than two interquartile
    # ranges of a start-up is left to noise.
    floor = 2 * max(spread(ours_start), spread(limit_start)) if build.windows else 0.0
    print_header(COLUMNS)
    worst = None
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
            row = Row(name, "pipe" if through_pipe else "file", size, ours_ms, limit_ms)
            if min(ours_ms, limit_ms) <= floor:
                named = [column.cell(row) for column in COLUMNS[:NAMED]]
                blanks = [""] * (len(COLUMNS) - NAMED - 1)
                print(line(named + ["too small to time under Wine"] + blanks))
                continue
            ratio = ours_ms / limit_ms
            worst = ratio if worst is None else max(worst, ratio)
            print_row(COLUMNS, row)
    print()
    if worst is not None:
        print(f"- Worst ratio: {worst:.2f}")
    return ok
