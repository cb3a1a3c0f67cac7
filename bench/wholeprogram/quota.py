"""A CPU quota for runs: a cgroup of the benchmark's own, with the cpu
controller's bandwidth limit, that the benchmark moves itself into so
that every child it starts meanwhile inherits the quota."""

import contextlib
import os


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


def write(path, value):
    with open(path, "w", encoding="ascii") as out:
        out.write(f"{value}\n")


def set_quota(folder, cpus, v1):
    """Lets the cgroup's tasks together run `cpus` CPUs' worth of time in
    every period."""
    if v1:
        with open(os.path.join(folder, "cpu.cfs_period_us"), encoding="ascii") as period:
            write(os.path.join(folder, "cpu.cfs_quota_us"), cpus * int(period.read()))
    else:
        with open(os.path.join(folder, "cpu.max"), encoding="ascii") as limit:
            period = int(limit.read().split()[1])
        write(os.path.join(folder, "cpu.max"), f"{cpus * period} {period}")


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
            write(os.path.join(folder, "cgroup.procs"), os.getpid())
        except OSError as error:
            raise QuotaUnavailable(f"cannot set a quota in {folder} or move into it: "
                                   f"{error.strerror}") from error
        try:
            yield
        finally:
            write(os.path.join(own, "cgroup.procs"), os.getpid())
    finally:
        os.rmdir(folder)
