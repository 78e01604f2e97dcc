#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the demo for the browser into build-web/site/: the page (web/: index.html and its
# scripts, copied as they are), demo.js and demo.wasm, the generated data set (data/, listed in
# data/files.txt) and the licence notices of what the wasm holds (licences.txt). A static site:
# any web server can serve it.
# Installs what is missing. The WebAssembly libraries come from scripts/cross-build.sh wasm-deps.
set -u
. "$(dirname "$0")/prepare.sh"

WEB=$ROOT/build-web
DEPS=$WEB/deps
SITE=$WEB/site
export NODE_PATH=/usr/share/nodejs

prepare_packages $BUILD_PACKAGES emscripten
"$ROOT/scripts/cross-build.sh" wasm-deps || exit 1

# The data set comes from the native generator.
build_quietly "$ROOT/build" data -DCMAKE_BUILD_TYPE=Release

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
cp "$ROOT/web/index.html" "$ROOT/web/"*.js "$SITE.new/"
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
