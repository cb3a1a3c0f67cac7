#!/usr/bin/env python3
"""Tests that the benchmark's inputs are where their names say, by the
sizes the program's reader reads in, as the build's reader_sizes prints
them (the benchmark takes them from it too): a token "at chunk N's start"
starts where that chunk does, and at the MiB named; a token "settled N
bytes past the M MiB read alone" ends there; a stalled read "of chunk N"
is that chunk's first, one "N MiB past the settle point" is there, and
either is one that a reader in order never makes; and, once the files are
written, the tokens settle where the benchmark computes that they do.

Usage: input_places_test.py --reader-sizes EXE [--emulator COMMAND]
                            [unittest arguments]
"""

import argparse
import os
import re
import shlex
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))

from wholeprogram import inputs, stalls  # noqa: E402
from wholeprogram.builds import reader_sizes  # noqa: E402

READER = None  # set from the command line

MIB = 1 << 20

# What a name may say about where its tokens are, each a phrase the check
# below reads: a token at a chunk's start (a literal, or a run of digits
# by its size), and the end of a token counted past what is read alone.
AT_CHUNK_START = re.compile(
    r"(?:`(?P<literal>[^`]+)`|a (?P<gb>[\d.]+) GB token) at chunk (?P<chunk>\d+)'s start, "
    r"(?P<mib>[\d.]+) MiB in")
PAST_ALONE = re.compile(
    r"`(?P<literal>[^`]+)` settled (?P<past>\d+) bytes past the (?P<mib>[\d.]+) MiB read alone")
# And where a stalled read is: the first of a chunk, or past the settle
# point.
STALLED_CHUNK = re.compile(r"chunk (?P<chunk>\d+)'s first read stalled")
PAST_SETTLED = re.compile(r"the read (?P<mib>[\d.]+) MiB past the settle point stalled")
# Words that place something by the reader's sizes: a name with one of them
# must say where in one of the phrases above.
PLACED = re.compile(r"chunk|read alone")


def layout(shape, scale=1):
    """Each part of `shape` with where it starts and ends in its file."""
    at = 0
    for part in shape.parts:
        if isinstance(part, bytes):
            end = at + len(part)
        elif part[0] == "hole":
            end = max(at, part[1])
        else:
            end = at + int(part[1] * scale)
        yield part, at, end
        at = end


def literal_at(shape, text):
    """Where the literal part that begins with `text` starts."""
    starts = [at for part, at, _ in layout(shape)
              if isinstance(part, bytes) and part.startswith(text.encode())]
    if len(starts) != 1:
        raise AssertionError(f"{shape.name}: {len(starts)} literal parts begin with {text!r}")
    return starts[0]


def misplaced(shape, reader):
    """What the name of `shape` says that its parts at full size do not
    bear out, given the reader's sizes; empty where all of it holds."""
    name = shape.name
    wrong = []
    said = list(AT_CHUNK_START.finditer(name)) + list(PAST_ALONE.finditer(name))
    if PLACED.search(name) and not said:
        wrong.append("places something by the reader's sizes in no phrase this test reads")
    for match in AT_CHUNK_START.finditer(name):
        if match["literal"]:
            at = literal_at(shape, match["literal"])
        else:
            size = round(float(match["gb"]) * 1e9)
            runs = [at for part, at, end in layout(shape)
                    if not isinstance(part, bytes) and part[0] == "digits" and end - at == size]
            at = runs[0] if len(runs) == 1 else None
        start = inputs.chunk_start(reader, int(match["chunk"]))
        if at != start:
            wrong.append(f"{match[0]!r}: at {at}, chunk {match['chunk']} starts at {start}")
        if at is not None and abs(at / MIB - float(match["mib"])) > 1e-3:
            wrong.append(f"{match[0]!r}: at {at / MIB:g} MiB")
    for match in PAST_ALONE.finditer(name):
        end = literal_at(shape, match["literal"]) + len(match["literal"])
        if end != reader.alone + int(match["past"]):
            wrong.append(f"{match[0]!r}: ends at {end}, {end - reader.alone} bytes past the "
                         f"{reader.alone} read alone")
        if float(match["mib"]) * MIB != reader.alone:
            wrong.append(f"{match[0]!r}: {reader.alone / MIB:g} MiB are read alone")
        if inputs.settle_point(shape, 1) != end:
            wrong.append(f"{match[0]!r}: the tokens settle at {inputs.settle_point(shape, 1)}")
    return wrong


