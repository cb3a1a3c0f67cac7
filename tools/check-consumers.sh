#!/usr/bin/env bash
# Builds the library static and shared, installs each into a temporary
# prefix, and builds tests/consumer against the installed tree, outside this
# source tree: once with CMake's find_package and once with plain g++ and
# `pkg-config --cflags --libs digitsum`. Each consumer must run and exit 0,
# and digitsum.pc must name the prefix as a plain path. Each package given
# as argument is unpacked and checked the same way: a libdigitsum-dev .deb,
# its digitsum.pc pointed at the unpacked tree (unchanged, that file must
# give no flag for a system folder); a generic Linux archive of this
# machine's processor as it is unpacked, its digitsum.pc naming the prefix
# from its own folder. Fails on the first problem.
# Usage: tools/check-consumers.sh [libdigitsum-dev_*.deb] [digitsum-*-linux-*.tar.gz]
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# consume PREFIX NAME [LIBRARY_PATH]: both consumers against PREFIX, whose
# digitsum.pc is expected to say prefix=PC_PREFIX (PREFIX by default).
consume() {
  local prefix=$1 name=$2 library_path=${3:-} pc_prefix=${PC_PREFIX:-$1}
  echo "== $name: find_package"
  cmake -S "$src/tests/consumer" -B "$work/$name-cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/$name-cmake" >/dev/null
  "$work/$name-cmake/consumer"

  echo "== $name: a newer major version is refused"
  if cmake -S "$src/tests/consumer" -B "$work/$name-cmake-v2" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" -DDIGITSUM_CONSUMER_WANTS=2.0 >"$work/$name-v2.log" 2>&1; then
    echo "find_package(digitsum 2.0) accepted version 1" >&2
    return 1
  fi

  echo "== $name: pkg-config"
  local pc
  pc=$(find "$prefix" -name digitsum.pc)
  [ -n "$pc" ] || { echo "no digitsum.pc under $prefix" >&2; return 1; }
  if [ "$(sed -n 's/^prefix=//p' "$pc")" != "$pc_prefix" ]; then
    echo "$pc names another prefix than $pc_prefix:" >&2
    cat "$pc" >&2
    return 1
  fi
  # Only the tree under test: no digitsum.pc of the machine can answer.
  local flags pkg_config=(env PKG_CONFIG_LIBDIR="$(dirname "$pc")" pkg-config)
  "${pkg_config[@]}" --validate digitsum
  if [ "${pc_prefix:0:1}" = / ] && [ "$pc_prefix" != "$prefix" ]; then
    flags=$("${pkg_config[@]}" --cflags --libs digitsum)
    echo "pkg-config --cflags --libs digitsum, as installed: $flags"
    case " $flags " in
      *" -I"* | *" -L"*)
        echo "digitsum.pc gives a flag for a system folder" >&2
        return 1
        ;;
    esac
    pkg_config+=(--define-variable=prefix="$prefix")
  fi
  flags=$("${pkg_config[@]}" --cflags --libs digitsum)
  echo "pkg-config --cflags --libs digitsum: $flags"
  local include
  include=$(sed -n 's/^\(.* \)\{0,1\}-I\([^ ]*\).*/\2/p' <<<"$flags")
  if [ -z "$include" ] || [ "$(realpath -m "$include")" != "$(realpath "$prefix/include")" ]; then
    echo "pkg-config gives no -I for $prefix/include" >&2
    return 1
  fi
  # shellcheck disable=SC2086 # the flags are words
  g++ -std=c++17 -Wall -Wextra -Wpedantic -Werror "$src/tests/consumer/main.cpp" $flags \
    -o "$work/$name-pkg-config"
  LD_LIBRARY_PATH=$library_path "$work/$name-pkg-config"
}

for kind in static shared; do
  shared=OFF
  [ "$kind" = shared ] && shared=ON
  echo "== $kind: build and install"
  cmake -S "$src" -B "$work/$kind-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DBUILD_SHARED_LIBS=$shared -DDIGITSUM_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build "$work/$kind-build" >/dev/null
  cmake --install "$work/$kind-build" --prefix "$work/$kind-prefix" >/dev/null
  libdir=$(dirname "$(find "$work/$kind-prefix" -name 'libdigitsum.*' | head -1)")

  if [ "$kind" = shared ]; then
    echo "== shared: soname and exported symbols"
    lib=$(readlink -f "$libdir/libdigitsum.so")
    readelf -d "$lib" | grep -q 'Library soname: \[libdigitsum\.so\.1\]'
    # The two functions of the header, and nothing else of ours.
    exported=$(nm -D --defined-only "$lib" | c++filt | grep digitsum | sed 's/^[0-9a-f]* . //' | sort)
    expected=$(printf '%s\n' 'digitsum::inttostr[abi:cxx11](int)' \
      'digitsum::strtoint(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >)')
    if [ "$exported" != "$expected" ]; then
      printf 'exported:\n%s\nexpected:\n%s\n' "$exported" "$expected" >&2
      exit 1
    fi
  fi
  consume "$work/$kind-prefix" "$kind" "$libdir"
done

for package in "$@"; do
  echo "== $package"
  case $package in
    *.deb)
      dpkg-deb -x "$package" "$work/deb"
      PC_PREFIX=/usr consume "$work/deb/usr" deb
      ;;
    *.tar.gz)
      mkdir "$work/archive"
      tar -xzf "$package" -C "$work/archive"
      # shellcheck disable=SC2016 # pkg-config's variable, as written
      PC_PREFIX='${pcfiledir}/../..' consume "$work/archive/$(basename "$package" .tar.gz)" archive
      ;;
    *)
      echo "$package is neither a .deb nor a .tar.gz" >&2
      exit 1
      ;;
  esac
done
echo "consumers: all passed"
