#!/usr/bin/env python3
"""Whole-program benchmark: digitsum against the reading limit.

Usage: bench/run.py [--smoke] [--runs N] [--versus BUILD_DIR] BUILD_DIR...

Each BUILD_DIR is one build of the program (a `bench*` preset), which holds
digitsum and its yardsticks built with the same compiler: reading_limit,
which reads standard input in 64 KiB blocks and looks at every byte once,
and reading_limit_static, the same linked statically, for start-up. A
Windows build (digitsum.exe) runs under Wine, and its times are taken beyond
each program's start-up, on inputs four times larger.

For each build it prints one table: every input shape from a file and
through a pipe, and start-up, as median wall times and the ratio to the
yardstick, measured alternately in one run. On Linux it then feeds two large
tokens through a pipe and reports the growth of peak memory. With --versus
it also times the first build's program against another build's, such as
the same program without the hardening flags. Figures are for
reading, not pass or fail: the exit status is non-zero only when a run fails
or prints a wrong value.

bench/micro.py prints the micro-benchmarks' figures.
"""

import argparse
import collections
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CAT = shutil.which("cat")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINE_SERVER = os.path.join(ROOT, "cmake", "wine-server.sh")
MB = 1000 * 1000
MIB = 1 << 20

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

def write_run(out, kind, size):
    alphabet = ALPHABETS[kind]
    table = bytes(alphabet[i % len(alphabet)] for i in range(256))
    left = size
    while left > 0:
        n = min(4 * MIB, left)
        out.write(os.urandom(n).translate(table))
        left -= n


def make_input(path, parts, scale):
    with open(path, "wb") as out:
        for part in parts:
            if isinstance(part, bytes):
                out.write(part)
            else:
                kind, size = part
                write_run(out, kind, int(size * scale))


def spawn(command, stdin_fd, stdout_fd, env):
    """Starts `command` with the given standard input and output, by
    posix_spawn, which costs the timing far less than subprocess does."""
    actions = [(os.POSIX_SPAWN_DUP2, stdin_fd, 0), (os.POSIX_SPAWN_DUP2, stdout_fd, 1)]
    return os.posix_spawn(command[0], command, env, file_actions=actions)


def run_once(command, env, path, through_pipe):
    """Wall seconds and output of one run with `path` on standard input,
    read from the file itself or through `cat` and a pipe."""
    with open(path, "rb") as source, tempfile.TemporaryFile() as output:
        start = time.perf_counter()
        if through_pipe:
            read_end, write_end = os.pipe()
            feeder = spawn([CAT, path], source.fileno(), write_end, env)
            os.close(write_end)
            pid = spawn(command, read_end, output.fileno(), env)
            os.close(read_end)
            status = os.waitpid(pid, 0)[1]
            os.waitpid(feeder, 0)
        else:
            status = os.waitpid(spawn(command, source.fileno(), output.fileno(), env), 0)[1]
        elapsed = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit(f"{command} failed on {path}")
        output.seek(0)
        return elapsed, output.read()


