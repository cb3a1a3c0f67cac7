"""Peak memory of one run, from /usr/bin/time, untimed."""

import subprocess
import tempfile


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
