#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web build's budgets (bench/web_budget.mjs: transfer size, first frame, the page's CPU),
# then the native window's CPU under Xvfb over the same time (bench/window_timing.sh), so the
# two stand side by side. Exits 1 when a budget is exceeded.
# usage: bench/web_budget.sh [SECONDS]   (builds the site first: ./run-web --no-serve)
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_TO_RUN=${1:-10}
[ -f "$ROOT/build-web/site/demo.wasm" ] || "$ROOT/run-web" --no-serve >/dev/null || exit 1
[ -d "$ROOT/tests/web/node_modules/playwright-core" ] ||
  (cd "$ROOT/tests/web" && npm ci --no-audit --no-fund --silent) || exit 1
# The page's server sends the files with Debian's node-send.
. "$ROOT/scripts/prepare.sh"
prepare_packages node-send
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} node "$ROOT/bench/web_budget.mjs" "$ROOT/build-web/site" "$SECONDS_TO_RUN"
status=$?
[ -x "$ROOT/build/demo" ] || cmake --build "$ROOT/build" --target demo data >/dev/null || exit 1
"$ROOT/bench/window_timing.sh" "$ROOT/build" "$SECONDS_TO_RUN" | grep -E 'CPU' |
  sed 's/^/native window, /'
exit $status
