#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Holds a cross build to the native one: on the generated data set and on a random data set
# made for this run, the target's program writes the native program's trace byte for byte (and,
# for wasm, its WAV file too); then the kernel tests run on the target.
# usage: tests/cross-check.sh aarch64|wasm [NATIVE_BUILD_DIR]    (default: build)
# The native build, and the cross build (scripts/cross-build.sh), must have been made.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
target=${1:-}
native=${2:-$ROOT/build}
case "$target" in
  aarch64)
    # The arm64 libraries the program links against are Debian's own (multiarch, under /): the
    # cross compiler's C library beside them under /usr/aarch64-linux-gnu is another build, and
    # with it a new thread never starts (the picture capture encodes on threads).
    emulate=(qemu-aarch64 -L /)
    demo=("${emulate[@]}" "$ROOT/build-aarch64/demo")
    kernel_tests=("${emulate[@]}" "$ROOT/build-aarch64/kernel_tests")
    ;;
  wasm)
    demo=(node --no-experimental-fetch "$ROOT/build-web/node/demo.js")
    kernel_tests=(node --no-experimental-fetch "$ROOT/build-web/node/kernel_tests.js")
    ;;
  *) echo "usage: $0 aarch64|wasm [NATIVE_BUILD_DIR]" >&2; exit 2 ;;
esac

work=$(mktemp -d /tmp/cross-check.XXXXXX)
status=0

# Every data file at its exact size, random bytes inside each file's value range (palettes and
# 6-bit values 0 to 63, captions 0 to 31).
write_random_data() {
  local dir=$1 name size limit
  mkdir -p "$dir"
  local six='\000-\077\000-\077\000-\077\000-\077'
  local five="$six$six"
  while read -r name size limit; do
    case $limit in
      64) head -c "$size" /dev/urandom | tr '\000-\377' "$six" > "$dir/$name" ;;
      32) head -c "$size" /dev/urandom | tr '\000-\377' "$five" > "$dir/$name" ;;
      *) head -c "$size" /dev/urandom > "$dir/$name" ;;
    esac
  done <<LIST
grey.col 768 64
trumfx.raw 65535 256
Scr.raw 64000 256
mixdd.col 768 64
glas128.col 768 64
ryx1.raw 2915 256
ryx2.raw 2915 256
glas128.raw 65535 256
transgla.tab 16384 256
tun128.col 768 64
tunryx.RAW 8100 256
transtun.tab 16384 256
tun128.RAW 65535 256
saying27.raw 7680 32
oma128.col 768 64
rot_oma.RAW 64000 256
rotate.raw 64000 256
oma128.RAW 65535 256
$(for k in 01 02 03 04 05 06 07 08 09 10 11; do echo "dd00$k.raw 14934 256"; done)
$(for k in 1 2 3 4 5 6; do
    echo "saying1$k.raw 7680 32"; echo "saying2$k.raw 7680 32"; echo "fade${k}_up.raw 64000 256"
    echo "fade${k}_dn.raw 7680 256"; echo "end$k.raw 64000 256"
  done)
LIST
}

# check NAME COMMAND...: runs one check, prints its time, and keeps the failure.
check() {
  local name=$1 start=$SECONDS
  shift
  if "$@" > "$work/check.log" 2>&1; then
    echo "ok    $name ($((SECONDS - start)) s)"
  else
    cat "$work/check.log"
    echo "FAIL  $name ($((SECONDS - start)) s); files kept in $work"
    status=1
  fi
}

# same_run DATA_DIR LABEL WAV ENV... -- OPTIONS...: the native and the target program, the same
# options, the same trace; with WAV "wav" (wasm only) the same music too.
same_run() {
  local data=$1 label=$2 music=$3
  shift 3
  local env=()
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  local wav=()
  [ "$music" = wav ] && wav=(--wav "$work/$label.native.wav")
  env "${env[@]}" "$native/demo" --headless --data "$data" --trace "$work/$label.native.trace" \
    "${wav[@]}" "$@" > "$work/$label.native.out" 2>&1 || { echo "the native run failed"; return 1; }
  [ "$music" = wav ] && wav=(--wav "$work/$label.$target.wav")
  env "${env[@]}" "${demo[@]}" --headless --data "$data" --trace "$work/$label.$target.trace" \
    "${wav[@]}" "$@" > "$work/$label.$target.out" 2>&1 ||
    { echo "the $target run failed:"; tail -5 "$work/$label.$target.out"; return 1; }
  cmp "$work/$label.native.trace" "$work/$label.$target.trace" || return 1
  if [ "$music" = wav ]; then cmp "$work/$label.native.wav" "$work/$label.$target.wav" || return 1; fi
}

# refused EXPECTED_CODE LINE OPTIONS...: the target's program ends at once with the code and the
# one line on standard error.
refused() {
  local code=$1 line=$2 got
  shift 2
  "${demo[@]}" "$@" > "$work/refused.out" 2> "$work/refused.err"
  got=$?
  [ "$got" -eq "$code" ] || { echo "exit code $got, not $code"; return 1; }
  [ "$(cat "$work/refused.err")" = "$line" ] || { echo "said: $(cat "$work/refused.err")"; return 1; }
}

# same_pictures: a capture into a directory (pictures and the music beside them) from the native
# and the target program, the same files, and nothing on standard error off a terminal.
same_pictures() {
  local card="BLASTER=A220 I5 D1 H5 T6"
  env "$card" "$native/demo" --data "$native/data" --record "$work/pictures.native/" \
    --record-events 600-640 > /dev/null 2>&1 || { echo "the native capture failed"; return 1; }
  env "$card" "${demo[@]}" --data "$native/data" --record "$work/pictures.$target/" \
    --record-events 600-640 > /dev/null 2> "$work/pictures.err" || { echo "the $target capture failed"; return 1; }
  diff -r "$work/pictures.native" "$work/pictures.$target" || return 1
  [ ! -s "$work/pictures.err" ] || { echo "said: $(cat "$work/pictures.err")"; return 1; }
}

write_random_data "$work/random"
music=(trace "the same trace")
[ "$target" = wasm ] && music=(wav "the same trace and WAV file")
check "$target: whole run on the generated data set, ${music[1]}" \
  same_run "$native/data" generated "${music[0]}" BLASTER="A220 I5 D1 H5 T6" GUS= --
# No sound card described: the random set has no module.
check "$target: whole run on a random data set, the same trace" \
  same_run "$work/random" random trace BLASTER= GUS= --
check "$target: a run without --headless is refused in one line" \
  refused 4 "demo: this build has no window; run it with --headless" --data "$work/random"
check "$target: window options are refused in one line" \
  refused 2 "demo: this build has no window: --scale, --aspect and --fullscreen are not available" \
  --headless --scale 2
if [ "$target" = wasm ]; then
  check "$target: video capture is refused in one line" \
    refused 2 "demo: this build cannot encode video; --record DIR/ captures pictures and a WAV file" \
    --record "$work/run.mp4"
fi
check "$target: a capture of pictures and music, the same files" same_pictures
check "$target: kernel tests" "${kernel_tests[@]}" --gtest_brief=1

[ $status -eq 0 ] && rm -rf "$work"
exit $status
