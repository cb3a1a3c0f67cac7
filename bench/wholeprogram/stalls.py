"""Reads the program never needs, stalled: files whose tokens settle before
a read of the program's threads that a reader in order never makes, that
read held for seconds or for ever by the preloaded shim (stall_shim.c),
and the program timed to its exit against the sequential build, which
never makes that read. A run that has not exited within a limit is
killed, and its row says so. Each row is read against its bound: the
sequential build's time and a few ms."""

import collections

from .inputs import MIB, SPARSE, chunk_start, settle_point, settled_past_alone
from .rows import LEFT, RIGHT, Column, check, ms, ours, print_header, print_row, theirs
from .timing import FOREVER, alternate_on, median, stalled

# How long a stalled read sleeps, and how long a run may take before it is
# killed, in seconds; a smoke run's, shorter.
STALL_S, KILL_AFTER_S = 3, 10
SMOKE_STALL_S, SMOKE_KILL_AFTER_S = 0.3, 1
# How far past the 1 TiB sparse file's settle point its read stalls, in MiB
# at full size.
PAST_SETTLED_MIB = 30

# One row to run: its label, its shape, the offset its stalled read covers,
# and how long that read stalls in ms, or FOREVER.
Plan = collections.namedtuple("Plan", "label shape at stall_ms")

# One row: its label, each program's runs (a run that did not exit, the
# last of its list, has no times), and how long a run could take.
StallRow = collections.namedtuple("StallRow", "label ours theirs kill_after")


def how_long(stall_ms):
    return "for ever" if stall_ms == FOREVER else f"{stall_ms / 1e3:g} s"


def plans(reader, scale, stall_s):
    """Each row, in order: a file whose tokens settle just past what is
    read alone, with the first read of the chunk after theirs stalled, and
    of the last chunk the threads may take before any is joined; and the
    1 TiB sparse file with a read past its settle point stalled; each
    stalled `stall_s` seconds and for ever."""
    stalls = [round(stall_s * 1e3), FOREVER]
    early = settled_past_alone(reader)
    for chunk in dict.fromkeys([1, reader.ramp - 1]):
        for stall_ms in stalls:
            yield Plan(f"{early.name}; chunk {chunk}'s first read stalled {how_long(stall_ms)}",
                       early, chunk_start(reader, chunk), stall_ms)
    past = PAST_SETTLED_MIB * scale
    for stall_ms in stalls:
        yield Plan(f"{SPARSE.name}; the read {past:g} MiB past the settle point stalled "
                   f"{how_long(stall_ms)}", SPARSE, settle_point(SPARSE, scale) + round(past * MIB),
                   stall_ms)


def exited(runs):
    return bool(runs) and runs[-1].wall is not None


def exit_ms(runs_of):
    """The cell of the median time to exit of the runs `runs_of` picks, or
    what a run that was killed printed."""
    median_ms = ms(runs_of)

    def cell(row):
        runs = runs_of(row)
        if exited(runs):
            return median_ms(row)
        printed = runs[-1].output.decode("ascii", "replace").strip()
        return (f"did not exit in {row.kill_after:g} s"
                + (f" (printed {printed})" if printed else ""))

    return cell


def within(row, slack):
    """Whether both exited, the program within `slack` seconds of the
    sequential build's median."""
    return (exited(row.ours) and exited(row.theirs)
            and median(row.ours) <= median(row.theirs) + slack)


def columns(slack):
    return [
        Column("input and stalled read", LEFT, lambda row: row.label),
        Column("rounds", RIGHT, lambda row: len(row.ours)),
        Column("digitsum ms", RIGHT, exit_ms(ours)),
        Column("sequential ms", RIGHT, exit_ms(theirs)),
        Column(f"within sequential + {slack * 1e3:g} ms", RIGHT,
               lambda row: "yes" if within(row, slack) else "no"),
    ]


def stalls(build, inputs, scale, runs, smoke, slack):
    """Prints the table, `runs` rounds a row (a row ends at a run that did
    not exit), with each row's yes or no against the sequential build's
    time and `slack` seconds; returns False when a value was wrong, and the
    rows."""
    stall_s, kill_after = (SMOKE_STALL_S, SMOKE_KILL_AFTER_S) if smoke else (STALL_S, KILL_AFTER_S)
    print("A read the program never needs, stalled; times to exit, digitsum against the "
          "sequential build, which never makes that read:")
    print()
    if build.stall_shim is None:
        print("Left out: this build has no libstall_shim.so.")
        print()
        return True, []
    table = columns(slack)
    print_header(table)
    ok = True
    rows = []
    for plan in plans(build.reader, scale, stall_s):
        stalling = stalled(build, plan.at, plan.stall_ms)
        path = inputs.path(plan.shape, scale)
        # A smoke run's rows take their few rounds alone.
        ours_runs, theirs_runs = alternate_on(None, [stalling.digitsum, stalling.sequential],
                                              stalling.env, path, runs, kill_after,
                                              fill=not smoke)
        for runs_of in (ours_runs, theirs_runs):
            # A run that was killed may have printed the value already, or
            # nothing.
            if exited(runs_of) or runs_of[-1].output:
                ok = check(plan.label, runs_of[-1].output, plan.shape.expected) and ok
        row = StallRow(plan.label, ours_runs, theirs_runs, kill_after)
        rows.append(row)
        print_row(table, row)
    print()
    print(f"Each read stalled by the preloaded libstall_shim.so, in both programs; a run that "
          f"has not exited in {kill_after:g} s is killed, and ends its row. Bound: digitsum's "
          f"median within the sequential build's + {slack * 1e3:g} ms.")
    print()
    return ok, rows
