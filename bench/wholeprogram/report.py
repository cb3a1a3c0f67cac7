"""The report as a whole: its opening lines, the tables of one build in
their order, and the statements at its end that check the README's claims
about speed against the run's own figures."""

import collections

from .conditions import conditions
from .rows import (LEFT, LIMIT, OURS, RIGHT, SMALLEST, Column, large_files, memory_growth,
                   parallel_ratio, print_header, print_row, settled, settled_ratio, startup,
                   throughput, throughput_ratio)
from .timing import median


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


# The statements: each claim the README makes about speed, read against the
# ratios this run measured for it. A claim holds where its worst ratio is at
# most its bound.

READS_AS_FAST_BOUND = 1.10     # digitsum over the reading limit, file or pipe
STARTS_AS_FAST_BOUND = 1.10    # digitsum's start-up over the smallest C program's
PARALLEL_LIMIT_BOUND = 1.10    # digitsum over the parallel limit on a large file
MEMORY_FLAT_BOUND = 1.10       # the largest peak RSS over the smallest, through a pipe
ONE_STREAM_BOUND = 1.05        # digitsum over the sequential build, where it started 1 thread

# A claim: its words, the table its ratios come from, what they are (given
# how many there are), the bound, and the ratios from that table's figures.
Claim = collections.namedtuple("Claim", "words table rests_on bound ratios")


def counted(count, what):
    return f"{count} {what}{'' if count == 1 else 's'}"


CLAIMS = [
    Claim("reads a file as fast as the reading limit", "throughput",
          lambda n: f"digitsum / reading limit, {counted(n, 'shape')} from a file",
          READS_AS_FAST_BOUND,
          lambda rows: [throughput_ratio(row) for row in rows if row.source == "file"]),
    Claim("reads a pipe as fast as the reading limit", "throughput",
          lambda n: f"digitsum / reading limit, {counted(n, 'shape')} through a pipe",
          READS_AS_FAST_BOUND,
          lambda rows: [throughput_ratio(row) for row in rows if row.source == "pipe"]),
    Claim("starts as fast as the smallest C program", "startup",
          lambda n: "digitsum / smallest C program, start-up on `12 34`", STARTS_AS_FAST_BOUND,
          lambda runs: [median(runs[OURS]) / median(runs[SMALLEST])]),
    Claim("reads a large file at the parallel limit", "large_files",
          lambda n: f"digitsum / parallel limit, {counted(n, 'large file')}", PARALLEL_LIMIT_BOUND,
          lambda rows: [parallel_ratio(row) for row in rows if row.parallel is not None]),
    Claim("memory does not grow with the input", "growth",
          lambda n: "largest / smallest peak RSS through a pipe, `12 34` and two large tokens",
          MEMORY_FLAT_BOUND, lambda peaks: [max(peaks) / min(peaks)]),
    Claim("where threads do not pay it takes what one stream takes", "settled",
          lambda n: f"digitsum / sequential build, {counted(n, 'settled row')} of 1 thread",
          ONE_STREAM_BOUND,
          lambda rows: [settled_ratio(row) for row in rows if row.threads == 1]),
]

# One row: the claim, the build, and the ratios of this run it rests on.
StatementRow = collections.namedtuple("StatementRow", "claim build ratios")

STATEMENT_COLUMNS = [
    Column("claim", LEFT, lambda row: row.claim.words),
    Column("build", LEFT, lambda row: row.build),
    Column("rests on", LEFT, lambda row: row.claim.rests_on(len(row.ratios))),
    Column("worst", RIGHT, lambda row: f"{max(row.ratios):.2f}"),
    Column("bound", RIGHT, lambda row: f"{row.claim.bound:.2f}"),
    Column("holds", RIGHT, lambda row: "yes" if max(row.ratios) <= row.claim.bound else "no"),
]


def statements(figures):
    """Prints the table from each build's figures: a row for each claim and
    each build whose tables it rests on were run and gave it a ratio."""
    rows = [StatementRow(claim, build.build.name, ratios)
            for claim in CLAIMS for build in figures if claim.table in build.tables
            for ratios in [claim.ratios(build.tables[claim.table])] if ratios]
    print("### Statements")
    print()
    if not rows:
        print("None of the tables the README's claims about speed rest on was run.")
        print()
        return
    print("The README's claims about speed against this run's figures: each holds where its "
          "worst ratio is at most its bound (figures for reading; a no fails nothing):")
    print()
    print_header(STATEMENT_COLUMNS)
    for row in rows:
        print_row(STATEMENT_COLUMNS, row)
    print()
