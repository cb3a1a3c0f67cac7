"""Everything that measures one run: timed runs, spawned directly with no
shell in between and alternating within a row, killed where they do not
exit in time, and what they come to; the CPUs a run may use; the untimed
runs that count a run's threads (strace), its peak memory (/usr/bin/time)
and the bytes it read (/proc/<pid>/io); and the conditions a run may be
put under: one read stalled by the preloaded shim, for a while or for
ever, a CPU kept busy, a CPU quota from a cgroup the benchmark moves
itself into, and a cold page cache."""

import collections
import contextlib
import copy
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CAT = shutil.which("cat")
STRACE = shutil.which("strace")

# A run's wall time, CPU time (user and system) and output.
Run = collections.namedtuple("Run", "wall cpu output")


# The CPUs a run may use.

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


def one_cpu():
    """The lowest CPU this process may run on, for runs limited to it."""
    return {min(os.sched_getaffinity(0))}


def first_two_cpus():
    """The two lowest CPUs this process may run on."""
    return tuple(sorted(os.sched_getaffinity(0))[:2])


# Timed runs.

def spawn(command, stdin_fd, stdout_fd, env):
    """Starts `command` with the given standard input and output, by
    posix_spawn, which costs the timing far less than subprocess does."""
    actions = [(os.POSIX_SPAWN_DUP2, stdin_fd, 0), (os.POSIX_SPAWN_DUP2, stdout_fd, 1)]
    return os.posix_spawn(command[0], command, env, file_actions=actions)


def spawn_on(cpu, command, stdin_fd, stdout_fd, env):
    """spawn() with the child limited to one CPU."""
    with limited_to({cpu}):
        return spawn(command, stdin_fd, stdout_fd, env)


def reap(pid, bound=None):
    """Waits for the child `pid` to exit: its status and resource usage.
    With a `bound`, a child that has not exited within that many seconds
    is killed, and both are None."""
    if bound is not None:
        pidfd = os.pidfd_open(pid)
        try:
            exited, _, _ = select.select([pidfd], [], [], bound)
        finally:
            os.close(pidfd)
        if not exited:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            return None, None
    _, status, usage = os.wait4(pid, 0)
    return status, usage


def run_once(command, env, path, through_pipe, bound=None):
    """One run with `path` on standard input, read from the file itself or
    through `cat` and a pipe. Through a pipe the writer and the reader each
    run on a CPU of their own: whether the scheduler put them on one or two
    changed a row's time by a quarter from one run of the benchmark to the
    next. From a file, with a `bound`, a run that has not exited within that
    many seconds is killed: its times are None, its output what it printed."""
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
            status, usage = reap(pid)
            os.waitpid(feeder, 0)
        else:
            pid = spawn(command, source.fileno(), output.fileno(), env)
            status, usage = reap(pid, bound)
        elapsed = time.perf_counter() - start
        output.seek(0)
        if status is None:
            return Run(None, None, output.read())
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit(f"{command} failed on {path}")
        return Run(elapsed, usage.ru_utime + usage.ru_stime, output.read())


def alternate(commands, env, path, through_pipe, runs, bound=None, fill=True):
    """Runs the commands alternately, `runs` rounds after one warm-up
    round, or, with `fill`, more where a round is short: enough for a
    second of runs, at most 301 rounds, so that a short row is not left to
    a few runs' noise. For each command, its list of runs. With a `bound`
    (see run_once), a
    run that did not exit ends the rounds with its own, whose runs end
    each list; where that was the warm-up, the warm-up's runs are the
    lists."""
    results = [[] for _ in commands]

    def one_round():
        """One run of each command onto its list; False where one did not
        exit."""
        for result, command in zip(results, commands):
            result.append(run_once(command, env, path, through_pipe, bound))
        return all(result[-1].wall is not None for result in results)

    if not one_round():
        return results
    round_time = sum(result.pop().wall for result in results)
    if fill:
        runs = max(runs, min(301, int(1.0 / max(round_time, 1e-6))))
    for _ in range(runs):
        if not one_round():
            break
    return results


def alternate_on(cpus, commands, env, path, runs, bound=None, fill=True):
    """alternate() from a file with every command limited to `cpus` (all
    when None)."""
    with limited_to(cpus):
        return alternate(commands, env, path, False, runs, bound, fill)


# What a list of runs comes to.

