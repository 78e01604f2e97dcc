#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Headless start-up: how long the program takes from its start to the point where a run's
# scenes would begin (`--headless --sound-config`: the options, the settings, the outputs'
# checks and the sound set-up chosen, then the end), and to print its version, against an
# empty program (/bin/true) started the same way. RUNS runs of each, taken in turn so that a
# change in the machine's speed hits them alike; the medians of wall and CPU time (user and
# system), each beside the target of 5 ms, and the shared libraries loaded at start.
# usage: bench/start_up.sh [BUILD_DIR] [RUNS]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=${2:-500}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "shared libraries loaded at start: $(LD_TRACE_LOADED_OBJECTS=1 "$BUILD/demo" | grep -c '=>')"
python3 - "$RUNS" "$BUILD/demo" "$BUILD/data" <<'PY'
import os, statistics, sys, time
runs, demo, data = int(sys.argv[1]), sys.argv[2], sys.argv[3]
commands = [["/bin/true"], [demo, "--version"], [demo, "--headless", "--data", data, "--sound-config"]]
null = os.open(os.devnull, os.O_WRONLY)
actions = [(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
wall = [[] for _ in commands]
cpu = [[] for _ in commands]
for _ in range(runs):
    for i, command in enumerate(commands):
        start = time.perf_counter()
        pid = os.posix_spawn(command[0], command, os.environ, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        wall[i].append(time.perf_counter() - start)
        cpu[i].append(usage.ru_utime + usage.ru_stime)
        if status != 0:
            sys.exit(f"{' '.join(command)} ended with status {status}")
for i, command in enumerate(commands):
    name = "demo " + " ".join(command[1:]).replace(data, "DATA") if i else command[0]
    w, c = statistics.median(wall[i]) * 1000, statistics.median(cpu[i]) * 1000
    target = "" if i == 0 else f"  target 5.0 ms  {'met' if w <= 5 else 'NOT MET'}"
    print(f"{name:<40s} wall {w:5.2f} ms  cpu {c:5.2f} ms (medians of {runs}){target}")
PY
