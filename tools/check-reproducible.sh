#!/usr/bin/env bash
# Builds the packages twice, in two clones of the committed tree at paths of
# different lengths, and fails unless every package (.deb, the generic Linux
# archive .tar.gz of each processor, .zip, and the installer .exe) is the
# same, byte for byte. Prints the SHA-256 sums of both builds.
# Usage: tools/check-reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for clone in "$work/a" "$work/a-much-longer-path/to/the/second/clone"; do
  git clone -q "$src" "$clone"
  # Files the two builds share nothing of: no cache, no build folder.
  (cd "$clone" && cmake --workflow --preset package >/dev/null &&
    cmake --workflow --preset windows-package >/dev/null && tools/build-static-archives.sh >/dev/null)
  (cd "$clone/build" && sha256sum package/*.deb package/*.tar.gz archive-linux-*/*.tar.gz \
    windows-package/*-win32.zip windows-package/*-win32.exe) >"$clone.sha256"
  echo "== $clone"
  cat "$clone.sha256"
done
if ! diff "$work/a.sha256" "$work/a-much-longer-path/to/the/second/clone.sha256"; then
  echo "the two builds differ" >&2
  exit 1
fi
# Each kind of package is there, and the archive of each processor.
patterns=('\.deb$' '\.zip$' 'win32\.exe$' 'linux-x86_64\.tar\.gz$')
for preset in $(cmake --list-presets=configure | sed -n 's/^ *"\(archive-linux-[^"]*\)".*/\1/p'); do
  patterns+=("${preset#archive-}\.tar\.gz\$")
done
for pattern in "${patterns[@]}"; do
  grep -q "$pattern" "$work/a.sha256" || { echo "no package matches $pattern" >&2; exit 1; }
done
echo "reproducible: $(wc -l <"$work/a.sha256") files, the same bytes in both builds"
