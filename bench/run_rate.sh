#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the whole headless run on one core, unpaced, with and without a trace, runs of the two
# interleaved, and prints the best wall time of each, the display events per second and what
# the trace costs. Other work on the machine only ever adds time, so the best run is the figure.
# usage: bench/run_rate.sh [build dir, default build] [core, default 2] [runs, default 15]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DIR=${1:-$ROOT/build}
CORE=${2:-2}
RUNS=${3:-15}
TRACE=$(mktemp)
trap 'rm -f "$TRACE"' EXIT
run() {
  local start end
  start=$(date +%s%N)
  taskset -c "$CORE" "$DIR/demo" --headless --unpaced=free --data "${DATA:-$DIR/data}" "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
best_plain=999999999 best_trace=999999999
for ((i = 0; i < RUNS; ++i)); do
  t=$(run); ((t < best_plain)) && best_plain=$t
  t=$(run --trace "$TRACE"); ((t < best_trace)) && best_trace=$t
done
events=$(grep -c '^[0-9]' "$TRACE")
awk -v e="$events" -v p="$best_plain" -v t="$best_trace" 'BEGIN {
  printf "display events      %d\n", e
  printf "without trace       %.1f ms  %.0f events/s\n", p / 1000, e / (p / 1e6)
  printf "with trace          %.1f ms  %.0f events/s\n", t / 1000, e / (t / 1e6)
  printf "trace costs         %.1f%%\n", (t / p - 1) * 100
}'
