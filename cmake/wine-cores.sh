#!/bin/sh
# Reports the core dumps that crashed processes of the test run left in the
# tests' folders, and moves each into CORES under a name of its own, where
# the next crash in the same folder cannot overwrite it. Under the kernel's
# default core_pattern, "core", a process dumps into its working directory,
# a folder of TESTS, but only with a core size limit above Debian's default
# of 0 (CI runs the Wine leg after `ulimit -c unlimited`). With gdb, each
# thread's stack is printed, and the known fault of Wine 8.0 named. Exits 1
# if it found a core dump.
# Usage: wine-cores.sh TESTS CORES
set -eu
tests=$1
cores=$2
found=0
limit=$(ulimit -c)
pattern=$(cat /proc/sys/kernel/core_pattern 2>/dev/null || echo '?')
for core in $(find "$tests" -maxdepth 2 -type f \( -name core -o -name 'core.*' \) | sort); do
  # An ELF file of type 4, ET_CORE.
  [ "$(od -An -tx1 -N4 "$core" | tr -d ' \n')" = 7f454c46 ] &&
    [ "$(od -An -tx1 -j16 -N1 "$core" | tr -d ' \n')" = 04 ] || continue
  found=$((found + 1))
  mkdir -p "$cores"
  kept=$cores/$(date -r "$core" +%Y%m%d-%H%M%S)-$(basename "$(dirname "$core")")-$(basename "$core")
  [ -e "$kept" ] && kept=$kept-$$-$found
  mv "$core" "$kept"
  echo "=== core dump in $(dirname "$core"), kept as $kept"
  if command -v gdb >/dev/null 2>&1; then
    # The program that dumped it, from the core's auxiliary vector: Wine's
    # loader, whose symbols name Wine's own frames.
    program=$(gdb -batch -nx -c "$kept" -ex 'info auxv' 2>/dev/null |
      sed -n 's/.*AT_EXECFN.*"\(.*\)"$/\1/p')
    stacks=$(gdb -batch -nx -ex 'info threads' -ex 'thread apply all bt 12' ${program:+"$program"} \
      "$kept" 2>&1 | grep -vE '^(warning: |\[New LWP|\[Thread debugging|Using host libthread_db|$)' || true)
    echo "$stacks"
    # One thread ending the process while another is in a signal handler:
    # the known fault.
    if echo "$stacks" | grep -q NtTerminateProcess &&
      echo "$stacks" | grep -q '<signal handler called>'; then
      echo "=== Wine 8.0's fault at exit: a thread still in Wine's start-up as the process ended (HACKING.md)"
    fi
  else
    echo "(gdb prints each thread's stack; it is not installed)"
  fi
done
if [ "$found" -gt 0 ]; then
  echo "$found core dump(s); core size limit $limit, core_pattern $pattern"
  exit 1
fi
echo "no core dump in $tests (core size limit $limit, core_pattern $pattern)"
