"""The threads a run started, counted by strace in a run of its own,
untimed."""

import re
import shutil
import subprocess
import tempfile

from .cpus import limited_to

STRACE = shutil.which("strace")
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


def threads_cell(row):
    """A table's cell: the threads of one untimed run of the row's build on
    its input and CPUs, the main one included, or ? where they cannot be
    counted."""
    started = threads_started(row.build, row.path, row.cpus)
    return "?" if started is None else started + 1
