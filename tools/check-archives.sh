#!/usr/bin/env bash
# The generic Linux archives, checked as they ship: builds the archive of
# each cross build (tools/build-static-archives.sh), then checks every
# archive, the x86-64 one of the package preset's build included: the
# files README.md lists for it, the same for every processor
# (tools/check-archive-files.sh); its program static with no interpreter
# and no NEEDED entry, printing 55 in an empty root
# (tools/check-static-archives.sh), and hardened as the Debian package's
# program is (tools/check-hardening.sh).
# Usage: tools/check-archives.sh   (after cmake --workflow --preset package)
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build-static-archives.sh
mapfile -t archives < <(ls build/package/digitsum-*-linux-*.tar.gz \
  build/archive-linux-*/digitsum-*-linux-*.tar.gz)
tools/check-archive-files.sh "${archives[@]}"
tools/check-static-archives.sh "${archives[@]}"
for archive in "${archives[@]}"; do
  tools/check-hardening.sh "$archive" "$(dirname "$archive")"
done
