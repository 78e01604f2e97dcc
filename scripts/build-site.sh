#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the demo for the browser into build-web/site/: the page (web/: index.html, with the
# run's length put in, and its scripts, copied as they are), demo.js and demo.wasm, the start
# screen's still (still.png), the generated data set (data/, listed in data/files.txt) and the
# licence notices of what the wasm holds (licences.txt). A static site: any web server can serve
# it.
# Installs what is missing. The WebAssembly libraries come from scripts/cross-build.sh wasm-deps.
set -u
. "$(dirname "$0")/prepare.sh"

WEB=$ROOT/build-web
DEPS=$WEB/deps
SITE=$WEB/site
export NODE_PATH=/usr/share/nodejs

prepare_packages $BUILD_PACKAGES emscripten
"$ROOT/scripts/cross-build.sh" wasm-deps || exit 1

# The data set comes from the native generator, the start screen's still and the run's length
# from a native run on it.
build_quietly "$ROOT/build" "demo data png-scale" -DCMAKE_BUILD_TYPE=Release

# The page's build; its output only when it fails.
log=$WEB/page-build.log
mkdir -p "$WEB"
echo "Building the demo for the browser..."
if ! { PKG_CONFIG_LIBDIR="$DEPS/install/lib/pkgconfig" emcmake cmake -S "$ROOT" -B "$WEB/page" \
         -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$DEPS/install" \
         -DDEMO_WINDOW=OFF -DDEMO_CAPTURE=OFF -DDEMO_PAGE=ON $WERROR_FLAGS &&
       cmake --build "$WEB/page" --target demo; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi

# Assembled beside the old site and put in its place whole.
rm -rf "$SITE.new"
mkdir -p "$SITE.new/data"
cp "$ROOT/web/"*.js "$SITE.new/"

# The start screen's still: scene 2 at full strength, both lights and the emblem apart (200
# display events into it), scaled to 4:3 as the page shows the picture; and the run's length, in
# minutes and seconds, for the start screen's line.
run=$WEB/still-run
rm -rf "$run"
mkdir -p "$run"
native=(env BLASTER= GUS= "$ROOT/build/demo" --headless --data "$ROOT/build/data")
"${native[@]}" --trace "$run/trace" >/dev/null || exit 1
read -r scene2 events < <(awk '$1 == "scene" && $2 == 2 && !s { getline; s = $1 }
  $2 == "R" || $2 == "U" { n = $1 + 1 } END { print s, n }' "$run/trace")
still=$((scene2 + 200))
"${native[@]}" --dump-frames "$run" --dump-events "$still-$still" >/dev/null || exit 1
"$ROOT/build/png-scale" "$run/$(printf '%06d' "$still").png" "$SITE.new/still.png" 640 480 || exit 1
seconds=$((events / 70))
sed "s/@RUN_LENGTH@/$((seconds / 60)):$(printf '%02d' $((seconds % 60)))/" "$ROOT/web/index.html" \
  > "$SITE.new/index.html"
rm -rf "$run"
cp "$WEB/page/demo.js" "$WEB/page/demo.wasm" "$SITE.new/"
for f in "$ROOT/build/data"/*; do
  cp "$f" "$SITE.new/data/"
  basename "$f"
done > "$SITE.new/data/files.txt"
runtime=/usr/share/doc/emscripten/copyright
{
  echo "LUMEN DRIFT in a web browser: the notices of the libraries compiled into demo.wasm."
  for notice in "libopenmpt:$DEPS/src/libopenmpt/LICENSE" "zlib:$DEPS/src/zlib/LICENSE" \
    "libpng:$DEPS/src/libpng1.6/LICENSE" "libdeflate:$DEPS/src/libdeflate/COPYING" \
    "Emscripten's run-time libraries (musl, libc++, libc++abi, compiler-rt, its JavaScript):$runtime"; do
    printf '\n==== %s\n\n' "${notice%%:*}"
    cat "${notice#*:}" || exit 1
  done
} > "$SITE.new/licences.txt" || exit 1
rm -rf "$SITE"
mv "$SITE.new" "$SITE"
echo "Built the site in $SITE"
