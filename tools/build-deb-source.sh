#!/usr/bin/env bash
# Builds the Debian source package and its binary packages in build/debian/:
# the upstream tarball from the committed tree (git archive of HEAD, so
# uncommitted changes stay out), packaging/debian as its debian/ folder,
# then `dpkg-buildpackage -us -uc` and lintian on the .changes. Its make
# and ctest run as many jobs as the CPUs this process may use, or N with
# DEB_BUILD_OPTIONS=parallel=N. Needs build-essential, the packages of
# Build-Depends, dpkg-dev, git and lintian.
# Usage: [DEB_BUILD_OPTIONS=parallel=N] tools/build-deb-source.sh
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
out=$src/build/debian

version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
upstream=${version%-*}
name=$(dpkg-parsechangelog -l packaging/debian/changelog -S Source)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "build-deb-source: uncommitted changes are left out of the source package" >&2
fi

rm -rf "$out"
mkdir -p "$out"
# gzip -n: no name or time in the header, so the same commit gives the
# same tarball.
git archive --format=tar --prefix="$name-$upstream/" HEAD | gzip -9n >"$out/${name}_$upstream.orig.tar.gz"
tar -xzf "$out/${name}_$upstream.orig.tar.gz" -C "$out"
cp -a packaging/debian "$out/$name-$upstream/debian"

# dpkg-buildpackage gives make and ctest a job for every CPU online, even
# those this process may not use (taskset); unless DEB_BUILD_OPTIONS says
# parallel=N, the CPUs it may use.
jobs=()
case " ${DEB_BUILD_OPTIONS:-} " in
  *" parallel="*) ;;
  *) jobs=(--jobs-try="$(nproc)") ;;
esac
(cd "$out/$name-$upstream" && dpkg-buildpackage -us -uc "${jobs[@]}")
changes=$out/${name}_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes
ls -l "$out"
lintian --display-info --pedantic --fail-on error,warning "$changes"
