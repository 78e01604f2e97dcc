#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's pictures again: one frame of each scene from a headless run on the
# generated data set, scaled to 4:3 (640 x 480, as the 320 x 200 mode filled a 4:3 screen),
# written as docs/sceneN.png; then the metainfo's screenshots, pictures of the window itself,
# docs/window-N.png (with xvfb-run, xdotool, xwd and ffmpeg, which ./run-tests installs); and the
# page in a browser, docs/web-page.png (its own part below).
# usage: scripts/make-docs.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target demo data png-scale >/dev/null

# The frame of each scene to show, counted in display events from the scene's first one.
offsets=(
  1211  # 1: the title whole, on the last frame of the cross-fade
  200   # 2: full strength, both lights and the sprite well apart
  249   # 3: the second caption sharp and at its brightest, the pictures under it
  604   # 4: the picture at full size, the second caption still sharp
  2874  # 5: the last morph held at its target, the floor and the name lit below
  208   # 6: full strength, the warp at full amplitude
  800   # 7: the last picture, held
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
silent=(env BLASTER= GUS=)
"${silent[@]}" "$build/demo" --headless --data "$build/data" --trace "$work/trace" >/dev/null

mkdir -p "$root/docs"
for n in 1 2 3 4 5 6 7; do
  # The index of the scene's first display event: the line after "scene N ...".
  start=$(awk -v n="$n" '$1 == "scene" && $2 == n { getline; print $1; exit }' "$work/trace")
  if [ -z "$start" ]; then
    echo "scene $n is not part of the program yet: no picture"
    continue
  fi
  event=$((start + offsets[n - 1]))
  mkdir -p "$work/frames"
  "${silent[@]}" "$build/demo" --headless --data "$build/data" --dump-frames "$work/frames" \
    --dump-events "$event-$event" >/dev/null
  "$build/png-scale" "$work/frames/$(printf '%06d' "$event").png" "$root/docs/scene$n.png" 640 480
  rm -rf "$work/frames"
  echo "docs/scene$n.png: event $event"
done

# The window at --scale 2 (640 x 480) under a virtual X server, paused on an exact display
# event: started at scene SCENE, paused after its first second, taken back to the scene's start
# (Page Up) and on by STEPS jumps of 5 seconds (Right); then the KEYS, and the window's pixels.
# The frame on screen (F12) must be the headless run's frame at that event.
window_shot() {  # OUT SCENE STEPS KEYS...
  local out=$1 scene=$2 steps=$3
  shift 3
  local start event dir="$work/window"
  start=$(awk -v n="$scene" '$1 == "scene" && $2 == n { getline; print $1; exit }' "$work/trace")
  event=$((start + 350 * steps))
  rm -rf "$dir" && mkdir -p "$dir/frame"
  "${silent[@]}" "$build/demo" --headless --data "$build/data" --dump-frames "$dir/frame" \
    --dump-events "$event-$event" >/dev/null
  cat >"$dir/session.sh" <<EOF
set -eu
'$build/demo' --data '$build/data' --scale 2 --start-scene $scene >out 2>&1 &
w=; i=0
while [ -z "\$w" ] && [ \$i -lt 300 ]; do i=\$((i + 1)); sleep 0.1; w=\$(xdotool search --onlyvisible --name 'LUMEN DRIFT' | head -1); done
# Without a window manager the keyboard goes to the window under the pointer.
xdotool mousemove --sync --window "\$w" 20 20
key() { xdotool key --delay 40 "\$@"; sleep 0.5; }
sleep 1.5
key space
key Prior
for i in \$(seq $steps); do key Right; done
[ -z "$*" ] || { key $*; sleep 1; }
key F12
while [ ! -f screenshot-0001.png ]; do sleep 0.1; done
sleep 0.5
xwd -silent -id "\$w" >window.xwd
key q
wait
EOF
  (cd "$dir" && "${silent[@]}" SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" sh session.sh)
  cmp -s "$dir/screenshot-0001.png" "$dir/frame/$(printf '%06d' "$event").png" ||
    { echo "$out: the window did not show display event $event" >&2; exit 1; }
  ffmpeg -loglevel error -y -i "$dir/window.xwd" -pix_fmt rgb24 "$root/$out"
  echo "$out: scene $scene, event $event"
}
window_shot docs/window-1.png 2 1      # the two lights and the emblem
window_shot docs/window-2.png 4 2      # the tunnel, the picture flown in
window_shot docs/window-3.png 6 1 Tab  # the warp, with the player's bar

# ---- docs/web-page.png: the page in a browser ------------------------------------------------
# The built site (scripts/build-site.sh) in headless chromium at the moment
# tests/web/page-picture.mjs holds, paused with the bar and its buttons; scripts/make-web-picture.mjs
# writes the picture only when the page shows the native frame of that moment's display event,
# and a page test checks the same moment.
web_page_picture() {
  "$root/scripts/build-site.sh" >/dev/null
  . "$root/scripts/prepare.sh"
  prepare_packages chromium nodejs node-send
  command -v npm >/dev/null || prepare_packages npm
  (cd "$root/tests/web" && npm ci --no-audit --no-fund --silent)
  NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} node "$root/scripts/make-web-picture.mjs" \
    "$root/build-web/site" "$build" "$root/docs/web-page.png"
}
web_page_picture
