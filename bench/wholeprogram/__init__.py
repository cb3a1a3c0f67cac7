"""The whole-program benchmark that bench/run.py prints, one idea a module.

What is measured:
  shapes       the input shapes and the value the program must print on each
  sizes        the byte units the shapes are written in
  inputs       each shape's file, written once for every build
  builds       one build folder: the program, its yardsticks, how to run them

How it is measured:
  cpus         limiting runs to a set of CPUs
  timing       timed runs, spawned directly, alternating within a row
  stats        medians and spreads of those runs
  threads      threads a run started (strace, untimed)
  memory       peak memory of one run (/usr/bin/time, untimed)
  reads        bytes a run read (/proc/<pid>/io, untimed)
  stall        runs with one read stalled by the preloaded shim
  quota        a CPU quota, from a cgroup the benchmark moves itself into
  cold         runs with the input's pages dropped before each
  bounds       the bounds a conditions row is read against
  yardstick    the parallel reading limit at its best thread count

What is printed:
  markdown     columns and lines of a table
  checks       a run's output against the value its input must give
  startup      start-up on `12 34` against the smallest programs
  throughput   every shape from a file and through a pipe
  growth       peak memory with two large tokens through a pipe
  large_files  large regular files, with CPU time, threads and peak memory
  settled      files whose tokens settle deep or early, on all CPUs and two
  conditions   a sparse file, a stalled read, a CPU quota, a cold cache
  versus       one build's program against another's
  report       the tables of one build, in order

A table is a list of columns, each with its title, its alignment and how
its cell is made from what a row measured; a new figure is a new column.
"""