def misplaced_read(plan, reader):
    """What the label of a stalled row says of its read that is not so;
    empty where all of it holds. The label is its shape's name and then
    where the read is."""
    said = plan.label[len(plan.shape.name):]
    wrong = []
    chunks = list(STALLED_CHUNK.finditer(said))
    pasts = list(PAST_SETTLED.finditer(said))
    if len(chunks) + len(pasts) != 1:
        return ["says where the read is in no phrase this test reads, or in two"]
    settled = inputs.settle_point(plan.shape, 1)
    for match in chunks:
        chunk = int(match["chunk"])
        if plan.at != inputs.chunk_start(reader, chunk):
            wrong.append(f"the read is at {plan.at}, chunk {chunk} starts at "
                         f"{inputs.chunk_start(reader, chunk)}")
        if chunk >= reader.ramp:
            wrong.append(f"chunk {chunk} is not taken before chunk 0 is joined")
    for match in pasts:
        if abs(plan.at - settled - float(match["mib"]) * MIB) > 1:
            wrong.append(f"the read is {(plan.at - settled) / MIB:g} MiB past the settle point")
    # A reader in order reads whole blocks, up to the end of the one where
    # the tokens settle.
    read_in_order = (settled // reader.block + 1) * reader.block
    if plan.at < read_in_order:
        wrong.append(f"the read at {plan.at} is one a reader in order makes, up to "
                     f"{read_in_order}")
    return wrong


def placed_shapes(reader):
    """Every shape the benchmark places by the reader's sizes, and the
    others it names, which must then say nothing of chunks."""
    shapes = inputs.settled_shapes(reader) + [inputs.settled_past_alone(reader)]
    shapes += [value for value in vars(inputs).values() if isinstance(value, inputs.Shape)]
    for value in vars(inputs).values():
        if isinstance(value, list):
            shapes += [shape for shape in value if isinstance(shape, inputs.Shape)]
    return shapes


class Places(unittest.TestCase):
    def test_every_input_is_where_its_name_says(self):
        shapes = placed_shapes(READER)
        self.assertTrue(any(PLACED.search(shape.name) for shape in shapes))
        for shape in shapes:
            with self.subTest(shape.name):
                self.assertEqual(misplaced(shape, READER), [])

    def test_a_misplaced_input_is_found(self):
        # Each name says what its parts do not: a token a block past a
        # chunk's start, one placed by sizes other than the reader's, a
        # token ending a byte late, a name whose place no phrase says.
        reader = READER
        start = inputs.chunk_start(reader, 12)
        where = f"at chunk 12's start, {start / MIB:g} MiB in"
        wrong = [
            inputs.Shape(f"`12 34` {where}",
                         [("spaces", start + reader.block), b"12 34 "], b"55"),
            inputs.Shape(f"`12 34` {where}",
                         [("spaces", 256 * 1024 + 12 * 8 * MIB), b"12 34 "], b"55"),
            inputs.Shape(f"a 1 GB token {where}",
                         [("spaces", start - 1), b"12 ", ("digits", 10**9)], b"55"),
            inputs.Shape(f"` 42` settled 3 bytes past the {reader.alone / MIB:g} MiB read alone",
                         [b"1", ("hole", reader.alone + 1), b" 42\n"], b"55"),
            inputs.Shape("`12 34` at chunk 12's start", [("spaces", start), b"12 34 "], b"55"),
        ]
        for shape in wrong:
            with self.subTest(shape.parts):
                self.assertNotEqual(misplaced(shape, reader), [])


class StalledReads(unittest.TestCase):
    def test_every_stalled_read_is_where_its_row_says_and_never_read_in_order(self):
        plans = list(stalls.plans(READER, 1, stalls.STALL_S))
        self.assertTrue(plans)
        for plan in plans:
            with self.subTest(plan.label):
                self.assertEqual(misplaced(plan.shape, READER), [])
                self.assertEqual(misplaced_read(plan, READER), [])

    def test_a_misplaced_read_is_found(self):
        # A read a block into chunk 1, the first of chunk 0 (which a reader
        # in order makes too), one past the ramp, one a MiB short of where
        # it is said to be, and one whose place no phrase says.
        early = inputs.settled_past_alone(READER)
        sparse = inputs.SPARSE
        past = inputs.settle_point(sparse, 1) + 30 * MIB
        wrong = [
            (early, "chunk 1's first read stalled", inputs.chunk_start(READER, 1) + READER.block),
            (early, "chunk 0's first read stalled", inputs.chunk_start(READER, 0)),
            (early, f"chunk {READER.ramp}'s first read stalled",
             inputs.chunk_start(READER, READER.ramp)),
            (sparse, "the read 30 MiB past the settle point stalled", past - MIB),
            (early, "a read stalled", inputs.chunk_start(READER, 1)),
        ]
        for shape, where, at in wrong:
            with self.subTest(where):
                plan = stalls.Plan(f"{shape.name}; {where} 3 s", shape, at, 3000)
                self.assertNotEqual(misplaced_read(plan, READER), [])


class SettlePoint(unittest.TestCase):
    """settle_point() against the bytes of each file as Inputs writes it,
    small enough to read: the offset of the white space after the second
    token, the way the program's tokens are split."""

    SMALL = 0.001

    def test_the_tokens_settle_where_the_benchmark_says(self):
        shapes = [inputs.SPARSE, inputs.SETTLED_AT_40_MIB, inputs.SPREAD,
                  inputs.TWO_60_MB_TOKENS, inputs.settled_past_alone(READER)]
        shapes += inputs.settled_shapes(READER)
        with tempfile.TemporaryDirectory() as folder:
            files = inputs.Inputs(folder)
            for shape in shapes:
                with self.subTest(shape.name):
                    point = inputs.settle_point(shape, self.SMALL)
                    with open(files.path(shape, self.SMALL), "rb") as source:
                        start = source.read(point + 16)
                    tokens = re.match(rb"[ \t\n\v\f\r]*[^ \t\n\v\f\r]+[ \t\n\v\f\r]+"
                                      rb"[^ \t\n\v\f\r]+", start)
                    self.assertIsNotNone(tokens)
                    self.assertEqual(tokens.end(), point)
                    self.assertIn(start[point:point + 1], [bytes([b]) for b in b" \t\n\v\f\r"])


def main():
    global READER
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--reader-sizes", required=True)
    parser.add_argument("--emulator", default="")
    args, rest = parser.parse_known_args()
    READER = reader_sizes(shlex.split(args.emulator) + [args.reader_sizes])
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
