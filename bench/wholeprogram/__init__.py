"""The whole-program benchmark that bench/run.py prints, one idea a module.

  inputs      what is read: the byte units, the input shapes and the value
              the program must print on each, some placed by the sizes the
              program's reader reads in, where each shape's tokens settle,
              and each shape's file, written once for every build
  builds      one build folder: the program, its yardsticks, how to run
              them, the sizes its reader reads in (as its reader_sizes
              prints them), and the wineserver a Windows build's runs share
  timing      everything that measures one run: timed runs, spawned
              directly and alternating within a row, their medians,
              spreads and ratios pair by pair; the CPUs a run may use; the threads it started
              (strace), its peak memory (/usr/bin/time) and the bytes it
              read (/proc/<pid>/io), each in an untimed run; a run killed
              when it does not exit in time; a read stalled by the
              preloaded shim, for a while or for ever, a busy loop on a
              CPU, a CPU quota from a cgroup the benchmark moves itself
              into, a cold page cache
  rows        the tables of one build, each printed as it is measured and
              returned as its rows: markdown columns, the check of each
              value, start-up, throughput from a file and through a pipe,
              the growth of peak memory, large files against the parallel
              limit at its best thread count, files whose tokens settle
              deep or early, and one build's program against another's
  conditions  the table of large files under other conditions (a sparse
              file, a stalled read, a CPU quota, a cold cache), read
              against its bounds
  stalls      the table of reads the program never needs, stalled for
              seconds or for ever: its time to exit against the sequential
              build's
  two_cpus    the table of large files on two CPUs, idle and with one
              kept busy, by the ratios of alternating pairs of runs
  report      the report as a whole: its opening lines, each build's
              tables in order, the statements at its end that check the
              README's claims about speed, and its writing into a block of
              a document (bench/micro.py's too)

A table is a list of columns, each with its title, its alignment and how
its cell is made from what a row measured; a new figure is a new column.
"""
