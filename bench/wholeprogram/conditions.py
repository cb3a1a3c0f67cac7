"""Large files read under other conditions: a 1 TiB sparse file, tokens
settled early or a token spread across chunks, a stalled read, a CPU
quota, and a cold page cache. The program against the same program built
to read every input as a stream: wall and CPU time, bytes read, threads,
and whether each figure is within the bounds it is read against."""

import collections
import contextlib
import os

from . import bounds
from .checks import check
from .cold import alternate_cold
from .markdown import LEFT, RIGHT, Column, print_header, print_row
from .quota import QuotaUnavailable, quota_of
from .reads import bytes_read
from .settled import Row, megabytes, two_cpus
from .shapes import SETTLED_AT_120_MB, SETTLED_AT_40_MIB, SPARSE, SPREAD
from .sizes import MB, MIB
from .stall import STALL_MS, stalled
from .stats import median
from .threads import threads_cell
from .timing import alternate_on

# One row to run: its label, the build it runs (whose environment may
# preload the stall shim), its shape, the CPUs (all when None), its rounds,
# the context it runs in, and how its runs alternate.
Plan = collections.namedtuple("Plan", "label build shape cpus runs within alternate")

# Rounds of a cold-cache row, each of whose runs reads from the disk.
COLD_RUNS = 5


def ms(field):
    return lambda row: f"{median(row.ours, field) * 1e3:.2f}"


def sequential_ms(field):
    return lambda row: f"{median(row.theirs, field) * 1e3:.2f}"


def ratio(field):
    return lambda row: f"{median(row.ours, field) / max(median(row.theirs, field), 1e-9):.2f}"


COLUMNS = [
    Column("input and condition", LEFT, lambda row: row.label),
    Column("CPUs", RIGHT, lambda row: len(row.cpus or os.sched_getaffinity(0))),
    Column("threads", RIGHT, threads_cell),
    Column("digitsum ms", RIGHT, ms("wall")),
    Column("sequential ms", RIGHT, sequential_ms("wall")),
    Column("ratio", RIGHT, ratio("wall")),
    Column("digitsum CPU ms", RIGHT, ms("cpu")),
    Column("sequential CPU ms", RIGHT, sequential_ms("cpu")),
    Column("CPU ratio", RIGHT, ratio("cpu")),
    Column("digitsum MB read", RIGHT, lambda row: megabytes(row.read[0])),
    Column("sequential MB read", RIGHT, lambda row: megabytes(row.read[1])),
    Column("within bounds", RIGHT, bounds.within),
]


def plans(build, scale, runs):
    """Each row to run, in order, or in its place the reason it cannot."""
    both = (None, two_cpus())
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


def measure(plan, path):
    """Runs one plan's row, and the untimed run of each program that counts
    its bytes."""
    commands = [plan.build.digitsum, plan.build.sequential]
    ours, theirs = plan.alternate(plan.cpus, commands, plan.build.env, path, plan.runs)
    read = [bytes_read(command, plan.build.env, path, plan.cpus) for command in commands]
    return Row(plan.label, plan.build, path, plan.cpus, ours, theirs, read)


def on_disk(path):
    """The MiB a file takes on the disk, which a sparse file's hole does not."""
    return f"{os.stat(path).st_blocks * 512 / MIB:.0f} MiB"


def conditions(build, inputs, scale, runs):
    """Prints the table, `runs` rounds a row (fewer from a cold cache);
    returns False when a value was wrong."""
    ok = True
    notes = []
    print("Large files under other conditions: a sparse file, tokens settled early or spread, "
          "a stalled read, a CPU quota, a cold page cache; ratios: digitsum over the "
          "sequential build:")
    print()
    print_header(COLUMNS)
    for plan in plans(build, scale, runs):
        if isinstance(plan, str):
            notes.append(plan)
            continue
        path = inputs.path(plan.shape, scale)
        try:
            with plan.within():
                row = measure(plan, path)
                # The threads are counted under the same condition.
                print_row(COLUMNS, row)
        except QuotaUnavailable as reason:
            notes.append(f"CPU quota rows left out: {reason}")
            continue
        ok = check(plan.label, row.ours[-1].output, plan.shape.expected) and ok
        ok = check(plan.label, row.theirs[-1].output, plan.shape.expected) and ok
    print()
    print(bounds.LINE)
    print(f"The sparse file takes {on_disk(inputs.path(SPARSE, scale))} on the disk.")
    for note in dict.fromkeys(notes):
        print(note)
    print()
    return ok
