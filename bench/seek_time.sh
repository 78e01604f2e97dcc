#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How long seeks take to show their first frame, as a viewer sees it: the demo runs in a window
# under a virtual X server with the music on SDL's silent audio device.
# First the starts: `--start-scene N` for every scene after the first and `--start-event K` for
# a few events through the run, each started afresh RUNS times; the timing file says when the
# first frame reached the display (its clock starts as the options are read). Each median is
# printed beside the target of 0.3 s and beside the time a headless run with the same start,
# started as often and in turn with them, takes to compute the events up to it (leaving undrawn,
# as the window's run-up does, what nothing shows), and the time a whole headless run takes to
# get there drawing every frame.
# Then the player's seeks: keys and clicks are sent to it (xdotool): a click near the end of the
# timeline while at the start, 5 s back there, the start of that scene, then the start of the
# run, 5 s on, and a click into the end of the longest scene. A seek's time is the time between
# the frame before it and its first frame, less one refresh; each is held to the target of 50 ms.
# Last, a drag along the whole timeline in two seconds: the new frames it shows a second while
# the pointer moves, beside the target of 20.
# usage: bench/seek_time.sh [BUILD_DIR] [RUNS]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=${2:-5}
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || { echo "$tool is needed (Debian packages xvfb, xdotool)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# The starts. Each run ends at a signal once its first frame is shown (the timing file is
# complete on the way out); a start on the last event ends by itself.
cat >"$work/start.sh" <<'INNER'
#!/usr/bin/env bash
set -u
"$@" >/dev/null 2>&1 &
pid=$!
sleep 1.5
kill -TERM "$pid" 2>/dev/null
wait "$pid"
INNER
chmod +x "$work/start.sh"
"$BUILD/demo" --headless --data "$BUILD/data" --trace "$work/trace"
events=$(grep -c "^[0-9]* [RU] " "$work/trace")
starts=()
for n in 2 3 4 5 6 7; do starts+=("--start-scene $n"); done
for k in $((events / 4)) $((events / 2)) $((events * 3 / 4)) $((events - 1)); do starts+=("--start-event $k"); done
for start in "${starts[@]}"; do
  for run in $(seq "$RUNS"); do
    WORK=$work BLASTER="A220 I5 D1 H5 T6" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$work/start.sh" "$BUILD/demo" --data "$BUILD/data" --scale 2 $start --timing "$work/start-$run"
    "$BUILD/demo" --headless --data "$BUILD/data" $start --timing "$work/headless-$run"
    "$BUILD/demo" --headless --data "$BUILD/data" --timing "$work/drawn-$run"
  done
  python3 - "$start" "$work/trace" "$work" "$RUNS" <<'PY'
import statistics, sys
option, trace, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
kind, value = option.split()
start = int(value)
if kind == "--start-scene":
    lines = open(trace).read().split("\n")
    at = next(i for i, line in enumerate(lines) if line.startswith(f"scene {value} "))
    start = int(lines[at + 1].split()[0])
# The first frame is on screen from its present on, one refresh before the wait that follows it
# ends (when the timing file has it).
firsts = [float(open(f"{work}/start-{r}").readline().split()[1]) - 1 / 70 for r in range(1, runs + 1)]
def reached(path):
    for line in open(path):
        k, seconds = line.split()[:2]
        if k == str(start):
            return float(seconds)
floor = statistics.median(reached(f"{work}/headless-{r}") for r in range(1, runs + 1))
drawn = statistics.median(reached(f"{work}/drawn-{r}") for r in range(1, runs + 1))
median = statistics.median(firsts)
print(f"{option:<20s} first frame after {median:5.3f} s (median; {min(firsts):5.3f} to "
      f"{max(firsts):5.3f})  target 0.300 s  {'met' if median <= 0.3 else 'NOT MET'};  "
      f"computing events 0 to {start} headless: {floor:5.3f} s (every frame drawn: {drawn:5.3f} s)")
PY
  rm -f "$work"/start-* "$work"/headless-* "$work"/drawn-*
done

# The bar's timeline at --scale 2 (640 x 480): from x 8 to 632 at y 449.
cat >"$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -u
"$@" >"$WORK/log" 2>&1 &
pid=$!
w=; i=0
while [ -z "$w" ] && [ $i -lt 600 ]; do
  sleep 0.1; i=$((i + 1))
  w=$(xdotool search --onlyvisible --name 'LUMEN DRIFT' 2>/dev/null | head -1)
done
xdotool mousemove --sync --window "$w" 20 20
sleep 2
click() { xdotool mousemove --sync --window "$w" "$1" 449 click 1; sleep 1.5; }
xdotool key Tab; sleep 0.5
click 600
xdotool key Left; sleep 1.5
xdotool key Prior; sleep 1.5
xdotool key Home; sleep 1.5
xdotool key Right; sleep 1.5
click 525
# The drag, marked in the log by the times it starts and ends.
xdotool mousemove --sync --window "$w" 10 449 mousedown 1
date +%s.%N >"$WORK/drag"
for x in $(seq 10 8 630); do xdotool mousemove --window "$w" "$x" 449; sleep 0.025; done
date +%s.%N >>"$WORK/drag"
xdotool mouseup 1
sleep 1
xdotool key q
wait "$pid"
INNER
chmod +x "$work/run.sh"

WORK=$work BLASTER="A220 I5 D1 H5 T6" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$work/run.sh" "$BUILD/demo" --data "$BUILD/data" --scale 2 --timing "$work/timing"

python3 - "$work/timing" <<'PY'
import sys
events = []
for line in open(sys.argv[1]):
    parts = line.split()
    if parts[0] != "music":
        events.append((int(parts[0]), float(parts[1])))
# Every seek: where the events shown jump, the time from the frame before it to its first frame.
seeks = [(k1, k2, t1, t2) for (k1, t1), (k2, t2) in zip(events, events[1:]) if k2 != k1 + 1]
# The drag: the last seeks, coming less than half a second apart.
drag = len(seeks)
while drag > 1 and seeks[drag - 1][3] - seeks[drag - 2][3] < 0.5:
    drag -= 1
drag -= 1
worst = 0.0
for k1, k2, t1, t2 in seeks[:drag]:
    ms = (t2 - t1 - 1 / 70) * 1000
    worst = max(worst, ms)
    print(f"seek from event {k1:5d} to {k2:5d}: first frame after {ms:6.1f} ms")
print(f"slowest: {worst:.1f} ms  target 50 ms  {'met' if worst <= 50 else 'NOT MET'}")
dragged = seeks[drag:]
if len(dragged) > 1:
    rate = (len(dragged) - 1) / (dragged[-1][3] - dragged[0][3])
    print(f"dragging along the timeline: {len(dragged)} frames, {rate:.1f} new frames a second "
          f"(from event {dragged[0][1]} to {dragged[-1][1]})  target 20  "
          f"{'met' if rate >= 20 else 'NOT MET'}")
else:
    print("dragging along the timeline: no frames shown  NOT MET")
PY
