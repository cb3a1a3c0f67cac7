"""The report as a whole: its opening lines, and the tables of one build
in their order."""

import collections

from .conditions import conditions
from .rows import LIMIT, OURS, large_files, memory_growth, settled, startup, throughput


def preamble(args):
    """How many runs each figure is the median of."""
    print(f"Median of {args.runs} runs on each large input, {args.startup_runs} on `12 34`;"
          " the commands of a row alternate.")
    if args.smoke:
        print("(smoke run: every input is 100 times smaller than its name says)")
    print()


# The tables, by the names --only takes, in their order.
TABLES = ["startup", "throughput", "growth", "large_files", "settled", "conditions"]

# What one build's tables measured, by table name (those not run left out):
# the start-up's runs by program, and the rows of each other table.
Figures = collections.namedtuple("Figures", "build tables")


def bench_build(build, inputs, args):
    """Prints the tables of one build (those of --only, where it is given);
    returns False when a value was wrong, and what the tables measured."""
    def wanted(table):
        return not args.only or table in args.only

    print(f"### {build.describe()}")
    print()
    ok = True
    measured = {}

    def record(table, result):
        nonlocal ok
        table_ok, measured[table] = result
        ok = table_ok and ok

    # The throughput table sets its rows beside the start-up's figures.
    if wanted("startup") or wanted("throughput"):
        record("startup", startup(build, inputs, args.startup_runs))
    if wanted("throughput"):
        start = measured["startup"]
        record("throughput", throughput(build, inputs, args.scale, args.runs, start[OURS],
                                        start[LIMIT]))
    if not build.windows:
        if wanted("growth"):
            record("growth", memory_growth(build, args.scale))
            print()
        if args.large:
            if wanted("large_files"):
                record("large_files", large_files(build, inputs, args.scale, args.runs))
            if wanted("settled"):
                record("settled", settled(build, inputs, args.scale, args.runs))
            if wanted("conditions"):
                record("conditions", conditions(build, inputs, args.scale, args.runs))
    print()
    return ok, Figures(build, measured)
