#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed program and its Debian package, checked from outside as a user would meet them.
# usage: tests/packaging_test.sh install|package BUILD_DIR
#   install: `cmake --install` into a fresh prefix; the files, the desktop entry, the metainfo,
#            the icons, and a run of the installed program from another directory.
#   package: cpack's .deb; its file list, its dependencies, lintian, and a run of the program
#            unpacked from it.
set -u
mode=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every file the installation holds, relative to its prefix, sorted.
expected_files() {
  echo bin/lumen-drift
  (cd "$build/data" && find . -type f ! -name .complete | sed 's|^\./|share/lumen-drift/|')
  echo share/applications/lumen-drift.desktop
  for size in 16 24 32 48 64 128 256; do echo "share/icons/hicolor/${size}x${size}/apps/lumen-drift.png"; done
  echo share/metainfo/org.lumendrift.LumenDrift.metainfo.xml
  echo share/doc/lumen-drift/copyright
  echo share/doc/lumen-drift/changelog.gz
  echo share/man/man6/lumen-drift.6.gz
}

check_file_list() {  # ACTUAL_LIST_FILE
  expected_files | LC_ALL=C sort >"$work/expected"
  LC_ALL=C sort "$1" >"$work/actual"
  diff -u "$work/expected" "$work/actual" >"$work/diff" || fail "file list differs: $(cat "$work/diff")"
}

# The installed program, started from a directory that holds no data, plays the installed data
# set exactly as the build tree's program plays the generated one; --data still chooses another.
check_installed_run() {  # PROGRAM
  local program=$1 elsewhere="$work/elsewhere"
  mkdir -p "$elsewhere"
  local clean=(env -u BLASTER -u GUS)
  (cd "$elsewhere" && "${clean[@]}" "$program" --headless --trace installed.trace >/dev/null) ||
    fail "$program --headless from another directory exited $?"
  "${clean[@]}" "$build/demo" --headless --data "$build/data" --trace "$work/build.trace" >/dev/null
  cmp -s "$elsewhere/installed.trace" "$work/build.trace" ||
    fail "the installed program's trace differs from build/demo's"
  local code=0
  # Silent (BLASTER set empty), so that the missing module is not reported first.
  (cd "$elsewhere" && BLASTER= "$program" --headless --data "$elsewhere" >"$work/out" 2>&1) || code=$?
  [ "$code" -eq 1 ] && grep -q '^UseMem Error: ' "$work/out" &&
    grep -qx 'lumen-drift: run with --check-data to see every file at once' "$work/out" ||
    fail "--data with an empty directory: exit $code, $(head -c 300 "$work/out")"
  # Its data check, without a directory named, checks the installed set, and knows it for the
  # generated one.
  code=0
  (cd "$elsewhere" && "$program" --check-data >"$work/out" 2>&1) || code=$?
  [ "$code" -eq 0 ] && tail -1 "$work/out" | grep -q ' good, 0 missing, 0 short; the generated data set$' ||
    fail "--check-data of the installed set: exit $code, $(tail -c 300 "$work/out")"
}

# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }

check_desktop_files() {  # PREFIX
  local share=$1/share
  desktop-file-validate "$share/applications/lumen-drift.desktop" >"$work/dfv" 2>&1 && [ ! -s "$work/dfv" ] ||
    fail "desktop-file-validate: $(cat "$work/dfv")"
  appstreamcli validate --no-net "$share/metainfo/org.lumendrift.LumenDrift.metainfo.xml" >"$work/asv" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/asv")"
  grep -qx 'Icon=lumen-drift' "$share/applications/lumen-drift.desktop" || fail "the desktop entry names another icon"
  for size in 16 24 32 48 64 128 256; do
    local icon="$share/icons/hicolor/${size}x${size}/apps/lumen-drift.png"
    [ -f "$icon" ] && [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "icon $icon is not ${size}x${size}"
  done
}

# The manual page renders without a warning and names every option and key that --help lists.
check_manual() {  # PREFIX
  local page=$1/share/man/man6/lumen-drift.6.gz
  LC_ALL=C MANWIDTH=100 man --warnings -l "$page" >"$work/manual" 2>"$work/manual.err" ||
    fail "man -l $page failed: $(cat "$work/manual.err")"
  [ -s "$work/manual.err" ] && fail "man -l $page warns: $(cat "$work/manual.err")"
  "$1/bin/lumen-drift" --help >"$work/help" || fail "lumen-drift --help exited $?"
  local listed=0
  while read -r option; do
    listed=$((listed + 1))
    grep -qF -- "$option" "$work/manual" || fail "the manual page lacks $option"
  done < <(awk '/^keys in the window:/ { keys = 1; next }
                /^  [^ ]/ { sub(/^  /, ""); sub(/   .*/, ""); print }' "$work/help")
  [ "$listed" -gt 20 ] || fail "--help listed only $listed options and keys"
}

case "$mode" in
install)
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" >"$work/log" 2>&1 || fail "cmake --install: $(tail -5 "$work/log")"
  (cd "$prefix" && find . -type f | sed 's|^\./||') >"$work/list"
  check_file_list "$work/list"
  check_desktop_files "$prefix"
  check_manual "$prefix"
  check_installed_run "$prefix/bin/lumen-drift"
  ;;
package)
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/log" 2>&1 || fail "cpack: $(tail -5 "$work/log")"
  deb=$(ls "$work/deb"/lumen-drift_*.deb 2>/dev/null | head -1)
  if [ -z "$deb" ]; then
    fail "cpack made no lumen-drift_*.deb"
  else
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' >"$work/list"
    check_file_list "$work/list"
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in libc6 libsdl2-2.0-0 libopenmpt0 libpng16-16; do
      grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
    done
    lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(grep -v '^N:' "$work/lintian")"
    dpkg-deb -x "$deb" "$work/root"
    check_desktop_files "$work/root/usr"
    check_installed_run "$work/root/usr/bin/lumen-drift"
  fi
  ;;
*)
  echo "usage: $0 install|package BUILD_DIR" >&2
  exit 2
  ;;
esac
[ "$failures" -eq 0 ] && echo "packaging $mode: passed" || exit 1
