#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole-run benchmark: the complete headless sequence of seven scenes with --unpaced=free on
# the generated data set, best of five runs, reported as wall time and display events per second.
# usage: bench/whole_run.sh [BUILD_DIR]   (a Release build; default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target demo_bench demo data >/dev/null
exec "$build/bench/demo_bench" --benchmark_filter='^BM_WholeRun'
