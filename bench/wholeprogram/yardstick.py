"""The parallel reading limit at its best thread count on one file."""

from .stats import median
from .timing import alternate_on

# The thread counts tried, as far as the CPUs go.
COUNTS = [2, 4, 6, 8, 12, 16, 24, 32]


def best_parallel_limit(build, path, cpus, available, runs=3):
    """The parallel limit's command with the thread count that read `path`
    fastest on `cpus` (`available` of them), over `runs` alternating
    rounds, and that count."""
    counts = [count for count in COUNTS if count <= available] or [1]
    commands = [build.parallel_limit + [str(count)] for count in counts]
    results = alternate_on(cpus, commands, build.env, path, runs)
    best = min(range(len(counts)), key=lambda i: median(results[i]))
    return commands[best], counts[best]
