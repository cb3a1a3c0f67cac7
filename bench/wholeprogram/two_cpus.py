"""Large files on two CPUs, idle and with one of them kept busy by a
process spinning on it: files whose tokens settle early or are spread
across chunks, against the sequential build on the same two CPUs, and a
1 GB file read whole, against the parallel limit with two threads on both
idle and against the sequential build with one busy. Each
row is the median of the ratios of alternating pairs of runs, read
against its bound."""

import collections
import contextlib

from .inputs import LARGE_SHAPES, SETTLED_AT_40_MIB, SPREAD, TWO_60_MB_TOKENS
from .rows import LEFT, RIGHT, Column, check, ms, ours, print_header, print_row, theirs, threads_cell
from .timing import alternate_on, busy_loop, pairwise_ratio, threads_of

# Pairs of runs a row takes at least, but under --smoke.
PAIRS = 11

# One row to run: its label, its shape, the CPU kept busy (None: both
# idle), and what the program is set against: the name of its yardstick
# and its command.
Plan = collections.namedtuple("Plan", "shape busy against command")

# One row: its label, the two CPUs, the load on them, the threads of the
# program's untimed run, each command's runs, and what it is set against.
PairRow = collections.namedtuple("PairRow", "label cpus load threads ours theirs against")

SEQUENTIAL = "sequential build"
PARALLEL_LIMIT = "parallel limit, 2 threads"


def plans(build, pair):
    """Each row, in order: the files settled early or spread against the
    sequential build, idle and with the second CPU of `pair` busy; then the
    1 GB file, on both idle against the parallel limit and with the second
    busy against the sequential build, where the parallel limit's second
    thread would only wait for the busy CPU."""
    for shape in (SPREAD, TWO_60_MB_TOKENS, SETTLED_AT_40_MIB):
        for busy in (None, pair[-1]):
            yield Plan(shape, busy, SEQUENTIAL, build.sequential)
    yield Plan(LARGE_SHAPES[1], None, PARALLEL_LIMIT, build.parallel_limit + ["2"])
    yield Plan(LARGE_SHAPES[1], pair[-1], SEQUENTIAL, build.sequential)


def columns(bound):
    return [
        Column("input", LEFT, lambda row: row.label),
        Column("CPUs", LEFT, lambda row: ",".join(str(cpu) for cpu in row.cpus)),
        Column("load", LEFT, lambda row: row.load),
        Column("threads", RIGHT, threads_cell),
        Column("digitsum ms", RIGHT, ms(ours)),
        Column("against", LEFT, lambda row: row.against),
        Column("its ms", RIGHT, ms(theirs)),
        Column("pairs", RIGHT, lambda row: len(row.ours)),
        Column("median ratio of pairs", RIGHT,
               lambda row: f"{pairwise_ratio(row.ours, row.theirs):.3f}"),
        Column(f"≤ {bound:.2f}", RIGHT,
               lambda row: "yes" if pairwise_ratio(row.ours, row.theirs) <= bound else "no"),
    ]


def on_two_cpus(build, inputs, scale, runs, smoke, pair, bound):
    """Prints the table, on the two CPUs `pair`, `runs` pairs a row (at
    least PAIRS but under --smoke), with each row's yes or no against
    `bound`; returns False when a value was wrong, and the rows."""
    pairs = runs if smoke else max(runs, PAIRS)
    print("Large files on two CPUs, idle or one kept busy; ratio: digitsum over what it is set "
          "against, run for run in alternating pairs, the median of the pairs:")
    print()
    table = columns(bound)
    print_header(table)
    ok = True
    rows = []
    for plan in plans(build, pair):
        path = inputs.path(plan.shape, scale)
        load = "idle" if plan.busy is None else f"busy loop on CPU {plan.busy}"
        with busy_loop(plan.busy) if plan.busy is not None else contextlib.nullcontext():
            # A smoke run's rows take their few pairs alone.
            ours_runs, theirs_runs = alternate_on(pair, [build.digitsum, plan.command],
                                                  build.env, path, pairs, fill=not smoke)
            threads = threads_of(build, path, pair)
        ok = check(plan.shape.name, ours_runs[-1].output, plan.shape.expected) and ok
        if plan.against == SEQUENTIAL:
            ok = check(plan.shape.name, theirs_runs[-1].output, plan.shape.expected) and ok
        row = PairRow(plan.shape.name, pair, load, threads, ours_runs, theirs_runs, plan.against)
        rows.append(row)
        print_row(table, row)
    print()
    print(f"Bound: the median ratio of pairs ≤ {bound:.2f}. The busy loop is a process that "
          "spins on its CPU from before the row's runs to after them.")
    print()
    return ok, rows
