"""What the benchmark reads: the byte units, the input shapes and the
value the program must print on each, and each shape's file, written once
for every build."""

import collections
import os

# Byte units: decimal for the sizes input shapes are named by, binary for
# blocks and tokens.
MB = 1000 * 1000
GB = 1000 * MB
MIB = 1 << 20
GIB = 1 << 30
TIB = 1 << 40

# An input shape: its name, its parts (literal bytes, or a kind and a size in
# bytes of a random run, the kinds being those of ALPHABETS below, or a hole
# that grows the file to a size in bytes that is never scaled, the parts
# after it written from there), and the value digitsum must print.
Shape = collections.namedtuple("Shape", "name parts expected")

# Timed from a file and through a pipe.
SHAPES = [
    Shape("two 50 MB random-digit tokens",
          [("digits", 50 * MB), b" ", ("digits", 50 * MB), b"\n"], b"2147483647"),
    Shape("two 50 MB all-'0' tokens", [("zeros", 50 * MB), b" ", ("zeros", 50 * MB), b"\n"], b"0"),
    Shape("100 MB token and a 1-byte one", [("digits", 100 * MB), b" 7\n"], b"2147483647"),
    Shape("50 MB mixed white space, `12`, 50 MB more, `34`",
          [("spaces", 50 * MB), b"12", ("spaces", 50 * MB), b"34\n"], b"55"),
]
STARTUP = Shape("start-up on `12 34`", [b"12 34\n"], b"55")
# Large regular files, where several threads can read at once.
LARGE_SHAPES = [
    Shape("16 MB, two random-digit tokens",
          [("digits", 8 * MB), b" ", ("digits", 8 * MB), b"\n"], b"2147483647"),
    Shape("1 GB, two random-digit tokens",
          [("digits", GB // 2), b" ", ("digits", GB // 2), b"\n"], b"2147483647"),
    Shape("1 GB, white space, `12`, white space, `34`",
          [("spaces", GB // 2), b"12", ("spaces", GB // 2), b"34\n"], b"55"),
    Shape("4 GB, two random-digit tokens",
          [("digits", 2 * GB), b" ", ("digits", 2 * GB), b"\n"], b"2147483647"),
]

# The sizes the program's reader reads a large file in, as the build's
# reader_sizes prints them (from src/read/read_plan.hpp): every read asks
# for a block; the first `alone` bytes are read in order, then threads take
# chunks of `chunk` bytes, chunk k starting at alone + k * chunk in a file
# read from its start; `ramp` chunks may be taken before any is joined.
Reader = collections.namedtuple("Reader", "block alone chunk ramp")


def chunk_start(reader, k):
    """Where chunk k starts in a file read from its start."""
    return reader.alone + k * reader.chunk


def settled_shapes(reader):
    """Large files whose tokens settle deep in them, or early, followed by a
    long run that nobody needs: the program should read no further than
    the stream does."""
    deep = chunk_start(reader, 12)
    at_deep = f"at chunk 12's start, {deep / MIB:g} MiB in"
    return [
        Shape("2 GB: `12`, 1.5 GB of white space, `34`, 0.5 GB of letters",
              [b"12", ("spaces", 3 * GB // 4 * 2), b"34 ", ("letters", GB // 2)], b"55"),
        Shape("2 GB: `12`, a 1.5 GB token, 0.5 GB of letters",
              [b"12 ", ("digits", 3 * GB // 4 * 2), b" ", ("letters", GB // 2)], b"2147483647"),
        Shape(f"2 GB: `12`, a 1.4 GB token {at_deep}, then letters",
              [("spaces", deep - 3), b"12 ", ("digits", 14 * GB // 10), b" ",
               ("letters", GB // 2)], b"2147483647"),
        Shape(f"2 GB: `12 34` {at_deep}, then letters",
              [("spaces", deep), b"12 34 ", ("letters", 19 * GB // 10)], b"55"),
        Shape("2 GB: `12 34` 1 MB in, then letters",
              [("spaces", MB), b"12 34 ", ("letters", 2 * GB)], b"55"),
        Shape("2 GB: `12 34 7`, then letters",
              [b"12 34 7 ", ("letters", 2 * GB)], b"55"),
    ]


# Files read under other conditions: a stalled read, a CPU quota, a cold
# page cache. A sparse file's hole reads as NUL bytes, which are neither
# digits nor white space, so the tokens settle before it.
SPARSE = Shape("1 TiB sparse: `12`, 200 MiB of white space, `34`, a hole",
               [b"12", ("spaces", 200 * MIB), b"34 ", ("hole", TIB)], b"55")
SETTLED_AT_40_MIB = Shape("2 GB: `12 34` settled at 40 MiB, then letters",
                          [b"12", ("spaces", 40 * MIB - 2), b"34 ",
                           ("letters", 2 * GB - 40 * MIB - 3)], b"55")
SETTLED_AT_120_MB = Shape("2 GB: `12 34` settled at 120 MB, then letters",
                          [b"12", ("spaces", 120 * MB - 2), b"34 ",
                           ("letters", 2 * GB - 120 * MB - 3)], b"55")
# The second token starts after white space across five 8 MiB chunks and
# runs across six more.
SPREAD = Shape("2 GB spread: `12`, 40 MiB of white space, a 48 MiB token, then letters",
               [b"12", ("spaces", 40 * MIB), ("digits", 48 * MIB), b" ",
                ("letters", 2 * GB - 88 * MIB - 3)], b"2147483647")


def settled_past_alone(reader):
    """A sparse file whose tokens settle 3 bytes past what the reader reads
    alone, so that its threads start and every chunk after the first is
    one that a reader in order never reads: `1` and a hole, one token
    across all that is read alone (a hole reads as NUL bytes, which are
    not white space), then `42`, and the number the pause reads."""
    return Shape(f"1 GiB sparse: `1`, a hole, ` 42` settled 3 bytes past the "
                 f"{reader.alone / MIB:g} MiB read alone, `7`, a hole",
                 [b"1", ("hole", reader.alone), b" 42\n7\n", ("hole", GIB)], b"2147483647")


# Two long tokens early in a large file, then a run nobody needs.
TWO_60_MB_TOKENS = Shape("2.2 GB: two 60 MB random-digit tokens, then letters",
                         [("digits", 60 * MB), b" ", ("digits", 60 * MB), b" ",
                          ("letters", 2200 * MB - 120 * MB - 2)], b"2147483647")

# Bytes to draw random runs from.
ALPHABETS = {"digits": b"0123456789", "zeros": b"0", "spaces": b" \t\n\v\f\r",
             "letters": b"abcdefghijklmnopqrstuvwxyz-+."}
# The bytes that end a token: the C locale's white space.
WHITE_SPACE = ALPHABETS["spaces"]


def settle_point(shape, scale):
    """Where the tokens of `shape`'s file at `scale` settle: the offset of
    the white-space byte that ends the second token, or the file's size
    where none does."""
    at, tokens, inside = 0, 0, False
    for part in shape.parts:
        if isinstance(part, bytes):
            # One byte at a time, each a run of its own.
            runs = [(byte in WHITE_SPACE, at + 1 + i) for i, byte in enumerate(part)]
        elif part[0] == "hole":
            runs = [(False, part[1])] if part[1] > at else []
        else:
            kind, size = part
            runs = [(kind == "spaces", at + int(size * scale))] if int(size * scale) else []
        for space, end in runs:
            if inside and space:
                tokens += 1
                if tokens == 2:
                    return at
            inside = not space
            at = end
    return at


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
        key = (tuple(shape.parts), scale)
        if key not in self.paths:
            path = os.path.join(self.folder, f"input{len(self.paths)}")
            with open(path, "wb") as out:
                for part in shape.parts:
                    if isinstance(part, bytes):
                        out.write(part)
                    elif part[0] == "hole":
                        # Nothing is written: the file only grows to the
                        # size, and reads what it skips as NUL bytes.
                        out.truncate(part[1])
                        out.seek(part[1])
                    else:
                        kind, size = part
                        write_run(out, kind, int(size * scale))
                # Written back before any timing: the kernel's writeback of
                # gigabytes would share the memory and CPUs with the runs.
                out.flush()
                os.fsync(out.fileno())
            self.paths[key] = path
        return self.paths[key]
