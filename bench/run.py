#!/usr/bin/env python3
"""Whole-program benchmark: digitsum against its yardsticks.

Usage: bench/run.py [--smoke] [--runs N] [--startup-runs N] [--no-large]
                    [--only TABLE]... [--versus BUILD_DIR] [--two-cpus A,B]
                    [--write FILE [--block NAME]] BUILD_DIR...

Each BUILD_DIR is one build of the program (a `bench*` preset), which holds
digitsum and its yardsticks built with the same compiler:
  reading_limit    reads standard input in 256 KiB blocks into a buffer
                   aligned to a cache line and looks at every byte once;
  smallest         one read and one write, linked against the C library;
  smallest_static  the same linked statically (Linux only), for reference.
A Windows build (digitsum.exe) runs under Wine with one wineserver for all
its runs; its times on large inputs are taken beyond each program's
start-up, on inputs eight times larger, and a time too small against
Wine's own noise is marked so instead of printed.

For each build it prints one table: every input shape from a file and
through a pipe against the reading limit; start-up on `12 34` against the
smallest program, over many alternating runs; on Linux, the growth of peak
memory with two large tokens through a pipe; and large files (16 MB to
4 GB) read from a file, with the CPU time and the threads the program
started; files whose tokens settle deep or early; large files under
other conditions (a 1 TiB sparse file, a stalled read through the
preloaded libstall_shim.so, a CPU quota in a cgroup of the benchmark's
own where the machine allows one, a cold page cache), each against the
bounds it is read against; and files whose tokens settle before a read
the program never needs, that read stalled for seconds or for ever, the
program timed to its exit (a run that does not exit is killed after a
limit); and large files on two CPUs, idle and with one kept busy, the
median of the ratios of alternating pairs of runs against the sequential
build or the parallel limit. The rows on two CPUs (in the settled and
conditions tables too) run on the first two this process may use, or on
those --two-cpus names. --only prints only the tables it names. With
--versus it also times the first build's program against another
build's (the same program before a change, or without the hardening
flags) on every shape, the large files too on Linux: in pairs of runs,
at least 31, the one to go first taking turns, and the ratio of the
pairs (the geometric mean of the median ratio where each went first)
beside that of the other build against itself, which is the machine's
noise, read against the bound a change may cost (1.02, under Wine 1.03).
Every command is spawned directly, with no shell in between, and the
commands of one row alternate. Figures are for reading, not pass or fail:
the exit status is non-zero only when a run fails or prints a wrong value.

At the end a table of statements checks each of the README's claims
about speed against this run's figures, a yes or a no each, which the exit
status does not depend on either. With --write FILE the report, still
printed, is also written into FILE, replacing the block between the marker
lines that name this program (and --block NAME, for a second block of it),
once the run has succeeded; a FILE without that block fails before the
run starts.

The code is the package bench/wholeprogram/ (its __init__.py lists the
modules). bench/micro.py prints the micro-benchmarks' figures.
"""

import argparse
import sys
import tempfile

from wholeprogram.builds import Build
from wholeprogram.inputs import Inputs
from wholeprogram.report import (TABLES, add_write_options, bench_build, framed, preamble,
                                 report_written, statements)
from wholeprogram.rows import bench_versus
from wholeprogram.timing import first_two_cpus, limited_to


def cpu_pair(text):
    """Two different CPUs, as A,B."""
    cpus = tuple(int(cpu) for cpu in text.split(","))
    if len(cpus) != 2 or cpus[0] == cpus[1] or min(cpus) < 0:
        raise ValueError(text)
    return cpus


cpu_pair.__name__ = "two CPUs"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs="+", help="build folders of the bench presets")
    parser.add_argument("--smoke", action="store_true", help="small inputs, few runs")
    parser.add_argument("--runs", type=int, default=11, help="rounds on each large input")
    parser.add_argument("--startup-runs", type=int, default=501, help="rounds on `12 34`")
    parser.add_argument("--no-large", dest="large", action="store_false",
                        help="leave out the large files (up to 4 GB)")
    parser.add_argument("--only", action="append", choices=TABLES, metavar="TABLE",
                        help=f"print only this table (repeatable): one of {', '.join(TABLES)}")
    parser.add_argument("--versus", metavar="BUILD_DIR",
                        help="also time the first build's program against this one's")
    parser.add_argument("--two-cpus", type=cpu_pair, metavar="A,B",
                        help="the CPUs of the rows on two CPUs, the busy loop's on B (default: "
                             "the first two this process may run on)")
    add_write_options(parser)
    args = parser.parse_args()
    args.two_cpus = args.two_cpus or first_two_cpus()
    try:
        with limited_to(args.two_cpus):
            pass
    except OSError as error:
        parser.error(f"--two-cpus {','.join(map(str, args.two_cpus))}: {error.strerror}")
    builds = [Build(folder) for folder in args.builds]
    args.scale = 0.01 if args.smoke else 1
    if args.smoke:
        args.runs, args.startup_runs = 3, 31
    return report_written("bench/run.py", parser, args, framed(lambda: bench(builds, args)))


def bench(builds, args):
    """Prints the report; returns the exit status."""
    preamble(args)
    ok = True
    figures = []
    with tempfile.TemporaryDirectory(prefix="digitsum-bench-") as tmp:
        inputs = Inputs(tmp)
        for build in builds:
            with build:
                build_ok, measured = bench_build(build, inputs, args)
                ok = build_ok and ok
                figures.append(measured)
        if args.versus:
            other = Build(args.versus)
            with builds[0], other:
                ok = bench_versus(builds[0], other, inputs, args) and ok
    statements(figures)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
