"""The input files, each written once per shape and scale and kept for
every build."""

import os

from .sizes import MIB

# Bytes to draw random runs from.
ALPHABETS = {"digits": b"0123456789", "zeros": b"0", "spaces": b" \t\n\v\f\r",
             "letters": b"abcdefghijklmnopqrstuvwxyz-+."}


def write_run(out, kind, size):
    """Writes `size` random bytes of the alphabet `kind`."""
    alphabet = ALPHABETS[kind]
    table = bytes(alphabet[i % len(alphabet)] for i in range(256))
    left = size
    while left > 0:
        n = min(4 * MIB, left)
        out.write(os.urandom(n).translate(table))
        left -= n


class Inputs:
    """The input files in `folder`, each made on first use."""

    def __init__(self, folder):
        self.folder = folder
        self.paths = {}

    def path(self, shape, scale):
        """The file of `shape` with each random run `scale` times its size;
        a hole ends it."""
        key = (shape.name, scale)
        if key not in self.paths:
            path = os.path.join(self.folder, f"input{len(self.paths)}")
            with open(path, "wb") as out:
                for part in shape.parts:
                    if isinstance(part, bytes):
                        out.write(part)
                    elif part[0] == "hole":
                        # Nothing is written: the file only grows to its
                        # size, and reads the rest as NUL bytes.
                        out.truncate(part[1])
                    else:
                        kind, size = part
                        write_run(out, kind, int(size * scale))
                # Written back before any timing: the kernel's writeback of
                # gigabytes would share the memory and CPUs with the runs.
                out.flush()
                os.fsync(out.fileno())
            self.paths[key] = path
        return self.paths[key]
