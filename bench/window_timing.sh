#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real window's pacing and cost, measured as a new user would see them: the demo runs for
# 20 seconds in a window under a virtual X server (Xvfb), once at --scale 2 and once at the
# default size, with the music playing on SDL's silent audio device, and writes --timing.
# Reports the mean refresh rate, the p50/p99/max intervals between display events, the drift
# of the music's clock against the display's, the CPU the process and all its threads used
# (from /proc), as a share of one core, the X server's beside it (what showing the window costs
# the server counts too), and its resident memory at the end and at its peak; at the default size
# each beside its target. A third run at the default size starts at scene 5, where nearly every
# frame changes the whole picture (the first seconds of the run change a part of it). The load
# average is printed first: repeat on a quiet machine. With `whole` in place of SECONDS, it
# measures instead one whole run at the default size, start-up and end included, and the CPU of
# its first 70 seconds (scenes 1 to 4) and of the rest apart. After the 20-second runs it prints
# what a 70 Hz loop costs on this machine at the least (bench/window_floor.cpp): sleeping alone,
# writing 1.8, 2.9 or 4.9 MB after each wake-up, one send to a sleeping reader on a Unix socket.
# usage: bench/window_timing.sh [BUILD_DIR] [SECONDS|whole]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
SECONDS_TO_RUN=${2:-20}
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed (Debian package xvfb)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs inside the X server: starts the demo, samples its CPU time, stops it with SIGTERM.
cat >"$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -u
out=$1 secs=$2; shift 2
"$@" >"$out.log" 2>&1 &
pid=$!
sleep 1
# The X server's own CPU as well: what it does to show the window counts too.
server=$(pgrep -f "^Xvfb $DISPLAY( |\$)" | head -1)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
t0=$(ticks "$pid"); x0=$(ticks "$server"); s0=$(date +%s.%N)
sleep "$secs"
t1=$(ticks "$pid"); x1=$(ticks "$server"); s1=$(date +%s.%N)
threads=$(ls "/proc/$pid/task" | wc -l)
resident=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
kill -TERM "$pid"; wait "$pid" || true
echo "$t0 $t1 $s0 $s1 $(getconf CLK_TCK) $threads $resident $peak $x0 $x1" >"$out.cpu"
INNER
chmod +x "$work/run.sh"

# The targets at the default size: a share of one core, and megabytes resident.
CPU_TARGET=3
RESIDENT_TARGET=30

