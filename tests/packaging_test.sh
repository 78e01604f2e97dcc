#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed program and its Debian package, checked from outside as a user would meet them.
# usage: tests/packaging_test.sh install|package|run BUILD_DIR
#   install: `cmake --install` into a fresh prefix; the files, the desktop entry, the metainfo,
#            the icons, the manual page, and a run of the installed program from another directory.
#   package: dpkg-buildpackage on a copy of the sources; the source package and the .deb, their
#            lintian tags, the program's hardening, the .deb's file list and dependencies, and a
#            run of the program unpacked from it against BUILD_DIR's build/demo.
#   run:     only the installation and its run (the Debian package build's own check).
set -u
mode=$1
build=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every file the installation holds, relative to its prefix, sorted.
expected_files() {
  echo games/lumen-drift
  (cd "$build/data" && find . -type f ! -name .complete | sed 's|^\./|share/games/lumen-drift/|')
  echo share/applications/lumen-drift.desktop
  for size in 16 24 32 48 64 128 256; do echo "share/icons/hicolor/${size}x${size}/apps/lumen-drift.png"; done
  echo share/metainfo/$app_id.metainfo.xml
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

app_id=org.lumendrift.lumen_drift

check_desktop_files() {  # PREFIX
  local share=$1/share entry=$1/share/applications/lumen-drift.desktop
  desktop-file-validate "$entry" >"$work/dfv" 2>&1 && [ ! -s "$work/dfv" ] ||
    fail "desktop-file-validate: $(cat "$work/dfv")"
  appstreamcli validate --pedantic --no-net "$share/metainfo/$app_id.metainfo.xml" >"$work/asv" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/asv")"
  grep -qx 'Icon=lumen-drift' "$entry" || fail "the desktop entry names another icon"
  # The menu starts the program by its name, from the games directory on the PATH.
  local command
  command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -n "$command" ] && [ -x "$1/games/$command" ] || fail "the desktop entry's Exec=$command is not PREFIX/games/$command"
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
  "$1/games/lumen-drift" --help >"$work/help" || fail "lumen-drift --help exited $?"
  local listed=0
  while read -r option; do
    listed=$((listed + 1))
    grep -qF -- "$option" "$work/manual" || fail "the manual page lacks $option"
  done < <(awk '/^keys in the window:/ { keys = 1; next }
                /^  [^ ]/ { sub(/^  /, ""); sub(/   .*/, ""); print }' "$work/help")
  [ "$listed" -gt 20 ] || fail "--help listed only $listed options and keys"
}

# The Debian package, built the Debian way from a copy of the sources (dpkg-buildpackage writes
# beside the source tree), with the build's parts only: its tests and benchmarks are not built.
check_debian_package() {
  local src="$work/src/lumen-drift"
  mkdir -p "$src"
  if [ -e "$root/.git" ]; then
    (cd "$root" && git ls-files -co --exclude-standard -z | tar -c --null -T -) | tar -x -C "$src"
  else
    (cd "$root" && tar -c --exclude-vcs --exclude='./build*' --exclude=./debian/build .) | tar -x -C "$src"
  fi
  (cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc) >"$work/log" 2>&1 ||
    { fail "dpkg-buildpackage: $(tail -20 "$work/log")"; return; }
  local deb changes
  deb=$(ls "$work/src"/lumen-drift_*.deb 2>/dev/null | head -1)
  changes=$(ls "$work/src"/lumen-drift_*.changes 2>/dev/null | head -1)
  [ -n "$deb" ] && [ -n "$changes" ] && ls "$work/src"/lumen-drift_*.dsc >/dev/null 2>&1 ||
    { fail "dpkg-buildpackage made no source package or no lumen-drift_*.deb: $(ls "$work/src")"; return; }
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' >"$work/list"
  check_file_list "$work/list"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section is $(dpkg-deb -f "$deb" Section), not games"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc6 libsdl2-2.0-0 libopenmpt0 libpng16-16; do
    grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
  done
  # Pedantic and informational tags included: an error, a warning or a hardening tag of any
  # level fails, and the failure shows every tag.
  lintian --pedantic -I "$changes" >"$work/lintian" 2>&1
  grep -E '^(E|W):|hardening' "$work/lintian" && fail "lintian: $(grep -E '^[EWIP]:' "$work/lintian")"
  dpkg-deb -x "$deb" "$work/root"
  hardening-check --nocfprotection --quiet "$work/root/usr/games/lumen-drift" >"$work/hardening" 2>&1 ||
    fail "hardening-check: $(cat "$work/hardening")"
  local homepage
  homepage=$(dpkg-deb -f "$deb" Homepage)
  grep -qF "<url type=\"homepage\">$homepage</url>" "$work/root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo's homepage is not the package's, $homepage"
  check_desktop_files "$work/root/usr"
  check_installed_run "$work/root/usr/games/lumen-drift"
}

case "$mode" in
install | run)
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" >"$work/log" 2>&1 || fail "cmake --install: $(tail -5 "$work/log")"
  if [ "$mode" = install ]; then
    (cd "$prefix" && find . -type f | sed 's|^\./||') >"$work/list"
    check_file_list "$work/list"
    check_desktop_files "$prefix"
    check_manual "$prefix"
  fi
  check_installed_run "$prefix/games/lumen-drift"
  ;;
package)
  check_debian_package
  ;;
*)
  echo "usage: $0 install|package|run BUILD_DIR" >&2
  exit 2
  ;;
esac
[ "$failures" -eq 0 ] && echo "packaging $mode: passed" || exit 1
