#!/usr/bin/env bash
# Checks that each generic Linux archive carries a program that runs on any
# Linux with nothing else installed, and fails on the first that does not:
#  - its program is static and position-independent: an ELF of type DYN
#    with no interpreter (PT_INTERP) and no NEEDED entry (readelf -lW and -d
#    are printed);
#  - it runs in an empty root: chroot into a fresh folder holding the program
#    alone, `12 34` on standard input, no environment; it must print exactly
#    55 and exit 0. A program for another processor runs there under the
#    static qemu-user of that processor (qemu-ARCH-static, Debian's
#    qemu-user-static), copied into the root beside it: still no library
#    and no loader in the root.
# As root, or else in a user namespace of its own (unshare -r) for chroot.
# Usage: tools/check-static-archives.sh ARCHIVE...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 ARCHIVE..." >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-static-archives: $*" >&2
  exit 1
}

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(unshare --user --map-root-user)
fi
chroot=$(command -v chroot || echo /usr/sbin/chroot)

# The qemu-user program for an ELF file's processor, from readelf -h; none
# when this machine runs it itself.
emulator_for() {
  local header machine class data
  header=$(readelf -hW "$1")
  machine=$(sed -n 's/^ *Machine: *//p' <<<"$header")
  class=$(sed -n 's/^ *Class: *//p' <<<"$header")
  data=$(sed -n 's/^ *Data: *//p' <<<"$header")
  case "$(uname -m):$machine" in
    x86_64:"Advanced Micro Devices X86-64" | x86_64:"Intel 80386") return ;;
    aarch64:AArch64) return ;;
  esac
  case "$machine:$class:$data" in
    AArch64:*) echo qemu-aarch64 ;;
    "Intel 80386":*) echo qemu-i386 ;;
    "Advanced Micro Devices X86-64":*) echo qemu-x86_64 ;;
    ARM:*) echo qemu-arm ;;
    "IBM S/390":*) echo qemu-s390x ;;
    PowerPC64:*little*) echo qemu-ppc64le ;;
    "MIPS R3000":ELF64:*little*) echo qemu-mips64el ;;
    "MIPS R3000":ELF32:*little*) echo qemu-mipsel ;;
    RISC-V:ELF64:*) echo qemu-riscv64 ;;
    *) fail "$1: no qemu-user known for $machine ($class, $data)" ;;
  esac
}

for archive in "$@"; do
  echo "== $archive"
  unpacked=$work/unpacked
  rm -rf "$unpacked" "$work/root"
  mkdir -p "$unpacked"
  tar -xzf "$archive" -C "$unpacked"
  mapfile -t programs < <(find "$unpacked" -path '*/bin/digitsum' -type f)
  [ ${#programs[@]} -eq 1 ] || fail "$archive holds ${#programs[@]} programs bin/digitsum"
  program=${programs[0]}

  headers=$(readelf -lW "$program")
  dynamic=$(readelf -d "$program")
  echo "\$ readelf -lW bin/digitsum"
  echo "$headers"
  echo "\$ readelf -d bin/digitsum"
  echo "$dynamic"
  grep -q '^Elf file type is DYN' <<<"$headers" || fail "$archive: the program is no PIE"
  if grep -q '^ *INTERP ' <<<"$headers"; then
    fail "$archive: the program asks for an interpreter: $(grep -A1 '^ *INTERP ' <<<"$headers" |
      sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')"
  fi
  if grep -q '(NEEDED)' <<<"$dynamic"; then
    fail "$archive: the program needs $(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" |
      tr '\n' ' ')"
  fi

  root=$work/root
  mkdir "$root"
  cp "$program" "$root/digitsum"
  command=(/digitsum)
  emulator=$(emulator_for "$program")
  if [ -n "$emulator" ]; then
    static_emulator=$(command -v "$emulator-static") ||
      fail "$emulator-static is missing (Debian package qemu-user-static)"
    if readelf -lW "$static_emulator" | grep -q '^ *INTERP '; then
      fail "$static_emulator is not static"
    fi
    cp "$static_emulator" "$root/"
    command=("/${static_emulator##*/}" /digitsum)
  fi
  echo "\$ ls -l ROOT"
  ls -l "$root"
  echo "\$ printf '12 34' | env -i chroot ROOT ${command[*]}"
  status=0
  printf '12 34' | env -i "${as_root[@]}" "$chroot" "$root" "${command[@]}" >"$work/output" ||
    status=$?
  echo "printed '$(cat -A "$work/output")', status $status"
  [ "$status" -eq 0 ] || fail "$archive: the program exited $status in an empty root"
  printf 55 | cmp -s - "$work/output" || fail "$archive: the program did not print exactly 55"
done
echo "static archives: $# checked; each program static, with no interpreter and no NEEDED" \
  "entry, prints 55 in an empty root"