def median_times(commands, env, path, through_pipe, runs):
    """Median wall seconds of each command, run alternately after one
    warm-up run each, and each one's output."""
    times = [[] for _ in commands]
    outputs = [run_once(command, env, path, through_pipe)[1] for command in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            elapsed, output = run_once(command, env, path, through_pipe)
            times[i].append(elapsed)
            outputs[i] = output
    return [statistics.median(t) for t in times], outputs


class Build:
    """One build folder: the program and its yardsticks, and how to run them,
    with an environment of its own (a Windows build's Wine prefix)."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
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
        self.static_limit = self.command("reading_limit_static" + suffix)

    def path(self, name):
        return os.path.join(self.folder, name)

    def command(self, name):
        if not os.path.exists(self.path(name)):
            raise SystemExit(f"{self.path(name)} is missing: build the bench presets first")
        return self.emulator + [self.path(name)]

    def describe(self):
        cache = {}
        with open(self.path("CMakeCache.txt"), encoding="utf-8") as lines:
            for line in lines:
                name, _, value = line.partition("=")
                cache[name.split(":")[0]] = value.strip()
        compiler = cache.get("CMAKE_CXX_COMPILER") or os.path.basename(
            cache.get("CMAKE_TOOLCHAIN_FILE", "")) or "the default compiler"
        version = subprocess.run([compiler, "--version"], stdout=subprocess.PIPE, text=True,
                                 check=False).stdout if os.path.isabs(compiler) else ""
        what = version.splitlines()[0] if version else compiler
        flags = cache.get("CMAKE_CXX_FLAGS", "")
        where = "under Wine, times beyond each program's start-up" if self.windows else "native"
        return f"{os.path.basename(self.folder)}: {what}{' ' + flags if flags else ''}; {where}"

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

def bench_build(build, tmp, scale, runs):
    """Prints the table of one build; returns False when a value was wrong."""
    ok = True
    measured = []
    input_scale = scale * (4 if build.windows else 1)
    for index, shape in enumerate(SHAPES):
        path = os.path.join(tmp, f"input{index}")
        make_input(path, shape.parts, input_scale)
        size = os.path.getsize(path)
        for through_pipe in (False, True):
            (ours, limit), outputs = median_times([build.digitsum, build.limit], build.env, path,
                                                  through_pipe, runs)
            if outputs[0] != shape.expected:
                print(f"wrong output on {shape.name}: {outputs[0]!r}", file=sys.stderr)
                ok = False
            measured.append((shape.name, "pipe" if through_pipe else "file", size, ours, limit))
        os.remove(path)

    # Start-up, after the large inputs, when Wine has settled: three times
    # the runs, as each is short. Against the static yardstick; under Wine
    # each program's own start-up is what its rows above leave out.
    startup_path = os.path.join(tmp, "startup")
    make_input(startup_path, STARTUP.parts, 1)
    (ours_start, limit_start, dynamic_start), outputs = median_times(
        [build.digitsum, build.static_limit, build.limit], build.env, startup_path, False,
        3 * runs)
    if outputs[0] != STARTUP.expected:
        print(f"wrong output on {STARTUP.name}: {outputs[0]!r}", file=sys.stderr)
        ok = False
    rows = [(name, source, size, ours - ours_start, limit - dynamic_start) if build.windows else
            (name, source, size, ours, limit) for name, source, size, ours, limit in measured]
    rows.append((STARTUP.name, "file", 6, ours_start, limit_start))

    print(f"### {build.describe()}")
    print()
    print("| input | from | bytes | digitsum ms | reading limit ms | ratio |")
    print("| --- | --- | ---: | ---: | ---: | ---: |")
    for name, source, size, ours, limit in rows:
        print(f"| {name} | {source} | {size} | {ours * 1e3:.1f} | {limit * 1e3:.1f} |"
              f" {ours / limit:.2f} |")
    worst = max(ours / limit for _, _, _, ours, limit in rows[:-1])
    print()
    print(f"- Worst ratio on the large inputs: {worst:.2f}")
    if not build.windows:
        print(f"- Start-up is against the static reading limit; the dynamically linked one"
              f" starts in {dynamic_start * 1e3:.2f} ms ({ours_start / dynamic_start:.2f}x)")
        ok = memory_growth(build, scale) and ok
    print()
    return ok


def bench_versus(build, other, tmp, scale, runs):
    """Prints one build's program against another's, side by side on the
    same inputs: what a difference between the builds costs."""
    print(f"### {os.path.basename(build.folder)} against {os.path.basename(other.folder)}")
    print()
    print(f"| input | {os.path.basename(build.folder)} ms | {os.path.basename(other.folder)} ms"
          " | ratio |")
    print("| --- | ---: | ---: | ---: |")
    for index, shape in enumerate(SHAPES + [STARTUP]):
        path = os.path.join(tmp, f"versus{index}")
        make_input(path, shape.parts, scale)
        rounds = runs if shape is not STARTUP else 3 * runs
        (ours, theirs), _ = median_times([build.digitsum, other.digitsum], build.env, path, False,
                                         rounds)
        print(f"| {shape.name} | {ours * 1e3:.2f} | {theirs * 1e3:.2f} | {ours / theirs:.2f} |")
        os.remove(path)
    print()


def peak_rss(command, feed):
    """Peak RSS in KiB of one run, from /usr/bin/time, which starts the program
    from its own small image. `feed` writes the input into a pipe."""
    with tempfile.NamedTemporaryFile() as report:
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        feed(proc.stdin)
        proc.stdin.close()
        output = proc.stdout.read()
        proc.stdout.close()
        if proc.wait() != 0:
            raise SystemExit("digitsum failed while measuring memory")
        with open(report.name, encoding="utf-8") as figures:
            return int(figures.read().split()[-1]), output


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

    small, _ = peak_rss(build.digitsum, lambda pipe: pipe.write(b"12 34\n"))
    large, output = peak_rss(build.digitsum, two_tokens)
    print(f"- Peak RSS through a pipe: {small} KiB for `12 34`, {large} KiB for two"
          f" {max(1, token // MIB)} MiB tokens (growth {large - small} KiB)")
    if output != b"2147483647":
        print(f"wrong output on piped tokens: {output!r}", file=sys.stderr)
        return False
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs="+", help="build folders of the bench presets")
    parser.add_argument("--smoke", action="store_true", help="tiny inputs, few runs")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--versus", metavar="BUILD_DIR",
                        help="also time the first build's program against this one's")
    args = parser.parse_args()
    builds = [Build(folder) for folder in args.builds]
    scale = 0.01 if args.smoke else 1
    runs = 3 if args.smoke else args.runs
    print(f"Median of {runs} runs each; the program and its yardstick alternate.")
    if args.smoke:
        print("(smoke run: every input is 100 times smaller than its name says)")
    print()
    ok = True
    with tempfile.TemporaryDirectory(prefix="digitsum-bench-") as tmp:
        for build in builds:
            with build:
                ok = bench_build(build, tmp, scale, runs) and ok
        if args.versus:
            bench_versus(builds[0], Build(args.versus), tmp, scale, runs)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
