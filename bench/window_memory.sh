#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's resident memory over a whole run, as a user would see it: the demo runs from the
# start to its end at the default size under a virtual X server (Xvfb, a software rasteriser),
# with the music playing on SDL's silent audio device, and its resident memory (VmRSS) is read
# every half second. Prints it at the start, at each 20 seconds of the run, at the end and at its
# peak, beside the target of 30 MB. A second run does the same while the player's keys seek
# about the run (scene keys forward and back, 5 s steps, the start, frame steps, a pause), when
# xdotool is installed. The load average is printed first: repeat on a quiet machine.
# usage: bench/window_memory.sh [BUILD_DIR]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed (Debian package xvfb)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
RESIDENT_TARGET=30

# Runs inside the X server: starts the demo, samples its resident memory until it ends; with
# "seeks", sends the player's keys meanwhile and ends it with q.
cat >"$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -u
out=$1 mode=$2; shift 2
"$@" >"$out.log" 2>&1 &
pid=$!
date +%s.%N >"$out.start"
( while kill -0 "$pid" 2>/dev/null; do
    r=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null) && [ -n "$r" ] &&
      echo "$(date +%s.%N) $r" >>"$out.rss"
    sleep 0.5
  done ) &
sampler=$!
if [ "$mode" = seeks ]; then
  w=; i=0
  while [ -z "$w" ] && [ $i -lt 300 ]; do
    sleep 0.1; i=$((i+1)); w=$(xdotool search --onlyvisible --name 'LUMEN DRIFT' 2>/dev/null | head -1)
  done
  xdotool mousemove --sync --window "$w" 20 20; sleep 0.3
  k() { xdotool key --delay 60 "$@"; }
  sleep 3; k Next; sleep 2; k Next; sleep 2; k Next; sleep 2; k Next; sleep 3
  k Left; sleep 2; k Right Right Right; sleep 2; k Prior; sleep 2; k Prior; sleep 2
  k Home; sleep 2; k Next Next Next Next Next Next; sleep 4
  k Left Left Left; sleep 2; k comma comma; sleep 1; k space; sleep 1; k space; k Prior; sleep 3
  k Home; sleep 2; k Next Next Next Next Next Next; sleep 5; k q
fi
wait "$pid" || true
wait "$sampler" || true
INNER
chmod +x "$work/run.sh"

measure() {
  local name=$1 mode=$2
  BLASTER="A220 I5 D1 H5 T6" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$work/run.sh" "$work/$name" "$mode" "$BUILD/demo" --data "$BUILD/data"
  python3 - "$work/$name" "$name" "$RESIDENT_TARGET" <<'PY'
import sys
base, name, target = sys.argv[1], sys.argv[2], float(sys.argv[3])
t0 = float(open(base + ".start").read())
samples = [(float(t) - t0, int(kb) / 1024) for t, kb in (l.split() for l in open(base + ".rss"))]
# The first second is start-up (window, data): the run is measured from there.
run = [s for s in samples if s[0] >= 1.0] or samples
marks = []
for s in range(0, int(run[-1][0]) + 1, 20):
    at = [m for t, m in run if t >= s]
    if at: marks.append(f"{s} s {at[0]:.1f}")
peak = max(m for _, m in run)
print(f"{name}: resident over {run[-1][0]:.0f} s: " + ", ".join(marks) + f"; at the end {run[-1][1]:.1f} MB")
print(f"{name}: resident peak {peak:.1f} MB (target: at most {target:g} MB)")
PY
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "whole-run" plain
if command -v xdotool >/dev/null; then
  measure "with-seeks" seeks
else
  echo "with-seeks: skipped (xdotool is not installed)"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
