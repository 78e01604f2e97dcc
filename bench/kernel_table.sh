#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Release, runs every kernel beside its floor on one core, and prints one table: kernel,
# ns per pixel, floor ns per pixel, ratio, what the floor does, and the ns per pixel of the
# kernel held to the AVX2 forms and to the baseline x86-64 ones where it picks wider ones at run
# time. The repetitions of all of them are interleaved in random order, so that a change in what
# else the machine does falls on kernels and floors alike, and each figure is the best of them:
# other work on the machine only ever adds time.
# usage: bench/kernel_table.sh [build dir, default build] [core, default 2] [repetitions, default 15]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$ROOT/scripts/prepare.sh"
prepare_packages jq
DIR=${1:-$ROOT/build}
CORE=${2:-2}
REPETITIONS=${3:-15}
cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$DIR" --target demo_bench >/dev/null
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
taskset -c "$CORE" "$DIR/bench/demo_bench" --benchmark_filter='^KernelFloor/' \
  --benchmark_repetitions="$REPETITIONS" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 --benchmark_format=json --benchmark_out="$OUT" \
  --benchmark_out_format=json >/dev/null
jq -r '
  [.benchmarks[] | select(.run_type == "iteration")
   | {name: (.run_name | sub("^KernelFloor/"; "")), family: .family_index, ns: (.ns_per_pixel * 1e9),
      label: (.label // "")}]
  | group_by(.name) | map(min_by(.ns)) | sort_by(.family)
  | def form($f): map(select(.name | startswith($f + "/"))) | map({key: (.name | sub("^[a-z0-9]+/"; "")), value: .});
    (form("kernel")) as $k
  | (form("floor") | from_entries) as $f
  | (form("avx2") | from_entries) as $a
  | (form("baseline") | from_entries) as $b
  | def r3: . * 1000 | round / 1000 | tostring;
    ["kernel", "ns/pixel", "floor ns/pixel", "ratio", "floor", "avx2 ns/pixel", "baseline ns/pixel"],
    ($k[] | [.key, (.value.ns | r3), ($f[.key].ns | r3), (.value.ns / $f[.key].ns * 100 | round / 100 | tostring),
             $f[.key].label, ($a[.key].ns | r3), ($b[.key].ns | r3)])
  | @tsv' "$OUT" | column -t -s $'\t'
