#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The figures of the generated music as a viewer hears it: a headless run on the generated data
# set with a described card writes its sound to a WAV file, which ffmpeg's ebur128 filter
# measures (integrated loudness, loudness range, true peak); then the length of the run, where
# each section of the module starts and which instruments its patterns use (all of them, and
# channel by channel), and where each section starts against the first display event of its
# scene.
# usage: tools/datagen/measure-music.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target demo data music-sections >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
BLASTER="A220 I5 D1 H5 T6" GUS= "$build/demo" --headless --data "$build/data" \
  --wav "$work/run.wav" --trace "$work/trace" >/dev/null

echo "== loudness of the run (ffmpeg ebur128)"
ffmpeg -hide_banner -nostats -i "$work/run.wav" -af ebur128=peak=true -f null - 2>&1 |
  awk '/Integrated loudness:/ { s = "integrated" } /Loudness range:/ { s = "range" }
       /True peak:/ { s = "peak" }
       s == "integrated" && $1 == "I:" { print "integrated loudness  " $2 " " $3 }
       s == "range" && $1 == "LRA:" { print "loudness range       " $2 " " $3 }
       s == "peak" && $1 == "Peak:" { print "true peak            " $2 " dBTP" }'
ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 \
  "$work/run.wav" | awk '{ printf "length of the run    %.3f s\n", $1 }'

echo "== the module as the player plays it"
"$build/music-sections" "$build/data/zelk2.S3M" | tee "$work/sections"

echo "== sections against the scenes (a beat is about 0.48 s)"
awk '$1 == "scene" { n = $2; getline; print n, $1 }' "$work/trace" >"$work/scenes"
awk 'NR == FNR { start[$1] = $2; next }
     $1 == "section" { n = $2; if (n in start) {
       printf "scene %d at %7.3f s, its section at %7.3f s: %+.3f s\n",
              n, start[n] / 70, $5, $5 - start[n] / 70 } }' "$work/scenes" "$work/sections"
