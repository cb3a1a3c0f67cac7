"""Which CPUs a run may use."""

import contextlib
import os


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
