#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package on a fresh system: a minimal Debian 12 (bookworm) root made by debootstrap
# from the package archive, the .deb installed there with apt (which must bring every package it
# depends on, the libraries the program opens itself among them), and the installed program's
# headless run and music held to the build tree's. Takes a few minutes and the network; run as
# root. Not part of ./run-tests.
# usage: scripts/fresh-debian.sh [DEB] [BUILD_DIR]
#   DEB: the package to install (default: one built now by dpkg-buildpackage from a copy of the
#        sources); BUILD_DIR: the build tree to compare with (default: build).
#   MIRROR (default http://deb.debian.org/debian) names the archive; KEEP_ROOT=1 keeps the root.
set -euo pipefail
. "$(dirname "$0")/prepare.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/fresh-debian.sh makes a Debian root and enters it with chroot: run it as root" >&2
  exit 1
fi
prepare_packages debootstrap dpkg-dev debhelper $BUILD_PACKAGES
mirror=${MIRROR:-http://deb.debian.org/debian}
deb=${1:-}
build=$(cd "${2:-$ROOT/build}" && pwd)
work=$(mktemp -d)
root="$work/root"
cleanup() {
  mountpoint -q "$root/proc" 2>/dev/null && umount "$root/proc"
  if [ "${KEEP_ROOT:-}" = 1 ]; then echo "the root stays in $root"; else rm -rf "$work"; fi
}
trap cleanup EXIT
phase_start=$SECONDS
phase() {
  echo "$1 ($((SECONDS - phase_start)) s)"
  phase_start=$SECONDS
}

cmake --build "$build" --target demo data >/dev/null
if [ -z "$deb" ]; then
  mkdir -p "$work/src/lumen-drift"
  (cd "$ROOT" && git ls-files -co --exclude-standard -z | tar -c --null -T -) | tar -x -C "$work/src/lumen-drift"
  (cd "$work/src/lumen-drift" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc) \
    >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; exit 1; }
  deb=$(ls "$work/src"/lumen-drift_*.deb)
  phase "built $(basename "$deb")"
fi

debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
phase "made a minimal bookworm root from $mirror: $(chroot "$root" dpkg-query -W | wc -l) packages"

# The program finds its data set from its own place through /proc.
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
chroot "$root" dpkg-query -W -f '${Package}\n' | sort >"$work/before"
chroot "$root" env DEBIAN_FRONTEND=noninteractive sh -c \
  "apt-get update -qq && apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb")" \
  >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; exit 1; }
chroot "$root" dpkg-query -W -f '${Package}\n' | sort >"$work/after"
pulled=$(comm -13 "$work/before" "$work/after" | grep -vx lumen-drift | tr '\n' ' ')
phase "apt installed lumen-drift and $(wc -w <<<"$pulled") packages it needs: $pulled"

# The whole run headless, from a directory without data and with no sound card described: the
# installed program's default card then loads the music library, and plays silently without an
# audio device. Its trace is the build tree's; its music, rendered into a WAV file on the same
# card, too.
card="A220 I5 D1 H5 T6"
env -u BLASTER -u GUS "$build/demo" --headless --data "$build/data" --trace "$work/build.trace" >/dev/null
BLASTER="$card" "$build/demo" --headless --data "$build/data" --wav "$work/build.wav" >/dev/null
chroot "$root" sh -c "cd /tmp && env -u BLASTER -u GUS /usr/games/lumen-drift --headless --trace fresh.trace" \
  >"$work/run.log" 2>&1 || { echo "lumen-drift --headless exited $?: $(cat "$work/run.log")" >&2; exit 1; }
chroot "$root" env BLASTER="$card" /usr/games/lumen-drift --headless --wav /tmp/fresh.wav >/dev/null 2>&1 ||
  { echo "lumen-drift --headless --wav exited $?" >&2; exit 1; }
status=0
if cmp -s "$root/tmp/fresh.trace" "$work/build.trace"; then
  echo "trace: the same as the build tree's ($(wc -l <"$work/build.trace") lines)"
else
  echo "trace: DIFFERS from the build tree's" && status=1
fi
if cmp -s "$root/tmp/fresh.wav" "$work/build.wav"; then
  echo "music: the same WAV file as the build tree's ($(stat -c %s "$work/build.wav") bytes)"
else
  echo "music: the WAV file DIFFERS from the build tree's" && status=1
fi
phase "ran lumen-drift in the root"
exit $status
