#!/usr/bin/env python3
"""Micro-benchmark tables: runs the Google Benchmark binary of the bench
preset and prints the conversions against the standard library's on the
same texts, and each byte scanner back-end's speed.

Usage: bench/micro.py [--smoke] [--write FILE [--block NAME]] PATH/TO/digitsum_bench

With --write FILE the tables, still printed, are also written into FILE,
replacing the block between the marker lines that name this program, as
bench/run.py writes its own (bench/wholeprogram/report.py).
"""

import argparse
import json
import subprocess
import sys
import tempfile

from wholeprogram.report import add_write_options, framed, report_written


def comparison(times, labels, what, ours, baselines):
    """One table: our conversion on each case, and each baseline's time with
    the ratio of ours to it."""
    header = f"| {what} | {ours} |" + "".join(f" {name} | ratio |" for _, name in baselines)
    print(header)
    print("| --- |" + " ---: |" * (1 + 2 * len(baselines)))
    for case in sorted({c for n, c in times if n == "BM_" + ours}, key=int):
        mine = times[("BM_" + ours, case)]
        label = labels[("BM_" + ours, case)]
        cells = "".join(f" {times[(b, case)]:.2f} | {mine / times[(b, case)]:.2f} |"
                        for b, _ in baselines)
        print(f"| `{label!r}` | {mine:.2f} |{cells}" if what == "text" else
              f"| {label} | {mine:.2f} |{cells}")
    print()


def micro_tables(bench, smoke):
    """Runs the micro-benchmarks and prints each conversion against its
    standard-library baselines, and each scanner back-end's speed."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = [bench, f"--benchmark_out={out.name}", "--benchmark_out_format=json"]
        if smoke:
            command.append("--benchmark_min_time=0.01")
        else:
            command += ["--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"]
        # Google Benchmark's own console lines go to standard error as each
        # benchmark ends, so a long run shows where it is.
        print(f"running {bench}{'' if smoke else ', five repetitions of each (a few minutes)'}",
              file=sys.stderr, flush=True)
        subprocess.run(command, stdout=sys.stderr, check=True)
        report = json.load(out)
    times, labels, speeds = {}, {}, {}
    for entry in report["benchmarks"]:
        if entry.get("aggregate_name", "median") != "median" or "error_occurred" in entry:
            continue
        name, _, case = entry["run_name"].partition("/")
        times[(name, case)] = entry["real_time"]
        labels[(name, case)] = entry.get("label", "")
        if "bytes_per_second" in entry:
            speeds[case] = entry["bytes_per_second"] / 1e9

    print("### Conversions, median ns per call (ratios: ours over the baseline)")
    print()
    comparison(times, labels, "text", "strtoint", [("BM_atoi", "std::atoi"),
                                                   ("BM_from_chars", "std::from_chars"),
                                                   ("BM_from_chars_by_value",
                                                    "from_chars by value")])
    comparison(times, labels, "value", "inttostr", [("BM_to_chars", "std::to_chars"),
                                                    ("BM_snprintf", "snprintf")])
    print("### Byte scanners, GB/s over bytes they pass over entirely: a 64 KiB block, or runs "
          "of every length from 1 to 127 bytes")
    print()
    backends = sorted({case.rsplit("/", 1)[1] for case in speeds})
    print("| search | bytes | " + " | ".join(backends) + " |")
    print("| --- | --- |" + " ---: |" * len(backends))
    for search in sorted({case.rsplit("/", 1)[0] for case in speeds}):
        name, _, shape = search.partition("/")
        cells = [f"{speeds[f'{search}/{b}']:.1f}" if f"{search}/{b}" in speeds else "-"
                 for b in backends]
        print(f"| {name} | {shape} | " + " | ".join(cells) + " |")
    print()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench", help="the digitsum_bench binary")
    parser.add_argument("--smoke", action="store_true", help="a short run")
    add_write_options(parser)
    args = parser.parse_args()

    def run():
        micro_tables(args.bench, args.smoke)
        return 0

    return report_written("bench/micro.py", parser, args, framed(run))


if __name__ == "__main__":
    sys.exit(main())
