"""Large files read under other conditions: a 1 TiB sparse file, tokens
settled early or a token spread across chunks, a stalled read, a CPU
quota, and a cold page cache. The program against the same program built
to read every input as a stream: wall and CPU time, bytes read, threads,
and whether each figure is within the bounds it is read against. Figures
only: a row outside them is shown so, never failed."""

import collections
import contextlib
import os

from .inputs import MB, MIB, SETTLED_AT_120_MB, SETTLED_AT_40_MIB, SPARSE, SPREAD
from .rows import (LEFT, RIGHT, SETTLED_COLUMNS, Column, ours, print_header, print_row, ratio,
                   settled_row, theirs)
from .timing import (STALL_MS, QuotaUnavailable, alternate_cold, alternate_on, median, quota_of,
                     stalled)

# The bounds a row is read against: the program against the sequential
# build, by median wall time, median CPU time and bytes read.
WALL_FACTOR = 1.05
CPU_FACTOR, CPU_SLACK = 2, 0.050
BYTES_SLACK = 256 * MIB

BOUNDS = (f"Bounds (within bounds: wall/CPU/bytes): wall ≤ {WALL_FACTOR}x sequential, "
          f"CPU ≤ {CPU_FACTOR}x sequential + {CPU_SLACK * 1e3:.0f} ms, "
          f"bytes read ≤ sequential + {BYTES_SLACK // MIB} MiB.")


def within(row):
    """yes or no for each of wall time, CPU time and bytes read."""
    answers = [
        median(row.ours) <= WALL_FACTOR * median(row.theirs),
        median(row.ours, "cpu") <= CPU_FACTOR * median(row.theirs, "cpu") + CPU_SLACK,
        row.read[0] <= row.read[1] + BYTES_SLACK,
    ]
    return "/".join("yes" if answer else "no" for answer in answers)


# One row to run: its label, the build it runs (whose environment may
# preload the stall shim), its shape, the CPUs (all when None), its rounds,
# the context it runs in, and how its runs alternate.
Plan = collections.namedtuple("Plan", "label build shape cpus runs within alternate")

# Rounds of a cold-cache row, each of whose runs reads from the disk.
COLD_RUNS = 5


COLUMNS = ([Column("input and condition", LEFT, lambda row: row.label)] + SETTLED_COLUMNS[1:]
           + [Column("CPU ratio", RIGHT, ratio(ours, theirs, "cpu")),
              Column("within bounds", RIGHT, within)])


def plans(build, scale, runs, pair):
    """Each row to run, in order, or in its place the reason it cannot; a
    row on two CPUs runs on `pair`."""
    both = (None, pair)
    for shape in (SPARSE, SETTLED_AT_40_MIB, SETTLED_AT_120_MB, SPREAD):
        for cpus in both:
            yield Plan(shape.name, build, shape, cpus, runs, contextlib.nullcontext,
                       alternate_on)
    for shape, offset in ((SPARSE, 6 * MIB), (SETTLED_AT_120_MB, 100 * MB)):
        at = int(offset * scale)
        stalling = stalled(build, at)
        if stalling is None:
            yield "stalled reads: this build has no libstall_shim.so"
            continue
        yield Plan(f"{shape.name}; the read of byte {at} stalled {STALL_MS} ms", stalling,
                   shape, None, runs, contextlib.nullcontext, alternate_on)
    for cpus in (1, 2):
        for shape in (SPARSE, SETTLED_AT_120_MB):
            yield Plan(f"{shape.name}; a quota of {cpus} CPU{'s' if cpus > 1 else ''}", build,
                       shape, None, runs, lambda cpus=cpus: quota_of(cpus), alternate_on)
    for cpus in both:
        yield Plan(f"{SETTLED_AT_120_MB.name}; cold page cache (report only)", build,
                   SETTLED_AT_120_MB, cpus, min(runs, COLD_RUNS), contextlib.nullcontext,
                   alternate_cold)


def on_disk(path):
    """The MiB a file takes on the disk, which a sparse file's hole does not."""
    return f"{os.stat(path).st_blocks * 512 / MIB:.0f} MiB"


def conditions(build, inputs, scale, runs, pair):
    """Prints the table, `runs` rounds a row (fewer from a cold cache), on
    the two CPUs `pair` where a row runs on two; returns False when a value
    was wrong, and the rows."""
    ok = True
    notes = []
    rows = []
    print("Large files under other conditions: a sparse file, tokens settled early or spread, "
          "a stalled read, a CPU quota, a cold page cache; ratios: digitsum over the "
          "sequential build:")
    print()
    print_header(COLUMNS)
    for plan in plans(build, scale, runs, pair):
        if isinstance(plan, str):
            notes.append(plan)
            continue
        path = inputs.path(plan.shape, scale)
        try:
            with plan.within():
                row_ok, row = settled_row(plan.label, plan.build, path, plan.cpus, plan.runs,
                                          plan.shape.expected, plan.alternate)
        except QuotaUnavailable as reason:
            notes.append(f"CPU quota rows left out: {reason}")
            continue
        ok = row_ok and ok
        rows.append(row)
        print_row(COLUMNS, row)
    print()
    print(BOUNDS)
    print(f"The sparse file takes {on_disk(inputs.path(SPARSE, scale))} on the disk.")
    for note in dict.fromkeys(notes):
        print(note)
    print()
    return ok, rows
