#!/usr/bin/env bash
# Usage: tools/compile-slot.sh COMMAND [ARG...]
# Runs COMMAND holding one slot of a pool that builds running at once
# share, so that together they run no more compilers than the pool has
# slots (a compiler can take a few hundred MiB; many builds, each starting
# one per CPU, can together exhaust the memory). The pool is a named pipe,
# DIGITSUM_COMPILE_SLOTS, holding one byte per free slot, kept open by
# whoever made it (.ci/run). Without it, COMMAND just runs.
# CMake takes it as a compiler launcher from CMAKE_C_COMPILER_LAUNCHER and
# CMAKE_CXX_COMPILER_LAUNCHER in the environment of a first configure.
set -u
pool=${DIGITSUM_COMPILE_SLOTS:-}
if [ ! -p "$pool" ]; then
  exec "$@"
fi
exec 3<>"$pool"
# One byte: a slot, taken; it goes back however COMMAND ends.
read -r -n 1 -u 3 _ || exec "$@"
trap 'printf s >&3' EXIT
trap 'exit 143' TERM INT HUP
"$@"
