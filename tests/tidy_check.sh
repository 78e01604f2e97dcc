#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clang-tidy over every source of the program and its tools, with the checks .clang-tidy keeps,
# from the build's compile commands; any finding fails. The tests, benchmarks and fuzz targets
# are left out: their fixtures are meant to do what the checks warn of.
# usage: tests/tidy_check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
mapfile -t files < <(python3 - "$SRC" "$BUILD/compile_commands.json" <<'PY'
import json, os, sys
src, commands = sys.argv[1], sys.argv[2]
seen = set()
for entry in json.load(open(commands)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    part = os.path.relpath(path, src).split(os.sep)[0]
    if part in ("tests", "bench", "fuzz", "..") or "_deps" in path or path.startswith(os.path.dirname(commands)):
        continue
    if path not in seen:
        seen.add(path)
        print(path)
PY
)
if [ "${#files[@]}" -eq 0 ]; then
  echo "no program sources in $BUILD/compile_commands.json" >&2
  exit 1
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Four files a process, as many processes as cores: the findings of each are kept whole.
status=0
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$BUILD" --quiet \
  --warnings-as-errors='*' >"$out" 2>/dev/null || status=$?
grep -E 'warning:|error:' "$out" | sort -u || true
echo "${#files[@]} sources checked"
exit $status
