#!/usr/bin/env bash
# The binary packages of the Debian source package (tools/build-deb-source.sh)
# and CPack's (the package preset) must be the same packages: the same
# control fields but for the version's Debian revision, and the same files
# but for the names Debian's tools give (changelog.Debian.gz, a compressed
# README, lintian overrides) and the build type in the CMake package's file
# name (Debian builds with CMAKE_BUILD_TYPE None).
# Usage: tools/check-deb-agreement.sh CPACK_DIR SOURCE_PACKAGE_DIR
set -euo pipefail
cpack_dir=$1
source_dir=$2
status=0

files() {
  dpkg-deb -c "$1" | awk '{print $6}' |
    sed -e 's|/changelog\.Debian\.gz$|/changelog.gz|' -e 's|/README\.md\.gz$|/README.md|' \
      -e 's|/digitsumTargets-[a-z]*\.cmake$|/digitsumTargets-CONFIG.cmake|' \
      -e '\|^\./$|d' -e '\|^\./usr/share/lintian/|d' | LC_ALL=C sort
}

for package in digitsum libdigitsum-dev; do
  ours=$(ls "$cpack_dir/${package}"_*.deb)
  theirs=$(ls "$source_dir/${package}"_*.deb)
  echo "== $package: $ours and $theirs"
  for field in Package Architecture Maintainer Section Priority Depends Description; do
    if [ "$(dpkg-deb -f "$ours" "$field")" != "$(dpkg-deb -f "$theirs" "$field")" ]; then
      echo "$field differs:" >&2
      diff <(dpkg-deb -f "$ours" "$field") <(dpkg-deb -f "$theirs" "$field") >&2 || true
      status=1
    fi
  done
  version=$(dpkg-deb -f "$theirs" Version)
  if [ "$(dpkg-deb -f "$ours" Version)" != "${version%-*}" ]; then
    echo "Version: $(dpkg-deb -f "$ours" Version), and $version" >&2
    status=1
  fi
  if ! diff <(files "$ours") <(files "$theirs") >&2; then
    echo "$package: the files differ" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "Debian packages: CPack's and the source package's agree"
exit "$status"
