#!/usr/bin/env python3
"""Whole-program benchmark: digitsum against `wc -l` on the same inputs.

Usage: bench/run.py [--smoke] [--runs N] [--micro PATH/TO/digitsum_bench] PATH/TO/digitsum

Generates its inputs in a temporary folder, times the program and `wc -l`
alternately on each (input from the file), and prints a Markdown table with
the median wall times, their ratio, and peak RSS (fed through a pipe). Then it feeds two large
tokens through a pipe to measure memory growth. Figures are for reading, not
pass or fail: the exit status is non-zero only when a run fails or prints a
wrong value.

With --micro it first runs the Google Benchmark binary and prints the
conversions next to the standard library's, as ratios.
"""

import json

import argparse
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import time

MB = 1000 * 1000
MIB = 1 << 20
DIGITS = bytes(ord("0") + i % 10 for i in range(256))


def write_token(out, size, kind):
    chunk = 4 * MIB
    left = size
    while left > 0:
        n = min(chunk, left)
        out.write(b"0" * n if kind == "zeros" else os.urandom(n).translate(DIGITS))
        left -= n


def make_input(path, sizes, kind):
    with open(path, "wb") as out:
        for i, size in enumerate(sizes):
            if i:
                out.write(b" ")
            write_token(out, size, kind)
        out.write(b"\n")


def run(command, stdin_path):
    """Wall time in seconds and output of one run."""
    with open(stdin_path, "rb") as stdin:
        start = time.perf_counter()
        result = subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE, check=False)
        elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise SystemExit(f"{command[0]} failed on {stdin_path}")
    return elapsed, result.stdout


def peak_rss(exe, feed):
    """Peak RSS in KiB of one run, from /usr/bin/time, which starts the program
    from its own small image (a child of this Python process would count the
    interpreter's pages from before its exec). `feed` writes the input."""
    with tempfile.NamedTemporaryFile() as report:
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report.name, exe],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        feed(proc.stdin)
        proc.stdin.close()
        output = proc.stdout.read()
        proc.stdout.close()
        if proc.wait() != 0:
            raise SystemExit("digitsum failed while measuring memory")
        with open(report.name, encoding="utf-8") as figures:
            return int(figures.read().split()[-1]), output


def feed_file(path):
    def feed(pipe):
        with open(path, "rb") as source:
            while block := source.read(MIB):
                pipe.write(block)
    return feed


