#!/usr/bin/env bash
# Runs Debian's hardening-check on the program in a .deb and fails unless it
# passes. One of its checks can fail for a reason that lies outside the
# program, and is skipped only after this script has confirmed the reason
# from the build:
#  - Control flow integrity: the linker marks a program IBT/SHSTK-ready only
#    if every object it links is marked. When the C library's start files
#    (Scrt1.o, crti.o, crtn.o) are not, as on Debian 12, no program linked
#    here can be; then every object of our own must carry the mark instead.
# Usage: tools/check-hardening.sh DEB BUILD_DIR
set -euo pipefail
deb=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
program=$work/usr/bin/digitsum

status=0
report=$(hardening-check "$program") || status=$?
echo "$report"
[ "$status" -eq 0 ] && exit 0

# The objects our build linked into the program, archives unpacked.
mapfile -t objects < <(find "$build"/src/CMakeFiles/digitsum.dir -name '*.o')
for archive in "$build"/src/libdigitsum_*.a; do
  mkdir -p "$work/ar/${archive##*/}"
  (cd "$work/ar/${archive##*/}" && ar x "$archive")
  objects+=("$work/ar/${archive##*/}"/*.o)
done

cet_marked() { readelf -n "$1" | grep -q 'x86 feature: IBT, SHSTK'; }

skip=()
if grep -q 'Control flow integrity: no' <<<"$report"; then
  unmarked=()
  for start in Scrt1.o crti.o crtn.o; do
    file=$(c++ -print-file-name="$start")
    cet_marked "$file" || unmarked+=("$file")
  done
  if [ ${#unmarked[@]} -eq 0 ]; then
    echo "control flow integrity: the start files are marked, so the program must be" >&2
    exit 1
  fi
  for object in "${objects[@]}"; do
    if ! cet_marked "$object"; then
      echo "control flow integrity: $object is not built with -fcf-protection" >&2
      exit 1
    fi
  done
  echo "Control flow integrity: skipped; the C library's start files carry no IBT/SHSTK" \
    "mark (${unmarked[*]}), and each of our ${#objects[@]} objects does"
  skip+=(--nocfprotection)
fi

hardening-check "${skip[@]}" "$program"
