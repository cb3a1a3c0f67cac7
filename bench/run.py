#!/usr/bin/env python3
"""Whole-program benchmark: digitsum against its yardsticks.

Usage: bench/run.py [--smoke] [--runs N] [--startup-runs N] [--no-large]
                    [--versus BUILD_DIR] BUILD_DIR...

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
started. With --versus it also times the first build's program against
another build's, such as the same program without the hardening flags.
Every command is spawned directly, with no shell in between, and the
commands of one row alternate. Figures are for reading, not pass or fail:
the exit status is non-zero only when a run fails or prints a wrong value.

bench/micro.py prints the micro-benchmarks' figures.
"""

import argparse
import collections
import contextlib
import glob
import os
import shutil
import statistics
import subprocess
import sys
import re
import tempfile
import time

CAT = shutil.which("cat")
STRACE = shutil.which("strace")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINE_SERVER = os.path.join(ROOT, "cmake", "wine-server.sh")
MB = 1000 * 1000
GB = 1000 * MB
MIB = 1 << 20
CREATED = re.compile(r"= [1-9][0-9]*$")
# Under Wine the large inputs are this many times larger, so that their
# times stand well clear of Wine's own start-up and its noise.
WINE_SCALE = 8

# Bytes to draw random runs from.
ALPHABETS = {"digits": b"0123456789", "zeros": b"0", "spaces": b" \t\n\v\f\r"}

# An input shape: its name, its parts (literal bytes, or a kind and a size in
# bytes of a random run), and the value digitsum must print.
Shape = collections.namedtuple("Shape", "name parts expected")

