#!/usr/bin/env bash
# autopkgtest on the binary packages that tools/build-deb-source.sh built
# (build/debian by default), on this machine itself (the null runner): it
# installs the packages and their tests' dependencies with apt, runs the
# package's own tests, then purges digitsum and libdigitsum-dev again. Needs
# root, and a machine whose packages may change: run no other apt or dpkg
# meanwhile.
# Usage: tools/check-autopkgtest.sh [DIR]
set -euo pipefail
dir=${1:-build/debian}
shopt -s nullglob
changes=("$dir"/*.changes)
[ ${#changes[@]} -gt 0 ] || { echo "check-autopkgtest: no .changes in $dir" >&2; exit 1; }
status=0
autopkgtest "${changes[@]}" -- null || status=$?
apt-get purge -y -qq digitsum libdigitsum-dev >/dev/null
exit "$status"