def feed_two_tokens(token_size):
    def feed(pipe):
        block = b"7" * MIB
        for i in range(2):
            if i:
                pipe.write(b" ")
            for _ in range(token_size // MIB):
                pipe.write(block)
        pipe.write(b"\n")
    return feed


def micro_table(bench, smoke):
    """Runs the micro-benchmarks and prints each conversion against its
    standard-library baselines on the same texts."""
    command = [bench, "--benchmark_format=json", "--benchmark_filter=strtoint|from_chars|"
               "atoi|inttostr|to_chars|snprintf"]
    if smoke:
        command.append("--benchmark_min_time=0.01")
    else:
        command += ["--benchmark_repetitions=7", "--benchmark_report_aggregates_only=true"]
    report = json.loads(subprocess.run(command, stdout=subprocess.PIPE, check=True).stdout)
    times = {}
    labels = {}
    for entry in report["benchmarks"]:
        if entry.get("aggregate_name", "median") != "median":
            continue
        name, _, case = entry["run_name"].partition("/")
        times[(name, case)] = entry["real_time"]
        labels[(name, case)] = entry.get("label", "")
    print("Conversions, median ns per call (ratios: ours over the baseline)")
    print()
    print("| text | strtoint | std::atoi | std::from_chars | ratio | from_chars by value | ratio |")
    print("| --- | ---: | ---: | ---: | ---: | ---: | ---: |")
    for case in sorted({c for n, c in times if n == "BM_strtoint"}, key=int):
        ours = times[("BM_strtoint", case)]
        raw = times[("BM_from_chars", case)]
        by_value = times[("BM_from_chars_by_value", case)]
        text = labels[("BM_strtoint", case)]
        print(f"| `{text!r}` | {ours:.2f} | {times[('BM_atoi', case)]:.2f} | {raw:.2f} |"
              f" {ours / raw:.2f} | {by_value:.2f} | {ours / by_value:.2f} |")
    print()
    print("| value | inttostr | std::to_chars | ratio | snprintf |")
    print("| --- | ---: | ---: | ---: | ---: |")
    for case in sorted({c for n, c in times if n == "BM_inttostr"}, key=int):
        ours = times[("BM_inttostr", case)]
        theirs = times[("BM_to_chars", case)]
        value = labels[("BM_inttostr", case)]
        print(f"| {value} | {ours:.2f} | {theirs:.2f} | {ours / theirs:.2f} |"
              f" {times[('BM_snprintf', case)]:.2f} |")
    print()


def cpu_name():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--smoke", action="store_true", help="tiny inputs, few runs")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--micro", help="the digitsum_bench binary, to print its ratios too")
    args = parser.parse_args()
    if args.micro:
        micro_table(os.path.abspath(args.micro), args.smoke)
    exe = os.path.abspath(args.exe)
    scale = 100 if args.smoke else 1
    runs = 3 if args.smoke else max(7, args.runs)
    pipe_token = (4 if args.smoke else 256) * MIB

    # name, token sizes, kind, expected output (None: not checked)
    inputs = [
        ("12 34", None, None, b"55"),
        ("two 50 MB random-digit tokens", [50 * MB // scale] * 2, "random", b"2147483647"),
        ("two 50 MB all-'0' tokens", [50 * MB // scale] * 2, "zeros", b"0"),
        ("one 100 MB token and a 1-character one", [100 * MB // scale, 1], "random", None),
        ("two 5 MB random-digit tokens", [5 * MB // scale] * 2, "random", b"2147483647"),
    ]

    failed = False
    rows = []
    with tempfile.TemporaryDirectory(prefix="digitsum-bench-") as tmp:
        for index, (name, sizes, kind, expected) in enumerate(inputs):
            path = os.path.join(tmp, f"input{index}")
            if sizes is None:
                with open(path, "wb") as out:
                    out.write(name.encode() + b"\n")
            else:
                make_input(path, sizes, kind)
            # One warm-up run each brings the file into the page cache.
            run([exe], path)
            run(["wc", "-l"], path)
            ours, theirs = [], []
            for _ in range(runs):
                elapsed, output = run([exe], path)
                ours.append(elapsed)
                theirs.append(run(["wc", "-l"], path)[0])
                if expected is not None and output != expected:
                    print(f"wrong output on {name}: {output!r}", file=sys.stderr)
                    failed = True
            rss, _ = peak_rss(exe, feed_file(path))
            rows.append((name, os.path.getsize(path), statistics.median(ours),
                         statistics.median(theirs), rss))
            os.remove(path)

    base_rss = rows[0][4]
    print(f"digitsum on {cpu_name()}, {os.cpu_count()} cores; median of {runs} runs;"
          " input from a file in the page cache")
    if args.smoke:
        print("(smoke run: every input is 100 times smaller than its name says)")
    print()
    print("| input | bytes | digitsum ms | wc -l ms | ratio | peak RSS KiB | growth over `12 34` KiB |")
    print("| --- | ---: | ---: | ---: | ---: | ---: | ---: |")
    for name, size, ours, theirs, rss in rows:
        print(f"| {name} | {size} | {ours * 1e3:.1f} | {theirs * 1e3:.1f} |"
              f" {ours / theirs:.2f} | {rss} | {rss - base_rss} |")

    small_pipe_rss, _ = peak_rss(exe, lambda pipe: pipe.write(b"12 34\n"))
    big_pipe_rss, output = peak_rss(exe, feed_two_tokens(pipe_token))
    if output != b"2147483647":
        print(f"wrong output on piped input: {output!r}", file=sys.stderr)
        failed = True
    scaling = rows[1][2] / rows[4][2]
    worst = max(ours / theirs for _, _, ours, theirs, _ in rows[1:])
    print()
    print(f"- Scaling, 100 MB time over 10 MB time: {scaling:.2f}")
    print(f"- Worst ratio to wc -l on the large inputs: {worst:.2f}")
    print(f"- Peak RSS through a pipe: {small_pipe_rss} KiB for `12 34`,"
          f" {big_pipe_rss} KiB for two {pipe_token // MIB} MiB tokens"
          f" (growth {big_pipe_rss - small_pipe_rss} KiB)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