SHAPES = [
    Shape("two 50 MB random-digit tokens",
          [("digits", 50 * MB), b" ", ("digits", 50 * MB), b"\n"], b"2147483647"),
    Shape("two 50 MB all-'0' tokens", [("zeros", 50 * MB), b" ", ("zeros", 50 * MB), b"\n"], b"0"),
    Shape("100 MB token and a 1-byte one", [("digits", 100 * MB), b" 7\n"], b"2147483647"),
    Shape("50 MB mixed white space, `12`, 50 MB more, `34`",
          [("spaces", 50 * MB), b"12", ("spaces", 50 * MB), b"34\n"], b"55"),
]
STARTUP = Shape("start-up on `12 34`", [b"12 34\n"], b"55")
# Large regular files, where several threads can read at once.
LARGE_SHAPES = [
    Shape("16 MB, two random-digit tokens",
          [("digits", 8 * MB), b" ", ("digits", 8 * MB), b"\n"], b"2147483647"),
    Shape("1 GB, two random-digit tokens",
          [("digits", GB // 2), b" ", ("digits", GB // 2), b"\n"], b"2147483647"),
    Shape("1 GB, white space, `12`, white space, `34`",
          [("spaces", GB // 2), b"12", ("spaces", GB // 2), b"34\n"], b"55"),
    Shape("4 GB, two random-digit tokens",
          [("digits", 2 * GB), b" ", ("digits", 2 * GB), b"\n"], b"2147483647"),
]

# A run's wall time, CPU time (user and system) and output.
Run = collections.namedtuple("Run", "wall cpu output")


def write_run(out, kind, size):
    alphabet = ALPHABETS[kind]
    table = bytes(alphabet[i % len(alphabet)] for i in range(256))
    left = size
    while left > 0:
        n = min(4 * MIB, left)
        out.write(os.urandom(n).translate(table))
        left -= n


class Inputs:
    """The input files, each made once per size and kept for every build."""

    def __init__(self, folder):
        self.folder = folder
        self.paths = {}

    def path(self, shape, scale):
        key = (shape.name, scale)
        if key not in self.paths:
            path = os.path.join(self.folder, f"input{len(self.paths)}")
            with open(path, "wb") as out:
                for part in shape.parts:
                    if isinstance(part, bytes):
                        out.write(part)
                    else:
                        kind, size = part
                        write_run(out, kind, int(size * scale))
                # Written back before any timing: the kernel's writeback of
                # gigabytes would share the memory and CPUs with the runs.
                out.flush()
                os.fsync(out.fileno())
            self.paths[key] = path
        return self.paths[key]


def spawn(command, stdin_fd, stdout_fd, env):
    """Starts `command` with the given standard input and output, by
    posix_spawn, which costs the timing far less than subprocess does."""
    actions = [(os.POSIX_SPAWN_DUP2, stdin_fd, 0), (os.POSIX_SPAWN_DUP2, stdout_fd, 1)]
    return os.posix_spawn(command[0], command, env, file_actions=actions)


@contextlib.contextmanager
def limited_to(cpus):
    """Limits this process, and so every child it starts meanwhile, to `cpus`
    (all its CPUs when None)."""
    allowed = os.sched_getaffinity(0)
    os.sched_setaffinity(0, cpus or allowed)
    try:
        yield
    finally:
        os.sched_setaffinity(0, allowed)


def spawn_on(cpu, command, stdin_fd, stdout_fd, env):
    """spawn() with the child limited to one CPU."""
    with limited_to({cpu}):
        return spawn(command, stdin_fd, stdout_fd, env)


def run_once(command, env, path, through_pipe):
    """One run with `path` on standard input, read from the file itself or
    through `cat` and a pipe. Through a pipe the writer and the reader each
    run on a CPU of their own: whether the scheduler put them on one or two
    changed a row's time by a quarter from one run of the benchmark to the
    next."""
    with open(path, "rb") as source, tempfile.TemporaryFile() as output:
        start = time.perf_counter()
        if through_pipe:
            read_end, write_end = os.pipe()
            cpus = sorted(os.sched_getaffinity(0))
            writer_cpu, reader_cpu = cpus[0], cpus[min(1, len(cpus) - 1)]
            feeder = spawn_on(writer_cpu, [CAT, path], source.fileno(), write_end, env)
            os.close(write_end)
            pid = spawn_on(reader_cpu, command, read_end, output.fileno(), env)
            os.close(read_end)
            _, status, usage = os.wait4(pid, 0)
            os.waitpid(feeder, 0)
        else:
            pid = spawn(command, source.fileno(), output.fileno(), env)
            _, status, usage = os.wait4(pid, 0)
        elapsed = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit(f"{command} failed on {path}")
        output.seek(0)
        return Run(elapsed, usage.ru_utime + usage.ru_stime, output.read())


def alternate(commands, env, path, through_pipe, runs):
    """Runs the commands alternately, `runs` rounds after one warm-up
    round, or more where a round is short: enough for a second of runs, at
    most 301 rounds, so that a short row is not left to a few runs' noise.
    For each command, its list of runs."""
    warm_up = [run_once(command, env, path, through_pipe) for command in commands]
    round_time = sum(run.wall for run in warm_up)
    runs = max(runs, min(301, int(1.0 / max(round_time, 1e-6))))
    results = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            results[i].append(run_once(command, env, path, through_pipe))
    return results


def median(runs, field="wall"):
    return statistics.median(getattr(run, field) for run in runs)


def spread(runs):
    """The interquartile range of the wall times: how much one run's time
    wanders."""
    quartiles = statistics.quantiles([run.wall for run in runs], n=4)
    return quartiles[2] - quartiles[0]


class Build:
    """One build folder: the program and its yardsticks, and how to run them,
    with an environment of its own (a Windows build's Wine prefix)."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.name = os.path.basename(self.folder)
        self.windows = os.path.exists(self.path("digitsum.exe"))
        suffix = ".exe" if self.windows else ""
        self.emulator = []
        self.env = dict(os.environ)
        if self.windows:
            wine = shutil.which("wine") or shutil.which("wine-stable")
            if wine is None:
                raise SystemExit("a Windows build needs wine")
            self.emulator = [wine]
            self.env.update(WINEDEBUG="-all", WINEPREFIX=self.path("wineprefix-bench"))
        self.digitsum = self.command("digitsum" + suffix)
        self.limit = self.command("reading_limit" + suffix)
        self.smallest = self.command("smallest" + suffix)
        self.smallest_static = None if self.windows else self.command("smallest_static")
        self.sequential = None if self.windows else self.command("digitsum_sequential")

    def path(self, name):
        return os.path.join(self.folder, name)

    def command(self, name):
        if not os.path.exists(self.path(name)):
            raise SystemExit(f"{self.path(name)} is missing: build the bench presets first")
        return self.emulator + [self.path(name)]

    def describe(self):
        """The build's name, compiler and flags, and where it runs."""
        cache = {}
        with open(self.path("CMakeCache.txt"), encoding="utf-8") as lines:
            for line in lines:
                name, _, value = line.partition("=")
                cache[name.split(":")[0]] = value.strip()
        compiler = cache.get("CMAKE_CXX_COMPILER", "")
        # A toolchain file names the compiler outside the cache; CMake writes
        # what it found into the build's compiler file.
        for found in glob.glob(self.path("CMakeFiles/*/CMakeCXXCompiler.cmake")):
            with open(found, encoding="utf-8") as lines:
                match = re.search(r'set\(CMAKE_CXX_COMPILER "([^"]*)"\)', lines.read())
                compiler = match.group(1) if match else compiler
        version = subprocess.run([compiler, "--version"], stdout=subprocess.PIPE, text=True,
                                 check=False).stdout if os.path.isabs(compiler) else ""
        what = version.splitlines()[0] if version else compiler or "the default compiler"
        flags = cache.get("CMAKE_CXX_FLAGS", "")
        where = "under Wine" if self.windows else "native"
        return f"{self.name}: {what}{' ' + flags if flags else ''}; {where}"

    def wine_server(self, action):
        """Starts or stops the one wineserver that all runs of a Windows
        build share, so that each run pays only Wine's start-up."""
        if self.windows:
            os.makedirs(self.env["WINEPREFIX"], exist_ok=True)
            subprocess.run(["sh", WINE_SERVER, action, self.emulator[0]], env=self.env, check=False)

    def __enter__(self):
        self.wine_server("start")
        return self

    def __exit__(self, *_):
        self.wine_server("stop")


def check(name, output, expected):
    if output != expected:
        print(f"wrong output on {name}: {output!r}", file=sys.stderr)
        return False
    return True


def startup(build, inputs, runs):
    """Start-up on `12 34`: the program against the smallest programs (and
    the reading limit, whose start-up a Windows build's large-input times
    leave out), over `runs` alternating rounds. Returns the program's runs,
    the reading limit's, and whether the value was right."""
    path = inputs.path(STARTUP, 1)
    rows = [("digitsum", build.digitsum), ("smallest C program, C library shared", build.smallest)]
    if build.smallest_static:
        rows.append(("smallest C program, static", build.smallest_static))
    rows.append(("reading limit", build.limit))
    results = alternate([command for _, command in rows], build.env, path, False, runs)
    ours = results[0]
    print(f"Start-up on `12 34`, median of {runs} alternating runs (ratio: digitsum over each):")
    print()
    print("| program | median ms | interquartile range ms | ratio |")
    print("| --- | ---: | ---: | ---: |")
    for (label, _), runs_of in zip(rows, results):
        print(f"| {label} | {median(runs_of) * 1e3:.3f} | {spread(runs_of) * 1e3:.3f} |"
              f" {median(ours) / median(runs_of):.3f} |")
    print()
    return ours, results[-1], check(STARTUP.name, ours[-1].output, STARTUP.expected)


def throughput(build, inputs, scale, runs, ours_start, limit_start):
    """The four shapes from a file and through a pipe, against the reading
    limit. Under Wine each time is taken beyond its program's start-up, and
    a time that the start-up's own spread could swallow is not printed."""
    ok = True
    input_scale = scale * (WINE_SCALE if build.windows else 1)
    # Under Wine a time beyond start-up shorter than two interquartile
    # ranges of a start-up is left to noise.
    floor = 2 * max(spread(ours_start), spread(limit_start)) if build.windows else 0.0
    print("| input | from | bytes | digitsum ms | reading limit ms | ratio |")
    print("| --- | --- | ---: | ---: | ---: | ---: |")
    worst = None
    for shape in SHAPES:
        path = inputs.path(shape, input_scale)
        size = os.path.getsize(path)
        for through_pipe in (False, True):
            ours, limit = alternate([build.digitsum, build.limit], build.env, path, through_pipe,
                                    runs)
            ok = check(shape.name, ours[-1].output, shape.expected) and ok
            ours_ms, limit_ms = median(ours), median(limit)
            if build.windows:
                ours_ms -= median(ours_start)
                limit_ms -= median(limit_start)
            source = "pipe" if through_pipe else "file"
            if min(ours_ms, limit_ms) <= floor:
                print(f"| {shape.name} | {source} | {size} | too small to time under Wine"
                      f" | | |")
                continue
            ratio = ours_ms / limit_ms
            worst = ratio if worst is None else max(worst, ratio)
            print(f"| {shape.name} | {source} | {size} | {ours_ms * 1e3:.1f} |"
                  f" {limit_ms * 1e3:.1f} | {ratio:.2f} |")
    print()
    if worst is not None:
        print(f"- Worst ratio: {worst:.2f}")
    return ok


def threads_started(build, path, cpus):
    """How many threads one run on `cpus` started besides the main one,
    counted by strace in an untimed run; None without strace."""
    if STRACE is None or build.windows:
        return None
    with tempfile.NamedTemporaryFile() as log, open(path, "rb") as source, limited_to(cpus):
        subprocess.run([STRACE, "-f", "-qq", "-e", "trace=clone,clone3", "-o", log.name]
                       + build.digitsum, stdin=source, stdout=subprocess.DEVNULL, check=True)
        with open(log.name, encoding="utf-8") as lines:
            # A call that made a thread returns its id, on the call's line or
            # on the line where strace shows it resumed.
            return sum(1 for line in lines if "clone" in line and CREATED.search(line))


def one_cpu():
    """The lowest CPU this process may run on, for runs limited to it."""
    return {min(os.sched_getaffinity(0))}


def alternate_on(cpus, commands, env, path, runs):
    """alternate() with every command limited to `cpus` (all when None)."""
    with limited_to(cpus):
        return alternate(commands, env, path, False, runs)


def large_files(build, inputs, scale, runs):
    """Large regular files: the program against the reading limit and
    against the same program built to read every input as a stream, with
    the CPU time of each and the threads the program started. The last rows
    are where threads cannot pay: a small file, and a run on one CPU."""
    ok = True
    print("Regular files (in the page cache) on standard input; ratios: digitsum over each:")
    print()
    print("| input | bytes | threads | digitsum ms | reading limit ms | ratio | sequential ms |"
          " ratio | digitsum CPU ms | sequential CPU ms | CPU ratio | digitsum peak RSS KiB |")
    print("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
    rows = [(shape, scale, None, shape.name) for shape in LARGE_SHAPES]
    rows.append((STARTUP, 1, None, "`12 34`, from a file"))
    rows.append((LARGE_SHAPES[1], scale, one_cpu(), LARGE_SHAPES[1].name + ", on one CPU"))
    for shape, shape_scale, cpus, label in rows:
        path = inputs.path(shape, shape_scale)
        size = os.path.getsize(path)
        ours, limit, sequential = alternate_on(
            cpus, [build.digitsum, build.limit, build.sequential], build.env, path, runs)
        ok = check(label, ours[-1].output, shape.expected) and ok
        ok = check(label, sequential[-1].output, shape.expected) and ok
        started = threads_started(build, path, cpus)
        threads = "?" if started is None else started + 1  # the main thread too
        print(f"| {label} | {size} | {threads} | {median(ours) * 1e3:.2f} |"
              f" {median(limit) * 1e3:.2f} | {median(ours) / median(limit):.2f} |"
              f" {median(sequential) * 1e3:.2f} | {median(ours) / median(sequential):.3f} |"
              f" {median(ours, 'cpu') * 1e3:.1f} | {median(sequential, 'cpu') * 1e3:.1f} |"
              f" {median(ours, 'cpu') / max(median(sequential, 'cpu'), 1e-9):.2f} |"
              f" {peak_rss_file(build.digitsum, path)} |")
    print()
    return ok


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
    print()
    return ok


def bench_versus(build, other, inputs, args):
    """Prints one build's program against another's, side by side on the
    same inputs: what a difference between the builds costs."""
    print(f"### {build.name} against {other.name}")
    print()
    print(f"| input | {build.name} ms | {other.name} ms | ratio |")
    print("| --- | ---: | ---: | ---: |")
    for shape in SHAPES + [STARTUP]:
        path = inputs.path(shape, args.scale if shape is not STARTUP else 1)
        rounds = args.runs if shape is not STARTUP else args.startup_runs
        ours, theirs = alternate([build.digitsum, other.digitsum], build.env, path, False, rounds)
        print(f"| {shape.name} | {median(ours) * 1e3:.2f} | {median(theirs) * 1e3:.2f} |"
              f" {median(ours) / median(theirs):.2f} |")
    print()


def peak_rss(command, source=None, feed=None):
    """Peak RSS in KiB of one run, and its output, from /usr/bin/time, which
    starts the program from its own small image. Standard input is the file
    `source`, or a pipe that `feed` writes the input into."""
    with tempfile.NamedTemporaryFile() as report:
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                                stdin=source or subprocess.PIPE, stdout=subprocess.PIPE)
        if feed:
            feed(proc.stdin)
            proc.stdin.close()
        output = proc.stdout.read()
        proc.stdout.close()
        if proc.wait() != 0:
            raise SystemExit("digitsum failed while measuring memory")
        with open(report.name, encoding="utf-8") as figures:
            return int(figures.read().split()[-1]), output


def peak_rss_file(command, path):
    """Peak RSS in KiB of one run with the file at `path` on standard input."""
    with open(path, "rb") as source:
        return peak_rss(command, source=source)[0]


def memory_growth(build, scale):
    token = int(256 * MIB * scale)

    def two_tokens(pipe):
        block = b"7" * MIB
        for i in range(2):
            if i:
                pipe.write(b" ")
            for _ in range(max(1, token // MIB)):
                pipe.write(block)
        pipe.write(b"\n")

    small, _ = peak_rss(build.digitsum, feed=lambda pipe: pipe.write(b"12 34\n"))
    large, output = peak_rss(build.digitsum, feed=two_tokens)
    print(f"- Peak RSS through a pipe: {small} KiB for `12 34`, {large} KiB for two"
          f" {max(1, token // MIB)} MiB tokens (growth {large - small} KiB)")
    return check("piped tokens", output, b"2147483647")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs="+", help="build folders of the bench presets")
    parser.add_argument("--smoke", action="store_true", help="small inputs, few runs")
    parser.add_argument("--runs", type=int, default=11, help="rounds on each large input")
    parser.add_argument("--startup-runs", type=int, default=501, help="rounds on `12 34`")
    parser.add_argument("--no-large", dest="large", action="store_false",
                        help="leave out the large files (up to 4 GB)")
    parser.add_argument("--versus", metavar="BUILD_DIR",
                        help="also time the first build's program against this one's")
    args = parser.parse_args()
    builds = [Build(folder) for folder in args.builds]
    args.scale = 0.01 if args.smoke else 1
    if args.smoke:
        args.runs, args.startup_runs = 3, 31
    print(f"Median of {args.runs} runs on each large input, {args.startup_runs} on `12 34`;"
          " the commands of a row alternate.")
    if args.smoke:
        print("(smoke run: every input is 100 times smaller than its name says)")
    print()
    ok = True
    with tempfile.TemporaryDirectory(prefix="digitsum-bench-") as tmp:
        inputs = Inputs(tmp)
        for build in builds:
            with build:
                ok = bench_build(build, inputs, args) and ok
        if args.versus:
            bench_versus(builds[0], Build(args.versus), inputs, args)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
