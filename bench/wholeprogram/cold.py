"""Runs from a cold page cache: the input's pages dropped before every
run, so that each run reads the file from the disk."""

import os

from .cpus import limited_to
from .timing import run_once


def drop_pages(path):
    """Writes the file back, then asks the kernel to drop its cached pages."""
    with open(path, "rb") as source:
        os.fsync(source.fileno())
        os.posix_fadvise(source.fileno(), 0, 0, os.POSIX_FADV_DONTNEED)


def alternate_cold(cpus, commands, env, path, runs):
    """Like timing.alternate_on, but each run starts with the file's pages
    dropped, and there is no warm-up round, which would only warm the cache
    for nothing."""
    results = [[] for _ in commands]
    with limited_to(cpus):
        for _ in range(runs):
            for i, command in enumerate(commands):
                drop_pages(path)
                results[i].append(run_once(command, env, path, False))
    return results
