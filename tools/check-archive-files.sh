#!/usr/bin/env bash
# Checks that each generic Linux archive holds one folder, named as the
# archive is, with exactly the files README.md lists for it (Generic Linux
# archives), the same for every processor: the library, its CMake package
# and digitsum.pc in lib/, not in a multiarch folder. Prints each archive's
# files; fails on the first archive that differs, with the difference.
# Usage: tools/check-archive-files.sh ARCHIVE...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 ARCHIVE..." >&2; exit 2; }

for archive in "$@"; do
  top=$(basename "$archive" .tar.gz)
  expected=$(printf "$top/%s\n" bin/digitsum share/man/man1/digitsum.1.gz \
    share/doc/digitsum/README.md share/doc/digitsum/LICENSE include/digitsum/conversions.hpp \
    include/digitsum/conversions_export.hpp lib/libdigitsum.a \
    lib/cmake/digitsum/digitsumConfig.cmake lib/cmake/digitsum/digitsumConfigVersion.cmake \
    lib/cmake/digitsum/digitsumTargets.cmake lib/cmake/digitsum/digitsumTargets-release.cmake \
    lib/pkgconfig/digitsum.pc | LC_ALL=C sort)
  files=$(tar -tzf "$archive" | grep -v '/$' | LC_ALL=C sort)
  echo "== $archive"
  echo "$files"
  diff <(echo "$expected") <(echo "$files") >&2 || {
    echo "check-archive-files: $archive does not hold the files README.md lists for it" >&2
    exit 1
  }
done
echo "archive files: $# checked; each holds the files README.md lists, in lib/ for the library"
