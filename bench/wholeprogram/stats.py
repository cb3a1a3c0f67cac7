"""What a list of runs comes to."""

import statistics


def median(runs, field="wall"):
    """The median of one field of the runs: wall or cpu time."""
    return statistics.median(getattr(run, field) for run in runs)


def spread(runs):
    """The interquartile range of the wall times: how much one run's time
    wanders."""
    quartiles = statistics.quantiles([run.wall for run in runs], n=4)
    return quartiles[2] - quartiles[0]