def median(runs, field="wall"):
    """The median of one field of the runs: wall or cpu time."""
    return statistics.median(getattr(run, field) for run in runs)


def pairwise_ratio(runs, over):
    """The median of the wall-time ratios of the runs to those of `over`,
    round by round: a pair of alternating runs shares what the machine was
    doing meanwhile, which a ratio of two medians does not."""
    return statistics.median(run.wall / max(other.wall, 1e-9) for run, other in zip(runs, over))


def spread(runs):
    """The interquartile range of the wall times: how much one run's time
    wanders."""
    quartiles = statistics.quantiles([run.wall for run in runs], n=4)
    return quartiles[2] - quartiles[0]


# Untimed runs, each of its own: threads, peak memory, bytes read.

CREATED = re.compile(r"= [1-9][0-9]*$")


def threads_started(build, path, cpus):
    """How many threads one run on `cpus`, in the build's environment,
    started besides the main one; None without strace or for a Windows
    build."""
    if STRACE is None or build.windows:
        return None
    # A preload is the program's, given by strace to it alone: a 32-bit
    # build's library cannot load into strace itself.
    env = dict(build.env)
    preload = env.pop("LD_PRELOAD", None)
    preloading = ["-E", f"LD_PRELOAD={preload}"] if preload else []
    with tempfile.NamedTemporaryFile() as log, open(path, "rb") as source, limited_to(cpus):
        subprocess.run([STRACE, "-f", "-qq", "-e", "trace=clone,clone3", "-o", log.name]
                       + preloading + build.digitsum, stdin=source, stdout=subprocess.DEVNULL,
                       env=env, check=True)
        with open(log.name, encoding="utf-8") as lines:
            # A call that made a thread returns its id, on the call's line or
            # on the line where strace shows it resumed.
            return sum(1 for line in lines if "clone" in line and CREATED.search(line))


def threads_of(build, path, cpus):
    """The threads of one run, the main one included, or None where they
    cannot be counted."""
    started = threads_started(build, path, cpus)
    return None if started is None else started + 1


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


def bytes_read(command, env, path, cpus):
    """The bytes one run on `cpus` (all when None) read with read and pread
    calls, every thread's, with the file at `path` on standard input: the
    process's rchar, taken after it exits and before it is reaped. The
    dynamic loader's reads of the C library add a few KiB."""
    with open(path, "rb") as source, open(os.devnull, "wb") as output, limited_to(cpus):
        pid = spawn(command, source.fileno(), output.fileno(), env)
        os.waitid(os.P_PID, pid, os.WEXITED | os.WNOWAIT)
        with open(f"/proc/{pid}/io", encoding="ascii") as counts:
            fields = dict(line.split(": ") for line in counts.read().splitlines())
        os.waitpid(pid, 0)
    return int(fields["rchar"])


# A stalled read, by the benchmark's shim (stall_shim.c) preloaded into
# both programs.

# How long the stalled read sleeps, in ms, unless told otherwise; what the
# shim takes for a read that never returns.
STALL_MS = 300
FOREVER = "forever"


def stalled(build, offset, stall_ms=STALL_MS):
    """A copy of `build` whose runs preload the shim, so that the one read
    covering byte `offset` of standard input sleeps `stall_ms` first, or
    never returns where that is FOREVER; None where the build has no
    shim."""
    if build.stall_shim is None:
        return None
    preload = ":".join(filter(None, [build.stall_shim, build.env.get("LD_PRELOAD")]))
    stalling = copy.copy(build)
    stalling.env = dict(build.env, LD_PRELOAD=preload, STALL_AT=str(offset),
                        STALL_MS=str(stall_ms))
    return stalling


# A busy CPU: a process of the benchmark's own spinning on it.

@contextlib.contextmanager
def busy_loop(cpu):
    """Keeps `cpu` busy while the block runs: a process that spins on it
    alone, started before and killed after."""
    with limited_to({cpu}):
        spinner = subprocess.Popen([sys.executable, "-c", "while True: pass"])
    try:
        yield
    finally:
        spinner.kill()
        spinner.wait()


# A CPU quota: a cgroup of the benchmark's own, with the cpu controller's
# bandwidth limit, that the benchmark moves itself into so that every child
# it starts meanwhile inherits the quota.

class QuotaUnavailable(Exception):
    """Why this machine does not let the benchmark make the cgroup."""


