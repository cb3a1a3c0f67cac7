#!/usr/bin/env bash
# Builds the generic Linux archive of each cross build: every configure
# preset named archive-linux-ARCH (CMakePresets.json), in
# build/archive-linux-ARCH/, as digitsum-VERSION-linux-ARCH.tar.gz. The
# x86-64 archive is the package preset's, beside the Debian packages. Prints
# the path of each archive it made.
# Usage: tools/build-static-archives.sh [PRESET...]   (default: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
  presets=("$@")
else
  mapfile -t presets < <(cmake --list-presets=configure |
    sed -n 's/^ *"\(archive-linux-[^"]*\)".*/\1/p')
  [ ${#presets[@]} -gt 0 ] || { echo "no archive-linux-* preset" >&2; exit 1; }
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
for preset in "${presets[@]}"; do
  # The archive alone: the package target of a cross build makes nothing
  # else (cmake/Packaging.cmake).
  if ! { cmake --preset "$preset" && cmake --build "build/$preset" --target package; } \
    >"$log" 2>&1; then
    tail -50 "$log" >&2
    echo "build-static-archives: $preset failed" >&2
    exit 1
  fi
  ls "build/$preset"/digitsum-*-linux-*.tar.gz
done
