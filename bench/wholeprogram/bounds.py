"""The bounds a row of the conditions table is read against: the program
against the sequential build, by median wall time, median CPU time and
bytes read. Figures only: a row outside them is shown so, never failed."""

from .sizes import MIB
from .stats import median

WALL_FACTOR = 1.05
CPU_FACTOR, CPU_SLACK = 2, 0.050
BYTES_SLACK = 256 * MIB

LINE = (f"Bounds (within bounds: wall/CPU/bytes): wall ≤ {WALL_FACTOR}x sequential, "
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
