#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The capture's speed, size and quality, each beside its floor: one ffmpeg alone, run with exactly
# the arguments the demo gives each segment's encoder, on exactly the pictures the demo sends all
# of them, read from memory as one run of frames (without the music, which the demo encodes once
# beside them; the demo beats this floor by encoding the segments side by side). A whole
# headless run with the music (16-bit stereo) is captured at every quality; the picture sequence
# (--record DIR/) is set beside ffmpeg writing the same frames as PNG files.
# PSNR is in RGB against the exact frames, each source pixel compared with the decoded pixel at its
# centre, as ffmpeg decodes the video (99 for an exact frame), averaged over every frame of the run;
# every frame of the file is decoded once, whatever the container's rounding of its times (WebM
# keeps milliseconds, which a constant-rate decode would answer with repeated and dropped frames).
# Also runs each capture on two cores: whether its bytes are the same, and how long it takes. The
# cores column is the demo's processor time (its segments' and encoders' included) over its wall
# time.
# usage: bench/capture.sh [BUILD_DIR] [RUNS]    (a Release build; RUNS: best of, default 3)
#        CORES=2 bench/capture.sh ...           every figure on two processors (taskset)
# Needs ffmpeg and Debian's python3-numpy; works in /dev/shm (about 2 GB).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
cmake --build "$build" --target demo data >/dev/null
demo=$build/demo
data=$build/data
real_ffmpeg=$(command -v ffmpeg) || { echo "ffmpeg is needed (Debian package ffmpeg)"; exit 1; }
/usr/bin/python3 -c 'import numpy' 2>/dev/null || { echo "python3-numpy is needed"; exit 1; }
pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "0-$((CORES - 1))")
work=$(mktemp -d /dev/shm/capture-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export BLASTER="A220 I5 D1 H5 T6"

# A stand-in ffmpeg on the PATH that keeps what the demo asks of it and sends it, for the floor:
# one segment's arguments (the same for every segment but for the output), every segment's
# pictures in order, and the music; the join gets an empty file.
mkdir -p "$work/bin"
cat >"$work/bin/ffmpeg" <<'SH'
#!/usr/bin/env bash
out=${!#}; out=${out#file:}; name=${out##*/}
case $name in
  .capture-*-music.partial.*) cat >"$SAVE_DIR/audio" ;;
  .capture-*-[0-9][0-9][0-9].partial.*)
    segment=${name#.capture-*-}; segment=${segment%%.*}
    printf '%s\0' "$@" >"$SAVE_DIR/args.$segment"; mv "$SAVE_DIR/args.$segment" "$SAVE_DIR/args"
    cat >"$SAVE_DIR/video.$segment" ;;
esac
: >"$out"
SH
chmod +x "$work/bin/ffmpeg"

seconds() { date +%s.%N; }
# Best wall time of $runs runs of a command, and the cores it kept busy in that run: the processor
# time of the command and everything it started, over the wall time.
best() {
  local b="" c="" wall user sys
  for _ in $(seq "$runs"); do
    { TIMEFORMAT='%R %U %S'; time "${pin[@]}" "$@" >/dev/null 2>"$work/err"; } 2>"$work/time" ||
      { cat "$work/err"; return 1; }
    read -r wall user sys <"$work/time"
    if [ -z "$b" ] || [ "$(echo "$wall < $b" | bc -l)" = 1 ]; then
      b=$wall c=$(echo "($user + $sys) / $wall" | bc -l)
    fi
  done
  printf '%.2f %.1f' "$b" "$c"
}

# The exact frames, and the run's length.
"$demo" --headless --data "$data" --dump-frames "$work/frames" --trace "$work/trace" >/dev/null
events=$(ls "$work/frames" | wc -l)
run_seconds=$(echo "$events / 70" | bc -l)

psnr() {
  local video=$1 size
  size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$video")
  mkfifo "$work/ref.fifo" "$work/vid.fifo"
  "$real_ffmpeg" -v error -y -framerate 70 -i "$work/frames/%06d.png" -pix_fmt rgb24 -f rawvideo "$work/ref.fifo" &
  "$real_ffmpeg" -v error -y -i "$video" -map 0:v -fps_mode passthrough -pix_fmt rgb24 -f rawvideo "$work/vid.fifo" &
  /usr/bin/python3 - "$size" "$work/ref.fifo" "$work/vid.fifo" <<'PY'
import sys, numpy as np
W, H = (int(v) for v in sys.argv[1].split("x"))
ref, vid = open(sys.argv[2], "rb"), open(sys.argv[3], "rb")
ys = [int((y + 0.5) * H / 200) for y in range(200)]; xs = [int((x + 0.5) * W / 320) for x in range(320)]
vals = []
while True:
    r, v = ref.read(320 * 200 * 3), vid.read(W * H * 3)
    if len(r) < 320 * 200 * 3 or len(v) < W * H * 3: break
    f = np.frombuffer(v, np.uint8).reshape(H, W, 3)[ys][:, xs].astype(np.int32)
    d = f - np.frombuffer(r, np.uint8).reshape(200, 320, 3).astype(np.int32)
    mse = float((d * d).mean())
    vals.append(99.0 if mse == 0 else 10 * np.log10(255 ** 2 / mse))
print(f"{sum(vals) / len(vals):.1f} dB ({min(vals):.1f} worst)")
PY
  wait
  rm -f "$work/ref.fifo" "$work/vid.fifo"
}

printf '%s events (%.1f s), %s processors%s, load average %s\n' "$events" "$run_seconds" "$(nproc)" "${CORES:+ (CORES=$CORES)}" "$(cut -d' ' -f1-3 /proc/loadavg)"
# What each capture is meant to reach on this machine (15 cores; 2 cores where stated).
target() {
  case $1 in
    lossless:mkv) echo "<= 1.2 s (15 s on 2 cores)" ;;
    high:mp4) echo "<= 3.5 s, >= 12 cores (4x on 2 cores), <= 250 MB, >= 45 dB" ;;
    small:mp4) echo ">= 5x, <= 60 MB, >= 38 dB" ;;
    *:webm) echo ">= 3x" ;;
  esac
}
# What the demo sends ffmpeg for a capture at quality $q into .$ext: every segment's pictures, in
# order, as one run of frames in $work/save/video.
save() {
  rm -rf "$work/save" && mkdir -p "$work/save"
  SAVE_DIR=$work/save PATH=$work/bin:$PATH "$demo" --data "$data" --record "$work/saved.$ext" --record-quality "$q" >/dev/null
  for part in "$work/save"/video.*; do cat "$part" >>"$work/save/video" && rm "$part"; done
  rm -f "$work/saved.$ext"
}
printf '%-14s %8s %6s %8s %8s %9s %9s  %-22s %-16s %s\n' capture demo cores floor "x real" MB "floor MB" PSNR "on 2 cores" target
for case in lossless:mkv high:mp4 small:mp4 lossless:mp4 high:webm small:webm lossless:webm; do
  q=${case%:*} ext=${case#*:}
  out=$work/out.$ext
  # What the demo sends and the arguments it gives.
  save
  mapfile -d '' args <"$work/save/args"
  floor_args=()
  for a in "${args[@]}"; do
    case $a in
      pipe:0) floor_args+=("$work/save/video") ;;
      *) floor_args+=("$a") ;;
    esac
  done
  floor_args[-1]=$work/floor.$ext
  read -r t_demo cores <<<"$(best "$demo" --data "$data" --record "$out" --record-quality "$q")"
  read -r t_floor _ <<<"$(best "$real_ffmpeg" "${floor_args[@]}")"
  mb=$(echo "$(stat -c %s "$out") / 1000000" | bc -l)
  floor_mb=$(echo "$(stat -c %s "$work/floor.$ext") / 1000000" | bc -l)
  # The same capture on two cores: its bytes, and its time.
  t0=$(seconds)
  taskset -c 0,1 "$demo" --data "$data" --record "$work/two.$ext" --record-quality "$q" >/dev/null
  t_two=$(printf '%.1f' "$(echo "$(seconds) - $t0" | bc -l)")
  stable="same, ${t_two}s"
  cmp -s "$out" "$work/two.$ext" || stable="differ, ${t_two}s"
  printf '%-14s %7ss %6s %7ss %7.1fx %9.1f %9.1f  %-22s %-16s %s\n' "$q .$ext" "$t_demo" "$cores" "$t_floor" \
    "$(echo "$run_seconds / $t_demo" | bc -l)" "$mb" "$floor_mb" "$(psnr "$out")" "$stable" "$(target "$case")"
  rm -f "$out" "$work/two.$ext" "$work/floor.$ext" "$work/saved.$ext"
done

# The picture sequence beside ffmpeg writing the same frames as PNG files.
q=lossless ext=mkv save
read -r t_demo cores <<<"$(best sh -c "rm -rf '$work/pics' && exec '$demo' --data '$data' --record '$work/pics/'")"
read -r t_floor _ <<<"$(best sh -c "rm -rf '$work/fpics' && mkdir '$work/fpics' && exec '$real_ffmpeg' -v error -f rawvideo -pix_fmt pal8 -s 320x200 -r 70 -i '$work/save/video' -f image2 '$work/fpics/%06d.png'")"
printf '%-14s %7ss %6s %7ss %7.1fx %9.1f %9.1f\n' "pictures DIR/" "$t_demo" "$cores" "$t_floor" \
  "$(echo "$run_seconds / $t_demo" | bc -l)" "$(du -sm "$work/pics" | cut -f1)" "$(du -sm "$work/fpics" | cut -f1)"
echo "load average at the end: $(cut -d" " -f1-3 /proc/loadavg)"
