#!/usr/bin/env bash
# Prints the DLLs a Windows program imports and fails unless they are
# exactly KERNEL32.dll and msvcrt.dll, which every Windows has: another
# DLL of the system (ADVAPI32.dll) costs start-up time, and one of mingw's
# run time (libstdc++-6.dll, libgcc_s_dw2-1.dll) stops the program from
# starting where it is missing. Given the ZIP, it checks the
# bin/digitsum.exe inside, the program as it ships.
# Usage: tools/check-windows-imports.sh PROGRAM.exe|PACKAGE.zip
set -euo pipefail
program=$1
name=$program
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $program == *.zip ]]; then
  python3 -m zipfile -e "$program" "$work"
  mapfile -t found < <(find "$work" -path '*/bin/digitsum.exe')
  [ ${#found[@]} -eq 1 ] || {
    echo "check-windows-imports: $program holds ${#found[@]} bin/digitsum.exe" >&2
    exit 1
  }
  program=${found[0]}
  name="${found[0]#"$work"/} in $name"
fi

dump=$(i686-w64-mingw32-objdump -p "$program")
grep -q '^The Import Tables' <<<"$dump" || {
  echo "check-windows-imports: $name has no import table" >&2
  exit 1
}
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | LC_ALL=C sort)
echo "$imports"
expected=$(printf '%s\n' KERNEL32.dll msvcrt.dll)
if [ "$imports" != "$expected" ]; then
  echo "check-windows-imports: $name imports the above, not only KERNEL32.dll and msvcrt.dll" >&2
  exit 1
fi
