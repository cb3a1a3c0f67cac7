#!/usr/bin/env bash
# Builds the Debian packages and the tarball (the package preset) in
# build/package/, shows each package's control fields and files, and fails
# unless each holds the files it must: the program with its man page,
# copyright, changelog and a README that links to no file it lacks; the
# library with its header, static archive, CMake package files and
# pkg-config file in the architecture's folder, /usr/lib/<triplet>; and the
# tarball exactly the files README.md lists for it, in one folder named as
# the tarball is (tools/check-archive-files.sh).
# Usage: tools/check-deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# contains DEB PATTERN...: the package lists a file for each pattern.
contains() {
  local deb=$1 listing pattern
  shift
  listing=$(dpkg-deb -c "$deb")
  for pattern in "$@"; do
    grep -q " $pattern\$" <<<"$listing" || { echo "$deb lacks $pattern" >&2; return 1; }
  done
}

cmake --workflow --preset package
program=$(ls build/package/digitsum_*.deb)
dev=$(ls build/package/libdigitsum-dev_*.deb)
for deb in "$program" "$dev"; do
  dpkg-deb -I "$deb"
  dpkg-deb -c "$deb"
done
contains "$program" ./usr/bin/digitsum ./usr/share/man/man1/digitsum.1.gz \
  ./usr/share/doc/digitsum/copyright ./usr/share/doc/digitsum/changelog.gz
contains "$dev" ./usr/include/digitsum/conversions.hpp './usr/lib/[^/]*/libdigitsum\.a' \
  './usr/lib/[^/]*/cmake/digitsum/digitsumConfig\.cmake' \
  './usr/lib/[^/]*/cmake/digitsum/digitsumConfigVersion\.cmake' \
  './usr/lib/[^/]*/pkgconfig/digitsum\.pc' \
  ./usr/share/doc/libdigitsum-dev/copyright ./usr/share/doc/libdigitsum-dev/changelog.gz
# The installed README has no file of the source tree beside it to link to.
links=$(dpkg-deb --fsys-tarfile "$program" | tar -xO ./usr/share/doc/digitsum/README.md |
  grep -nE '\]\([^):#/][^):]*\)' || true)
if [ -n "$links" ]; then
  echo "$program: its README links to files it does not install:" >&2
  echo "$links" >&2
  exit 1
fi
tools/check-archive-files.sh build/package/digitsum-*-linux-*.tar.gz
echo "Debian packages: both hold their files; the tarball holds what README.md lists"
