#!/usr/bin/env bash
# Builds the four bench presets and runs both benchmarks briefly
# (--smoke): they fail only when a program cannot run or prints a wrong
# value, and their figures mean nothing on so short a run. The whole
# benchmark is bench/run.py without --smoke (see HACKING.md).
# Usage: tools/bench-smoke.sh
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in bench bench-unhardened bench-linux-i686 bench-windows-i686; do
  cmake --workflow --preset "$preset"
done
bench/micro.py --smoke build/bench/bench/digitsum_bench
bench/run.py --smoke --versus build/bench-unhardened build/bench build/bench-linux-i686 \
  build/bench-windows-i686
