"""The bounds a row of the conditions table is read against: the program
against the sequential build, by median wall time, median CPU time and
bytes read. Figures only: a row outside them is shown so, never failed."""

from .sizes import MIB
from .stats import median

WALL_FACTOR = 1.05
CPU_FACTOR, CPU_SLACK = 2, 0.050
BYTES_SLACK = 256 * MIB

LINE = ("Bounds (within bounds: wall/CPU/bytes): wall ≤ 1.05x sequential, "
        "CPU ≤ 2x sequential + 50 ms, bytes read ≤ sequential + 256 MiB.")


def within(row):
    """yes or no for each of wall time, CPU time and bytes read."""
    answers = [
        median(row.ours) <= WALL_FACTOR * median(row.theirs),
        median(row.ours, "cpu") <= CPU_FACTOR * median(row.theirs, "cpu") + CPU_SLACK,
        row.read[0] <= row.read[1] + BYTES_SLACK,
    ]
    return "/".join("yes" if answer else "no" for answer in answers)
