#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the demo for another architecture, installing what that needs.
#   scripts/cross-build.sh aarch64    build-aarch64/demo: 64-bit ARM Linux, headless (no window,
#                                     no audio device), its libraries from Debian's arm64
#                                     packages; run it with qemu-aarch64 -L /usr/aarch64-linux-gnu
#   scripts/cross-build.sh wasm       build-web/node/demo.js with demo.wasm: WebAssembly for node
#                                     (node --no-experimental-fetch build-web/node/demo.js ...),
#                                     headless, no video capture; reads and writes the machine's
#                                     files and sees its environment
#   scripts/cross-build.sh wasm-deps  only the WebAssembly libraries (libopenmpt, zlib, libpng,
#                                     libdeflate) built from Debian's source packages into
#                                     build-web/deps/install (include/, lib/, lib/pkgconfig/)
# The two builds also make kernel_tests (kernel_tests.js), the kernel tests for that machine;
# tests/cross/check.sh runs them and holds each build's outputs to the native build's.
set -u
. "$(dirname "$0")/prepare.sh"

NATIVE_ARCH=$(dpkg --print-architecture)
WEB=$ROOT/build-web
DEPS=$WEB/deps
# Debian installs the node modules that emscripten's tools load here.
export NODE_PATH=/usr/share/nodejs

# As root, or through a password-less sudo; otherwise prints the line to run and stops.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then sudo "$@"
  else
    echo "This needs root. Run this command, then this script again:"
    echo "  sudo $*"
    exit 1
  fi
}

build_aarch64() {
  prepare_packages $BUILD_PACKAGES g++-aarch64-linux-gnu qemu-user
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "Adding the arm64 architecture to dpkg, for Debian's arm64 library packages"
    as_root dpkg --add-architecture arm64
    # The package lists must be read again for the new architecture.
    as_root apt-get -o DPkg::Lock::Timeout=300 update -qq
  fi
  prepare_packages libopenmpt-dev:arm64 zlib1g-dev:arm64 libdeflate-dev:arm64 libpng-dev:arm64
  build_tree "$ROOT/build-aarch64" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DDEMO_WINDOW=OFF
}

# The version of a Debian source package that the native build uses (by one of its binaries).
native_source_version() {
  dpkg-query -W -f='${source:Version}' "$1:$NATIVE_ARCH"
}

# Downloads and unpacks Debian's source package $1 at version $2 into $DEPS/src/$1, through a
# list of source archives of its own made from the system's (deb lines become deb-src lines);
# the system's apt configuration and lists are left as they are.
fetch_source() {
  local name=$1 version=$2 apt=$DEPS/apt
  local dir=$DEPS/src/$name
  [ -f "$dir/.unpacked-$version" ] && return 0
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$DEPS/src"
  if [ ! -f "$apt/.updated" ]; then
    : > "$apt/sources.list"
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >> "$apt/sources.list"
    fi
    rm -f "$apt/sources.list.d/"*
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" > "$apt/sources.list.d/$(basename "$f")"
    done
    apt_private update -qq || { echo "cannot read the source package lists"; exit 1; }
    touch "$apt/.updated"
  fi
  rm -rf "$dir" "$DEPS/src/$name.download"
  mkdir -p "$DEPS/src/$name.download"
  # The native build's version first; unless that one is required, then any other that the
  # archive lists (an update's sources are not always kept beside its binaries).
  local candidates=$version got=
  [ "${3:-}" = exact ] ||
    candidates="$version $(apt_cache_private showsrc "$name" 2>/dev/null | sed -n 's/^Version: //p' | grep -vxF "$version")"
  for v in $candidates; do
    if (cd "$DEPS/src/$name.download" && apt_private source --download-only -qq "$name=$v" >/dev/null 2>&1); then
      got=$v
      break
    fi
    rm -f "$DEPS/src/$name.download/"*
  done
  [ -n "$got" ] || { echo "cannot download the source package $name $version"; exit 1; }
  dpkg-source --no-check -x "$DEPS/src/$name.download/"*.dsc "$dir" >/dev/null ||
    { echo "cannot unpack the source package $name"; exit 1; }
  rm -rf "$DEPS/src/$name.download"
  touch "$dir/.unpacked-$version"
}

