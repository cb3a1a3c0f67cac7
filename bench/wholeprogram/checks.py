"""A run's output against the value its input must give."""

import sys


def check(name, output, expected):
    """False, with the wrong output on standard error, when they differ."""
    if output != expected:
        print(f"wrong output on {name}: {output!r}", file=sys.stderr)
        return False
    return True
