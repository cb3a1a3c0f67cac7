#!/usr/bin/env bash
# Static checks: clang-format (no diff), clang-tidy and cppcheck (no
# finding). Configures the "lint" preset for a compile_commands.json that
# covers the program, tests, fuzz targets and benchmarks, and the
# "lint-aarch64" preset for the 64-bit ARM program, whose NEON back-end an
# x86 build leaves out.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset lint >/dev/null
cmake --preset lint-aarch64 >/dev/null
db=build/lint
arm_db=build/lint-aarch64

mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' '*.c')
status=0

echo "== clang-format"
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  status=1
fi

echo "== clang-tidy"
mapfile -t units < <(git ls-files '*.cpp')
if ! run-clang-tidy -quiet -p "$db" "${units[@]/#/$PWD/}" >"$db/clang-tidy.log" 2>&1 ||
  grep -qE '(warning|error):' "$db/clang-tidy.log"; then
  grep -E -A3 '(warning|error):' "$db/clang-tidy.log" || tail -20 "$db/clang-tidy.log"
  status=1
fi

echo "== clang-tidy (aarch64)"
# The database holds the cross compiler's commands; clang takes its target
# from the compiler's name. Its aarch64 back-end has no stack-clash probes,
# so that flag alone goes unused.
if ! run-clang-tidy -quiet -p "$arm_db" -extra-arg=-Wno-unused-command-line-argument \
  "${units[@]/#/$PWD/}" >"$arm_db/clang-tidy.log" 2>&1 ||
  grep -qE '(warning|error):' "$arm_db/clang-tidy.log"; then
  grep -E -A3 '(warning|error):' "$arm_db/clang-tidy.log" || tail -20 "$arm_db/clang-tidy.log"
  status=1
fi

echo "== cppcheck"
# cppcheck knows none of the compiler's own macros, so the guards of the
# vector back-ends are opened for it by hand: once as the database has it
# (the portable back-end alone), then for x86 and for 64-bit ARM.
for target in "" "-D__GNUC__ -D__x86_64__" "-D__GNUC__ -D__aarch64__ -D__ARM_NEON -D__AARCH64EL__"; do
  # shellcheck disable=SC2086 # $target is a list of options
  if ! cppcheck --project="$db/compile_commands.json" --library=googletest \
    --enable=warning,style,performance,portability --inline-suppr \
    --suppressions-list=.cppcheck-suppressions --error-exitcode=1 --quiet -i build $target; then
    status=1
  fi
done

if [ "$status" -eq 0 ]; then
  echo "lint: no findings"
fi
exit "$status"
