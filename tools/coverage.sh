#!/usr/bin/env bash
# Builds the coverage preset (clang's source-based coverage), runs every test
# in it, and prints the functions, lines and branches that the tests ran of
# each file of src/ this platform builds. It leaves the figures in
# build/coverage/coverage.json, for tools/untested-branches.py. The figures
# are for reading: no figure fails this script, only a failing test or
# build does. Needs the test preset's packages and clang,
# libclang-rt-14-dev and llvm-14 (llvm-cov-14, llvm-profdata-14).
# Usage: tools/coverage.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/coverage
llvm_cov=${LLVM_COV:-llvm-cov-14}
llvm_profdata=${LLVM_PROFDATA:-llvm-profdata-14}

# Each instrumented process adds to build/coverage/profiles (the test
# preset's LLVM_PROFILE_FILE): start from none.
rm -rf "$build/profiles"
status=0
cmake --workflow --preset coverage || status=$?

shopt -s nullglob
profiles=("$build"/profiles/*.profraw)
if [ ${#profiles[@]} -eq 0 ]; then
  echo "coverage: the tests wrote no profile" >&2
  exit 1
fi
"$llvm_profdata" merge -sparse -o "$build/digitsum.profdata" "${profiles[@]}"

# Every instrumented program of the build: the ones with a coverage map.
objects=()
while read -r file; do
  if readelf -S "$file" 2>/dev/null | grep -q __llvm_covmap; then
    objects+=(${objects[0]:+-object} "$file")
  fi
done < <(find "$build" -path "$build/CMakeFiles" -prune -o -type f -perm -u+x -print | sort)

echo
echo "== the coverage of src/ by every test (file names under src/)"
"$llvm_cov" report -instr-profile="$build/digitsum.profdata" "${objects[@]}" \
  -show-region-summary=false -show-instantiation-summary=false src
"$llvm_cov" export -format=text -instr-profile="$build/digitsum.profdata" "${objects[@]}" src \
  >"$build/coverage.json"

# The files of src/ that no program here measured: built only for another
# platform, or with no code of their own.
measured=$(python3 -c 'import json, sys
for f in json.load(open(sys.argv[1]))["data"][0]["files"]: print(f["filename"])' \
  "$build/coverage.json")
unmeasured=()
for file in $(git ls-files 'src/*.cpp' 'src/*.hpp'); do
  grep -qxF "$PWD/$file" <<<"$measured" || unmeasured+=("$file")
done
echo
echo "not measured here (another platform's code, or no code of its own): ${unmeasured[*]}"
echo "untested branches: tools/untested-branches.py"
exit "$status"