measure() {
  local name=$1; shift
  BLASTER="A220 I5 D1 H5 T6" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$work/run.sh" "$work/$name" "$SECONDS_TO_RUN" \
    "$BUILD/demo" --data "$BUILD/data" --timing "$work/$name.timing" "$@"
  python3 - "$work/$name" "$name" "$CPU_TARGET" "$RESIDENT_TARGET" <<'PY'
import sys
base, name = sys.argv[1], sys.argv[2]
cpu_target, resident_target = float(sys.argv[3]), float(sys.argv[4])
events, music = [], []
for line in open(base + ".timing"):
    f = line.split()
    if f[0] == "music":
        music.append((int(f[1]), float(f[2])))
    else:
        events.append((int(f[0]), float(f[1])))
t0, t1, s0, s1, hz, threads, resident, peak, x0, x1 = open(base + ".cpu").read().split()
cpu = (float(t1) - float(t0)) / float(hz) / (float(s1) - float(s0)) * 100
server = (float(x1) - float(x0)) / float(hz) / (float(s1) - float(s0)) * 100
# The first second is start-up (window, data); measure the steady run after it.
steady = [e for e in events if e[1] >= events[0][1] + 1.0]
gaps = sorted((b[1] - a[1]) * 1000 for a, b in zip(steady, steady[1:]))
def pct(p): return gaps[min(len(gaps) - 1, int(p / 100 * len(gaps)))]
span = steady[-1][1] - steady[0][1]
rate = (len(steady) - 1) / span
print(f"{name}: {len(events)} display events, mean refresh {rate:.4f} Hz "
      f"({(rate / 70 - 1) * 100:+.4f}% of 70 Hz)")
print(f"{name}: intervals p50 {pct(50):.3f} ms, p99 {pct(99):.3f} ms, max {gaps[-1]:.3f} ms "
      f"(1/70 s = {1000 / 70:.3f} ms)")
if len(music) >= 3:
    # The device takes the music in blocks, so each reading is late by up to a block: the
    # slope of a least-squares line through all readings measures the drift.
    pts = [(k / 70, m) for k, m in music[1:]]
    n = len(pts)
    mx = sum(x for x, _ in pts) / n
    my = sum(y for _, y in pts) / n
    slope = sum((x - mx) * (y - my) for x, y in pts) / sum((x - mx) ** 2 for x, _ in pts)
    span = pts[-1][0] - pts[0][0]
    print(f"{name}: music clock against the display over {span:.1f} s: "
          f"drift {(slope - 1) * span * 1000:+.2f} ms ({(slope - 1) * 1e6:+.0f} ppm)")
else:
    print(f"{name}: no music clock recorded")
targeted = name.startswith("default")
def beside(target, unit):
    return f" (target: at most {target:g}{unit})" if targeted else ""
print(f"{name}: CPU {cpu:.1f}% of one core (process and its {threads} threads)"
      + beside(cpu_target, "%"))
print(f"{name}: the X server's CPU meanwhile {server:.1f}% of one core, {cpu + server:.1f}% with the demo's")
print(f"{name}: resident {int(resident) / 1024:.1f} MB at the end, {int(peak) / 1024:.1f} MB at the peak"
      + beside(resident_target, " MB"))
PY
}

# One whole run: the CPU the process and its threads used, from its own accounting when it ends,
# and the share of the first 70 seconds, sampled from /proc.
whole_run() {
  cat >"$work/whole.sh" <<'INNER'
#!/usr/bin/env bash
exec python3 - "$@" <<'PY'
import os, subprocess, sys, time
def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
server = int(subprocess.run(["pgrep", "-f", f"^Xvfb {os.environ['DISPLAY']}( |$)"], capture_output=True,
                            text=True).stdout.split()[0])
server0 = ticks(server)
start = time.monotonic()
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(70)
early = ticks(p.pid)
early_at = time.monotonic() - start
_, status, usage = os.wait4(p.pid, 0)
elapsed = time.monotonic() - start
server_cpu = ticks(server) - server0
total = usage.ru_utime + usage.ru_stime
print(f"whole run: {elapsed:.1f} s, exit {os.waitstatus_to_exitcode(status)}, CPU {total / elapsed * 100:.2f}% of one core "
      f"(user {usage.ru_utime:.2f} s, system {usage.ru_stime:.2f} s) (target: at most 3%)")
print(f"whole run: the first {early_at:.0f} s {early / early_at * 100:.2f}%, the remaining "
      f"{elapsed - early_at:.0f} s {(total - early) / (elapsed - early_at) * 100:.2f}%")
print(f"whole run: the X server's CPU meanwhile {server_cpu / elapsed * 100:.2f}% of one core, "
      f"{(total + server_cpu) / elapsed * 100:.2f}% with the demo's")
print(f"whole run: resident at the peak {usage.ru_maxrss / 1024:.1f} MB (target: at most 30 MB)")
PY
INNER
  chmod +x "$work/whole.sh"
  BLASTER="A220 I5 D1 H5 T6" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$work/whole.sh" "$BUILD/demo" --data "$BUILD/data"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$SECONDS_TO_RUN" = whole ]; then
  whole_run
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi
measure "scale-2" --scale 2
measure "default"
measure "default-from-scene-5" --start-scene 5
# Beside them, what any window's frame loop costs on this machine at the least: waking 70 times
# a second, writing the frame's lines, sending them to the server.
if [ -x "$BUILD/bench/window_floor" ]; then
  "$BUILD/bench/window_floor" 8
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
