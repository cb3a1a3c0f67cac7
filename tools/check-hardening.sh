#!/usr/bin/env bash
# Runs Debian's hardening-check on the program in a package and fails unless
# it passes. The package is a .deb (its usr/bin/digitsum) or a generic Linux
# archive (its bin/digitsum, the static program).
#
# Some checks can fail for a reason that lies outside the program, and are
# skipped only after this script has confirmed the reason from the build:
#  - Control flow integrity: the linker marks a program IBT/SHSTK-ready only
#    if every object it links is marked. When the C library's start files
#    (Scrt1.o, or rcrt1.o for a static program, crti.o, crtn.o) are not, as
#    on Debian 12, no program linked here can be; then every object of our
#    own must carry the mark instead. The mark is x86's: on another
#    processor the build does not ask for it.
#  - A static PIE: hardening-check takes a PIE for a shared library when it
#    has no interpreter, and judges the stack protector and fortified
#    functions by what a program imports, which a static program does not.
#    So this script checks those three itself: the program is the build's
#    static program (stripped as the archive strips it), of type DYN with
#    the PIE flag and no interpreter, and the objects it is linked from call
#    __stack_chk_fail and fortified functions (__*_chk).
# Usage: tools/check-hardening.sh PACKAGE BUILD_DIR
set -euo pipefail
package=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-hardening: $*" >&2
  exit 1
}

# The objects our build linked into the program, archives unpacked; the
# static program links the same ones.
mapfile -t objects < <(find "$build"/src/CMakeFiles/digitsum.dir -name '*.o')
for archive in "$build"/src/libdigitsum_*.a; do
  mkdir -p "$work/ar/${archive##*/}"
  (cd "$work/ar/${archive##*/}" && ar x "$archive")
  objects+=("$work/ar/${archive##*/}"/*.o)
done
# The build's C compiler, which knows where its C library's start files are.
cc=$(sed -n 's/^set(CMAKE_C_COMPILER "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCCompiler.cmake)

skip=()
case $package in
  *.deb)
    dpkg-deb -x "$package" "$work/root"
    program=$work/root/usr/bin/digitsum
    start_files=(Scrt1.o crti.o crtn.o)
    ;;
  *.tar.gz)
    mkdir "$work/root"
    tar -xzf "$package" -C "$work/root"
    program=$(find "$work/root" -path '*/bin/digitsum' -type f)
    start_files=(rcrt1.o crti.o crtn.o)
    strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
    "$strip" --strip-all --remove-section=.comment --remove-section=.note -o "$work/expected" \
      "$build/digitsum_static"
    cmp -s "$work/expected" "$program" ||
      fail "the program in $package is not $build/digitsum_static"
    echo "$program: the static program of $build"
    headers=$(readelf -lW "$program")
    if ! grep -q '^Elf file type is DYN' <<<"$headers" || grep -q '^ *INTERP ' <<<"$headers" ||
      ! readelf -dW "$program" | grep -q '(FLAGS_1).* PIE'; then
      fail "$program is no static PIE"
    fi
    echo " Position Independent Executable: yes, static (no interpreter)"
    imports=$(nm -u "${objects[@]}" | awk '$1 == "U" { print $2 }' | sort -u)
    grep -Eqx '__stack_chk_fail(_local)?' <<<"$imports" ||
      fail "no object of ours calls __stack_chk_fail: built without -fstack-protector-strong"
    echo " Stack protected: yes, our objects call $(grep -Ex '__stack_chk_fail(_local)?' \
      <<<"$imports" | paste -sd " " -)"
    fortified=$(grep -Ex '__[a-z0-9_]+_chk' <<<"$imports" | grep -v "^__stack_chk" | paste -sd " " -) ||
      fail "no object of ours calls a fortified function: built without _FORTIFY_SOURCE"
    echo " Fortify Source functions: yes, our objects call $fortified"
    skip+=(--nopie --nostackprotector --nofortify)
    ;;
  *) fail "$package is neither a .deb nor a .tar.gz" ;;
esac

status=0
report=$(hardening-check "${skip[@]}" "$program") || status=$?
echo "$report"
[ "$status" -eq 0 ] && exit 0

cet_marked() { readelf -n "$1" | grep -q 'x86 feature: IBT, SHSTK'; }

if grep -q 'Control flow integrity: no' <<<"$report"; then
  machine=$(readelf -hW "$program" | sed -n 's/^ *Machine: *//p')
  case $machine in
    "Advanced Micro Devices X86-64" | "Intel 80386")
      unmarked=()
      for start in "${start_files[@]}"; do
        file=$("$cc" -print-file-name="$start")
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
      ;;
    *)
      echo "Control flow integrity: skipped; IBT/SHSTK is x86's, and this program is for $machine"
      ;;
  esac
  skip+=(--nocfprotection)
fi

hardening-check "${skip[@]}" "$program"
