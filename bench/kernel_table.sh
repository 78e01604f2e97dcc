#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Release, runs every kernel beside its floor on one core, and prints one table:
# kernel, ns per pixel, floor ns per pixel, ratio, and the ns per pixel of the baseline x86-64
# form where the kernel picks a wider one at run time. Each figure is the best of the repetitions:
# other work on the machine only ever adds time.
# usage: bench/kernel_table.sh [build dir, default build] [core, default 2]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$ROOT/scripts/prepare.sh"
prepare_packages jq
DIR=${1:-$ROOT/build}
CORE=${2:-2}
cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$DIR" --target demo_bench >/dev/null
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
taskset -c "$CORE" "$DIR/bench/demo_bench" --benchmark_filter='^KernelFloor/' \
  --benchmark_repetitions=7 \
  --benchmark_min_time=0.1 --benchmark_format=json --benchmark_out="$OUT" \
  --benchmark_out_format=json >/dev/null
jq -r '
  [.benchmarks[] | select(.run_type == "iteration")
   | {name: (.run_name | sub("^KernelFloor/"; "")), ns: (.ns_per_pixel * 1e9)}]
  | . as $runs
  | reduce ($runs[] | .name) as $n ([]; if index([$n]) then . else . + [$n] end)
  | map(. as $n | $runs | map(select(.name == $n)) | min_by(.ns))
  | (map(select(.name | startswith("kernel/"))) | map({key: (.name | sub("^kernel/"; "")), value: .ns})) as $k
  | (map(select(.name | startswith("floor/"))) | map({key: (.name | sub("^floor/"; "")), value: .ns}) | from_entries) as $f
  | (map(select(.name | startswith("baseline/"))) | map({key: (.name | sub("^baseline/"; "")), value: .ns}) | from_entries) as $b
  | def r3: . * 1000 | round / 1000 | tostring;
    ["kernel", "ns/pixel", "floor ns/pixel", "ratio", "baseline ns/pixel"],
    ($k[] | [.key, (.value | r3), ($f[.key] | r3), (.value / $f[.key] * 100 | round / 100 | tostring),
             ($b[.key] | r3)])
  | @tsv' "$OUT" | column -t -s $'\t'
