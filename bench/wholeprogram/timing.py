"""Timed runs: each command spawned directly, with no shell in between, and
the commands of one row alternating."""

import collections
import os
import shutil
import tempfile
import time

from .cpus import limited_to

CAT = shutil.which("cat")

# A run's wall time, CPU time (user and system) and output.
Run = collections.namedtuple("Run", "wall cpu output")


def spawn(command, stdin_fd, stdout_fd, env):
    """Starts `command` with the given standard input and output, by
    posix_spawn, which costs the timing far less than subprocess does."""
    actions = [(os.POSIX_SPAWN_DUP2, stdin_fd, 0), (os.POSIX_SPAWN_DUP2, stdout_fd, 1)]
    return os.posix_spawn(command[0], command, env, file_actions=actions)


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


def alternate_on(cpus, commands, env, path, runs):
    """alternate() from a file with every command limited to `cpus` (all
    when None)."""
    with limited_to(cpus):
        return alternate(commands, env, path, False, runs)