apt_options() {
  local apt=$DEPS/apt
  echo -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d" \
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1 \
    -o APT::Sandbox::User=root
}
apt_private() { apt-get $(apt_options) "$@"; }
apt_cache_private() { apt-cache $(apt_options) "$@"; }

build_wasm_deps() {
  prepare_packages $BUILD_PACKAGES emscripten nodejs dpkg-dev make
  local prefix=$DEPS/install jobs
  jobs=$(nproc)
  mkdir -p "$prefix"
  local v
  v=$(native_source_version zlib1g-dev)
  if [ ! -f "$prefix/.zlib-$v" ]; then
    fetch_source zlib "$v"
    (cd "$DEPS/src/zlib" && emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
      emmake make -j"$jobs" libz.a >/dev/null && emmake make install >/dev/null) ||
      { echo "zlib did not build for wasm"; exit 1; }
    touch "$prefix/.zlib-$v"
  fi
  v=$(native_source_version libpng-dev)
  if [ ! -f "$prefix/.libpng-$v" ]; then
    fetch_source libpng1.6 "$v"
    (cd "$DEPS/src/libpng1.6" && CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
      emconfigure ./configure --host=wasm32-unknown-none --disable-shared --enable-static \
        --prefix="$prefix" >/dev/null &&
      emmake make -j"$jobs" libpng16.la >/dev/null &&
      emmake make install-libLTLIBRARIES install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS \
        install-pkgconfigDATA install-header-links install-library-links install-libpng-pc >/dev/null) ||
      { echo "libpng did not build for wasm"; exit 1; }
    touch "$prefix/.libpng-$v"
  fi
  v=$(native_source_version libdeflate-dev)
  if [ ! -f "$prefix/.libdeflate-$v" ]; then
    fetch_source libdeflate "$v"
    (cd "$DEPS/src/libdeflate" && emmake make -j"$jobs" libdeflate.a CC=emcc AR=emar >/dev/null &&
      install -d "$prefix/lib/pkgconfig" && install -m644 libdeflate.a "$prefix/lib/" &&
      install -m644 libdeflate.h "$prefix/include/" &&
      printf 'prefix=%s\nName: libdeflate\nDescription: libdeflate\nVersion: %s\nLibs: -L${prefix}/lib -ldeflate\nCflags: -I${prefix}/include\n' \
        "$prefix" "$v" > "$prefix/lib/pkgconfig/libdeflate.pc") ||
      { echo "libdeflate did not build for wasm"; exit 1; }
    touch "$prefix/.libdeflate-$v"
  fi
  v=$(native_source_version libopenmpt-dev)
  if [ ! -f "$prefix/.libopenmpt-$v" ]; then
    fetch_source libopenmpt "$v" exact
    # The library alone: no player program, examples, tests or documentation, and none of the
    # optional decoders (an S3M module needs none of them). With WebAssembly's 128-bit SIMD the
    # SSE2 forms of its mixing compile as they stand, so it renders the same samples as the
    # x86-64 library.
    (cd "$DEPS/src/libopenmpt" &&
      CFLAGS="-O2 -msimd128 -msse2" CXXFLAGS="-O2 -msimd128 -msse2" emconfigure ./configure --host=wasm32-unknown-none --disable-shared --enable-static \
        --prefix="$prefix" --disable-openmpt123 --disable-examples --disable-tests \
        --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
        --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
        --without-sndfile --without-flac >/dev/null &&
      emmake make -j"$jobs" >/dev/null && emmake make install >/dev/null) ||
      { echo "libopenmpt did not build for wasm"; exit 1; }
    touch "$prefix/.libopenmpt-$v"
  fi
}

build_wasm() {
  build_wasm_deps
  # The libraries are found in the folder they were built into as well as in emscripten's own.
  PKG_CONFIG_LIBDIR="$DEPS/install/lib/pkgconfig" emcmake cmake -S "$ROOT" -B "$WEB/node" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$DEPS/install" -DDEMO_WINDOW=OFF \
    -DDEMO_CAPTURE=OFF -DDEMO_NODE=ON $WERROR_FLAGS >/dev/null || exit 1
  cmake --build "$WEB/node" || exit 1
}

case "${1:-}" in
  aarch64) build_aarch64 ;;
  wasm) build_wasm ;;
  wasm-deps) build_wasm_deps ;;
  *) echo "usage: $0 aarch64|wasm|wasm-deps" >&2; exit 2 ;;
esac
