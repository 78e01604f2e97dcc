#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's pictures again: one frame of each scene from a headless run on the
# generated data set, scaled to 4:3 (640 x 480, as the 320 x 200 mode filled a 4:3 screen),
# written as docs/sceneN.png; and the page in a browser, docs/web-page.png (its own part below).
# usage: scripts/make-docs.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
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

# ---- docs/web-page.png: the page in a browser ------------------------------------------------
# The built site (scripts/build-site.sh) in headless chromium at the moment
# tests/web/page-picture.mjs holds, paused with the bar and the buttons; scripts/make-web-picture.mjs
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
