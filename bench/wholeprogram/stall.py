"""Runs with one read stalled, by the benchmark's shim (stall_shim.c)
preloaded into both programs."""

import copy

# How long the stalled read sleeps.
STALL_MS = 300


def stalled(build, offset):
    """A copy of `build` whose runs preload the shim, so that the one read
    covering byte `offset` of standard input sleeps STALL_MS first; None
    where the build has no shim."""
    if build.stall_shim is None:
        return None
    preload = ":".join(filter(None, [build.stall_shim, build.env.get("LD_PRELOAD")]))
    stalling = copy.copy(build)
    stalling.env = dict(build.env, LD_PRELOAD=preload, STALL_AT=str(offset),
                        STALL_MS=str(STALL_MS))
    return stalling
