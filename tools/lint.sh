#!/usr/bin/env bash
# Static checks: clang-format (no diff), pyflakes on the Python (no
# finding), the includes' one-way order (tools/check-includes.py), clang-tidy and cppcheck (no finding), over one
# compile database per target, each configured by the
# preset of its name:
#   lint          x86-64 with clang: the program, tests, fuzz targets and
#                 benchmarks, with the x86 back-ends
#   lint-aarch64  64-bit ARM: the NEON back-end
#   lint-armhf    32-bit ARM: NEON in its target region, chosen at run time,
#                 and its test
#   lint-windows  32-bit Windows (mingw-w64): the Windows-only sources, the
#                 tests' Windows main, the installer's PATH editor and the
#                 yardsticks' Windows code
# Every C and C++ source must be in one of them, so that a new file for one
# platform cannot go unchecked. JOBS (default: every CPU) clang-tidy runs
# at once.
set -euo pipefail
cd "$(dirname "$0")/.."

databases=(lint lint-aarch64 lint-armhf lint-windows)
for preset in "${databases[@]}"; do
  cmake --preset "$preset" >/dev/null
done
jobs=${JOBS:-$(nproc)}

mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' '*.c')
mapfile -t units < <(git ls-files '*.cpp' '*.c')
status=0

echo "== clang-format"
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  status=1
fi

echo "== pyflakes on every Python file"
mapfile -t python < <(git ls-files '*.py')
if ! pyflakes3 "${python[@]}"; then
  status=1
fi

echo "== the includes of src/ run one way (tools/check-includes.py)"
if ! tools/check-includes.py; then
  status=1
fi

echo "== every source in a compile database"
# tests/consumer/ is a project of its own, built against the installed
# library by tools/check-consumers.sh.
if ! python3 - "${databases[@]/#/build/}" <<'PY'; then
import json, os, subprocess, sys
units = subprocess.run(["git", "ls-files", "*.cpp", "*.c"], capture_output=True, text=True,
                       check=True).stdout.split()
seen = {os.path.relpath(entry["file"])
        for db in sys.argv[1:] for entry in json.load(open(db + "/compile_commands.json"))}
missing = [unit for unit in units if unit not in seen and not unit.startswith("tests/consumer/")]
for unit in missing:
    print(f"{unit}: in no compile database; add it to a target that a lint preset configures")
sys.exit(1 if missing else 0)
PY
  status=1
fi

# The cross databases check what differs by target: the sources of src/,
# bench/ and packaging/, and the tests of the byte scanners; the other
# tests and the fuzz targets read the same on every target, and the x86-64
# database checks them.
mapfile -t cross_units < <(printf '%s\n' "${units[@]}" |
  grep -E '^(src|bench|packaging)/|^tests/byte_scan_test\.cpp$')

# Each clang-tidy takes a compiler slot where builds share a pool of them
# (tools/compile-slot.sh); alone, it just runs.
tidy_binary=$PWD/build/lint/clang-tidy-in-a-slot
printf '#!/bin/sh\nexec %q clang-tidy "$@"\n' "$PWD/tools/compile-slot.sh" >"$tidy_binary"
chmod +x "$tidy_binary"

# tidy DB UNITS EXTRA_ARG...: clang-tidy over every unit of UNITS (the name
# of an array) that DB compiles; any finding, or a unit it cannot compile,
# fails.
tidy() {
  local db=$1
  local -n which=$2
  shift 2
  echo "== clang-tidy (${db#build/})"
  if ! run-clang-tidy -quiet -clang-tidy-binary "$tidy_binary" -j "$jobs" -p "$db" "$@" "${which[@]/#/$PWD/}" >"$db/clang-tidy.log" 2>&1 ||
    grep -qE '(warning|error):' "$db/clang-tidy.log"; then
    grep -E -A3 '(warning|error):' "$db/clang-tidy.log" || tail -20 "$db/clang-tidy.log"
    status=1
  fi
}

tidy build/lint units

# The cross databases hold the cross compilers' commands; clang takes its
# target from the compiler's name. Its ARM and Windows back-ends have no
# stack-clash probes, so that flag alone goes unused.
unused=-extra-arg=-Wno-unused-command-line-argument
tidy build/lint-aarch64 cross_units "$unused"

# clang's <arm_neon.h>, unlike GCC's, wants NEON in the baseline.
tidy build/lint-armhf cross_units "$unused" -extra-arg=-mfpu=neon

# clang finds mingw-w64's C headers but not GCC's C++ headers beside them:
# it is given the cross compiler's own search list instead. A GCC option
# for DLLs that clang lacks is dropped from a copy of the database.
win=build/lint-windows
mkdir -p "$win/tidy"
sed 's/ -fno-keep-inline-dllexport//g' "$win/compile_commands.json" >"$win/tidy/compile_commands.json"
win_includes=(-extra-arg=-nostdinc++ -extra-arg=-nostdlibinc)
while read -r dir; do
  win_includes+=("-extra-arg=-isystem$(realpath "$dir")")
done < <(i686-w64-mingw32-g++-posix -x c++ -E -v /dev/null 2>&1 |
  sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/{s/^ //p}' |
  grep -E '/c\+\+|/i686-w64-mingw32/include$')
# The Windows database checks the tests' Windows main too.
mapfile -t win_units < <(printf '%s\n' "${cross_units[@]}"; printf '%s\n' "${units[@]}" | grep '^tests/windows/')
tidy "$win/tidy" win_units "$unused" "${win_includes[@]}"

echo "== cppcheck"
# cppcheck knows none of the compiler's own macros: each database is
# checked with those its compiler defines (x86, ARM, NEON, Windows), and
# the first once more without them, for the portable back-end alone.
# GoogleTest's sources, which the cross databases build, are not ours.
cppcheck_db() {
  local db=$1
  shift
  if ! cppcheck --project="$db/compile_commands.json" --library=googletest -j "$jobs" \
    --enable=warning,style,performance,portability --inline-suppr \
    --suppressions-list=.cppcheck-suppressions --error-exitcode=1 --quiet -i build \
    -i /usr/src/googletest --suppress='*:/usr/src/googletest/*' "$@"; then
    status=1
  fi
}
cppcheck_db build/lint
for preset in "${databases[@]}"; do
  db=build/$preset
  compiler=$(sed -n 's/^ *"command": "\([^ ]*\) .*/\1/p' "$db/compile_commands.json" | head -1)
  "$compiler" -x c -dM -E /dev/null >"$db/predefined.h"
  cppcheck_db "$db" --include="$db/predefined.h"
done

if [ "$status" -eq 0 ]; then
  echo "lint: no findings"
fi
exit "$status"
