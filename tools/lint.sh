#!/usr/bin/env bash
# Static checks: clang-format (no diff), clang-tidy and cppcheck (no
# finding). Configures the "lint" preset for a compile_commands.json that
# covers the program, tests, fuzz targets and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset lint >/dev/null
db=build/lint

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

echo "== cppcheck"
if ! cppcheck --project="$db/compile_commands.json" --library=googletest \
  --enable=warning,style,performance,portability --inline-suppr \
  --suppressions-list=.cppcheck-suppressions --error-exitcode=1 --quiet -i build; then
  status=1
fi

if [ "$status" -eq 0 ]; then
  echo "lint: no findings"
fi
exit "$status"
