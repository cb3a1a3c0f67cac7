#!/usr/bin/env bash
# lintian on every .deb in a folder (build/package by default, where the
# package preset puts CPack's): every tag shown, pedantic ones included, and
# any error or warning fails.
# Usage: tools/check-lintian.sh [DIR]
set -euo pipefail
dir=${1:-build/package}
shopt -s nullglob
debs=("$dir"/*.deb)
[ ${#debs[@]} -gt 0 ] || { echo "check-lintian: no .deb in $dir" >&2; exit 1; }
lintian --display-info --pedantic --fail-on error,warning "${debs[@]}"
echo "lintian: ${#debs[@]} packages, no error or warning"
