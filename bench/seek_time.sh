#!/usr/bin/env bash
# How long the player's seeks take to show their first frame, as a viewer sees it: the demo runs
# in a window under a virtual X server with the music on SDL's silent audio device, and keys and
# clicks are sent to it (xdotool): a click near the end of the timeline while at the start, 5 s
# back there, the start of that scene, then the start of the run, 5 s on, and a click into the
# end of the longest scene. The timing file says when each event reached the display; a seek's
# time is the time between the frame before it and its first frame, less one refresh.
# usage: bench/seek_time.sh [BUILD_DIR]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || { echo "$tool is needed (Debian packages xvfb, xdotool)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The bar's timeline at --scale 2 (640 x 480): from x 4 to 636 at y 474.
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
click() { xdotool mousemove --sync --window "$w" "$1" 474 click 1; sleep 1.5; }
xdotool key Tab; sleep 0.5
click 600
xdotool key Left; sleep 1.5
xdotool key Prior; sleep 1.5
xdotool key Home; sleep 1.5
xdotool key Right; sleep 1.5
click 525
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
worst = 0.0
for (k1, t1), (k2, t2) in zip(events, events[1:]):
    if k2 == k1 + 1:
        continue
    ms = (t2 - t1 - 1 / 70) * 1000
    worst = max(worst, ms)
    print(f"seek from event {k1:5d} to {k2:5d}: first frame after {ms:6.1f} ms")
print(f"slowest: {worst:.1f} ms")
PY
