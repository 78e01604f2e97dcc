#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A data directory crowded with files the demo does not read: a whole headless run on a copy of
# the generated data set alone, and on the same copy beside FILES empty unrelated files (200000
# by default), the names of the set in capitals as copied from an old disk, so that every file
# is found through the directory's listing. Best of RUNS runs each, as wall time, and the
# difference: what the crowd costs a run (the directory is listed once a run). Then the same for
# --check-data, which lists it once too.
# usage: bench/crowded_data.sh [BUILD_DIR] [FILES] [RUNS]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
FILES=${2:-200000}
RUNS=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/alone" "$work/crowded"
for f in "$BUILD"/data/*; do
  name=$(basename "$f" | tr '[:lower:]' '[:upper:]')
  cp "$f" "$work/alone/$name"
  cp "$f" "$work/crowded/$name"
done
(cd "$work/crowded" && seq -f 'unrelated%06g.dat' 1 "$FILES" | xargs touch)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$RUNS" "$BUILD/demo" "$work/alone" "$work/crowded" "$FILES" <<'PY'
import os, subprocess, sys, time
runs, demo, alone, crowded, files = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
env = dict(os.environ, BLASTER="", GUS="")
def best(args):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([demo] + args, env=env, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)
for what, args in (("whole run", ["--headless", "--data"]), ("--check-data", ["--check-data"])):
    a, c = best(args + [alone]), best(args + [crowded])
    print(f"{what:<13s} the set alone {a:6.3f} s   beside {files} other files {c:6.3f} s"
          f"   difference {c - a:6.3f} s (best of {runs})")
PY
