# SPDX-License-Identifier: MIT
# Shared by run-demo and run-tests: installs the Debian packages the build needs (when it may),
# then configures and builds into the given directory.
# usage: . scripts/prepare.sh; prepare_packages PKG...; build_tree DIR [cmake args...]
#        build_quietly DIR "TARGET..." [cmake args...]

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

BUILD_PACKAGES="g++ cmake ninja-build pkg-config libsdl2-dev libopenmpt-dev zlib1g-dev libdeflate-dev libpng-dev \
libgtest-dev libbenchmark-dev"
# What the tests need beyond the build: the second compiler, a virtual X server for the window
# tests, ffmpeg (with ffprobe) for the video capture tests, and for the installation and package
# tests: dpkg-buildpackage and debhelper, lintian, devscripts' hardening-check, and the desktop
# entry's, the metainfo's and the manual page's checkers; xdotool, openbox and x11-apps (xwd)
# for the player's window tests (keys and clicks sent to the window, full screen with and
# without a window manager, the window's pixels read back).
TEST_PACKAGES="clang clang-tidy xvfb xauth ffmpeg dpkg-dev debhelper devscripts lintian desktop-file-utils appstream man-db xdotool openbox x11-apps"

prepare_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local line="apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -qq && $line -o DPkg::Lock::Timeout=600 -qq
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    echo "Installing: ${missing[*]}"
    sudo DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq &&
      sudo DEBIAN_FRONTEND=noninteractive $line -o DPkg::Lock::Timeout=600 -qq
  else
    echo "These Debian packages are missing. Install them, then run this command again:"
    echo "  sudo apt-get update && sudo $line"
    exit 1
  fi
}

# With DEMO_WERROR set (./run-tests sets it), a compiler warning fails the build.
WERROR_FLAGS=${DEMO_WERROR:+-DCMAKE_COMPILE_WARNING_AS_ERROR=ON}

build_tree() {
  local dir=$1
  shift
  # shellcheck disable=SC2086 # empty or one word
  cmake -S "$ROOT" -B "$dir" -G Ninja $WERROR_FLAGS "$@" >/dev/null || exit 1
  cmake --build "$dir" || exit 1
}

# Configures DIR and builds only the given targets, quietly: one line once the build has work to
# do, and the build's own output only when it fails.
build_quietly() {
  local dir=$1 targets=$2
  shift 2
  mkdir -p "$dir" || exit 1
  local log="$dir/quiet-build.log"
  if ! cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  # shellcheck disable=SC2086 # the targets are separate words
  cmake --build "$dir" --target $targets 2>&1 | tee "$log" |
    awk '/ (Building|Linking|Generating) / && !shown { print "Building the demo and its data set..."; shown = 1; fflush() }'
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    cat "$log" >&2
    exit 1
  fi
}
