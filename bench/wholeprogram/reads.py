"""The bytes a run read, from the kernel's count for the process, in a run
of its own, untimed."""

import os

from .cpus import limited_to
from .timing import spawn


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
