#!/usr/bin/env bash
# Installs and uninstalls from build trees of this source, and fails on the
# first thing out of place:
#  - a plain install into a prefix that already holds folders of its own
#    names no Debian package in its paths and writes no Debian file; its
#    digitsum.pc names the prefix plainly; `uninstall` then leaves the
#    prefix exactly as it was, and keeps a created folder that has gained a
#    file of someone else's;
#  - installs from one build tree into two prefixes, and a staged one, are
#    all undone by one `uninstall`, the staged one only with its DESTDIR;
#  - a staged install (DESTDIR) writes digitsum.pc for the final prefix, and
#    `uninstall` with the same DESTDIR removes the staging folders it
#    created;
#  - in a shared-library build, `--component runtime` installs a program
#    that starts wherever its prefix is moved (it needs the C library alone,
#    and has no RPATH or RUNPATH), and the shared library links the C++ run
#    time as a shared library.
# Usage: tools/check-install.sh
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-install: $*" >&2
  exit 1
}

# build NAME TARGET CMAKE_ARGS...: configures $work/NAME and builds TARGET.
build() {
  local name=$1 target=$2
  shift 2
  cmake -S "$src" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DDIGITSUM_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
  cmake --build "$work/$name" --target "$target" >/dev/null
}

# The program answers 12 34 with 55, with nothing from the environment.
runs() {
  local out
  out=$(printf '12 34' | env -i "$1") || fail "$1 exited $?"
  [ "$out" = 55 ] || fail "$1 printed '$out'"
}

listing() { (cd "$1" && find . | LC_ALL=C sort); }

echo "== plain install into a prefix with folders of its own, then uninstall"
build static all
prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/share/man" "$prefix/lib"
touch "$prefix/bin/other-program"
before=$(listing "$prefix")
cmake --install "$work/static" --prefix "$prefix" >/dev/null
installed=$(listing "$prefix")
echo "$installed"
if grep -E 'libdigitsum-dev|/copyright$|/changelog' <<<"$installed"; then
  fail "the install wrote a Debian package's files"
fi
runs "$prefix/bin/digitsum"
pc=$prefix/lib/pkgconfig/digitsum.pc
grep -qx "prefix=$prefix" "$pc" || fail "$pc does not say prefix=$prefix"
cmake --build "$work/static" --target uninstall >/dev/null
[ "$(listing "$prefix")" = "$before" ] || {
  diff <(echo "$before") <(listing "$prefix") >&2
  fail "uninstall left the prefix changed"
}
[ ! -e "$work/static/install_manifest.txt" ] || fail "uninstall kept the manifest"

echo "== a created folder that gained another file stays, with that file"
cmake --install "$work/static" --prefix "$prefix" >/dev/null
touch "$prefix/include/digitsum/someone-elses.hpp"
cmake --build "$work/static" --target uninstall >/dev/null
diff <(listing "$prefix") <(printf '%s\n' "$before" ./include ./include/digitsum \
  ./include/digitsum/someone-elses.hpp | LC_ALL=C sort) >&2 ||
  fail "uninstall removed too much or too little"

echo "== installs into two prefixes and a staged one, then uninstall"
rm -r "$prefix/include"
second=$work/second
cmake --install "$work/static" --prefix "$prefix" >/dev/null
cmake --install "$work/static" --prefix "$second" >/dev/null
DESTDIR=$work/stage2 cmake --install "$work/static" --prefix /opt/digitsum >/dev/null
cmake --install "$work/static" --prefix "$prefix" >/dev/null
runs "$prefix/bin/digitsum"
runs "$second/bin/digitsum"
cmake --build "$work/static" --target uninstall >/dev/null
[ "$(listing "$prefix")" = "$before" ] || {
  diff <(echo "$before") <(listing "$prefix") >&2
  fail "uninstall after installs into two prefixes left the first changed"
}
[ ! -e "$second" ] || fail "uninstall after installs into two prefixes left $(listing "$second")"
[ -x "$work/stage2/opt/digitsum/bin/digitsum" ] ||
  fail "uninstall without DESTDIR removed the staged install's files"
DESTDIR=$work/stage2 cmake --build "$work/static" --target uninstall >/dev/null
[ -z "$(ls -A "$work/stage2")" ] || fail "uninstall left $(ls -A "$work/stage2") in the stage"

echo "== staged install (DESTDIR), then uninstall"
stage=$work/stage/root
DESTDIR=$stage cmake --install "$work/static" --prefix /opt/digitsum >/dev/null
grep -qx "prefix=/opt/digitsum" "$stage/opt/digitsum/lib/pkgconfig/digitsum.pc" ||
  fail "the staged digitsum.pc does not name the final prefix"
DESTDIR=$stage cmake --build "$work/static" --target uninstall >/dev/null
[ -z "$(ls -A "$work/stage")" ] || fail "uninstall left $(ls -A "$work/stage") in the stage"

echo "== shared build: --component runtime, moved to another prefix"
build shared all -DBUILD_SHARED_LIBS=ON
cmake --install "$work/shared" --component runtime --prefix "$work/runtime" >/dev/null
listing "$work/runtime"
mv "$work/runtime" "$work/moved"
program=$work/moved/bin/digitsum
runs "$program"
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ "$needed" = libc.so.6 ] || fail "the program needs $needed"
if readelf -d "$program" | grep -E '\((RPATH|RUNPATH)\)'; then
  fail "the installed program carries a search path"
fi

echo "== shared build: the library links the C++ run time as a shared library"
# Unoptimised, for the library calls into the C++ run time then; optimised,
# the inline code of std::string it uses may need none of it.
build shared-debug digitsum_conversions -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Debug
cmake --install "$work/shared-debug" --component library --prefix "$work/library" >/dev/null
library=$(find "$work/library" -name 'libdigitsum.so.*' -type f)
readelf -d "$library" | grep -q '(NEEDED).*\[libstdc++\.so\.6\]' ||
  fail "$library does not use libstdc++.so.6"
# What it calls in the run time it imports; a static copy would define it.
nm -C -D --undefined-only "$library" | grep -q ' std::__throw_length_error' ||
  fail "$library does not import std::__throw_length_error from the C++ run time"
cmake --build "$work/shared-debug" --target uninstall >/dev/null
[ ! -e "$work/library" ] || fail "uninstall left $work/library"
echo "install: all checks passed"