def mounts():
    """(mount point, file system type, options) of each mount."""
    with open("/proc/self/mounts", encoding="utf-8") as lines:
        for line in lines:
            _, point, kind, options = line.split()[:4]
            yield point, kind, options.split(",")


def own_cgroups():
    """This process's cgroup path in each hierarchy, by its controllers
    (the empty string for the unified hierarchy)."""
    with open("/proc/self/cgroup", encoding="utf-8") as lines:
        return {controllers: path.strip() for _, controllers, path in
                (line.split(":", 2) for line in lines)}


def v1_place():
    """(the cgroup to make the new one in, the cgroup this process is in),
    both this process's cgroup under the cpu controller, or None where
    cgroup v1 has no cpu controller."""
    for point, kind, options in mounts():
        if kind == "cgroup" and "cpu" in options:
            for controllers, path in own_cgroups().items():
                if "cpu" in controllers.split(","):
                    own = point + path.rstrip("/")
                    return own, own
    return None


def v2_place():
    """(the cgroup whose children may have a cpu.max, the cgroup this
    process is in), or None: its own cgroup where the cpu controller is
    enabled for its children (the root), else its parent's."""
    for point, kind, _ in mounts():
        if kind == "cgroup2":
            own = point + own_cgroups().get("", "/").rstrip("/")
            for parent in (own, os.path.dirname(own)):
                if not parent.startswith(point):
                    continue
                with contextlib.suppress(OSError), \
                        open(os.path.join(parent, "cgroup.subtree_control"),
                             encoding="ascii") as enabled:
                    if "cpu" in enabled.read().split():
                        return parent, own
    return None


def write_value(path, value):
    with open(path, "w", encoding="ascii") as out:
        out.write(f"{value}\n")


def set_quota(folder, cpus, v1):
    """Lets the cgroup's tasks together run `cpus` CPUs' worth of time in
    every period."""
    if v1:
        with open(os.path.join(folder, "cpu.cfs_period_us"), encoding="ascii") as period:
            write_value(os.path.join(folder, "cpu.cfs_quota_us"), cpus * int(period.read()))
    else:
        with open(os.path.join(folder, "cpu.max"), encoding="ascii") as limit:
            period = int(limit.read().split()[1])
        write_value(os.path.join(folder, "cpu.max"), f"{cpus * period} {period}")


@contextlib.contextmanager
def quota_of(cpus):
    """Runs the benchmark, and so every child it starts meanwhile, under a
    quota of `cpus` CPUs, in a cgroup made for it, which is removed after
    the benchmark moves back to the cgroup it was in. Raises
    QuotaUnavailable, before anything is moved, where that cannot be."""
    v1 = v1_place()
    place = v1 if v1 is not None else v2_place()
    if place is None:
        raise QuotaUnavailable("no cgroup v1 cpu controller, and no cgroup v2 with the cpu "
                               "controller enabled for children")
    parent, own = place
    folder = os.path.join(parent, f"digitsum-bench-{os.getpid()}")
    try:
        os.mkdir(folder)
    except OSError as error:
        raise QuotaUnavailable(f"cannot make a cgroup in {parent}: {error.strerror}") from error
    try:
        try:
            set_quota(folder, cpus, v1 is not None)
            write_value(os.path.join(folder, "cgroup.procs"), os.getpid())
        except OSError as error:
            raise QuotaUnavailable(f"cannot set a quota in {folder} or move into it: "
                                   f"{error.strerror}") from error
        try:
            yield
        finally:
            write_value(os.path.join(own, "cgroup.procs"), os.getpid())
    finally:
        os.rmdir(folder)


# A cold page cache: the input's pages dropped before every run, so that
# each run reads the file from the disk.

def drop_pages(path):
    """Writes the file back, then asks the kernel to drop its cached pages."""
    with open(path, "rb") as source:
        os.fsync(source.fileno())
        os.posix_fadvise(source.fileno(), 0, 0, os.POSIX_FADV_DONTNEED)


def alternate_cold(cpus, commands, env, path, runs):
    """Like alternate_on(), but each run starts with the file's pages
    dropped, and there is no warm-up round, which would only warm the cache
    for nothing."""
    results = [[] for _ in commands]
    with limited_to(cpus):
        for _ in range(runs):
            for i, command in enumerate(commands):
                drop_pages(path)
                results[i].append(run_once(command, env, path, False))
    return results
