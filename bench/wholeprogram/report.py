"""The whole report: its opening lines, and the tables of one build in
their order."""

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


def bench_build(build, inputs, args):
    """Prints the tables of one build; returns False when a value was wrong."""
    print(f"### {build.describe()}")
    print()
    ours_start, limit_start, ok = startup(build, inputs, args.startup_runs)
    ok = throughput(build, inputs, args.scale, args.runs, ours_start, limit_start) and ok
    if not build.windows:
        ok = memory_growth(build, args.scale) and ok
        print()
        if args.large:
            ok = large_files(build, inputs, args.scale, args.runs) and ok
            ok = settled(build, inputs, args.scale, args.runs) and ok
    print()
    return ok
