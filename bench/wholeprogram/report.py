"""The whole report: its opening lines, and the tables of one build in
their order."""

from .conditions import conditions
from .growth import memory_growth
from .large_files import large_files
from .settled import settled
from .startup import startup
from .throughput import throughput


def preamble(args):
    """How many runs each figure is the median of."""
    print(f"Median of {args.runs} runs on each large input, {args.startup_runs} on `12 34`;"
          " the commands of a row alternate.")
    if args.smoke:
        print("(smoke run: every input is 100 times smaller than its name says)")
    print()


# The tables, by the names --only takes, in their order.
TABLES = ["startup", "throughput", "growth", "large_files", "settled", "conditions"]


def bench_build(build, inputs, args):
    """Prints the tables of one build (those of --only, where it is given);
    returns False when a value was wrong."""
    def wanted(table):
        return not args.only or table in args.only

    print(f"### {build.describe()}")
    print()
    ok = True
    # The throughput table sets its rows beside the start-up's figures.
    if wanted("startup") or wanted("throughput"):
        ours_start, limit_start, ok = startup(build, inputs, args.startup_runs)
    if wanted("throughput"):
        ok = throughput(build, inputs, args.scale, args.runs, ours_start, limit_start) and ok
    if not build.windows:
        if wanted("growth"):
            ok = memory_growth(build, args.scale) and ok
            print()
        if args.large:
            if wanted("large_files"):
                ok = large_files(build, inputs, args.scale, args.runs) and ok
            if wanted("settled"):
                ok = settled(build, inputs, args.scale, args.runs) and ok
            if wanted("conditions"):
                ok = conditions(build, inputs, args.scale, args.runs) and ok
    print()
    return ok
