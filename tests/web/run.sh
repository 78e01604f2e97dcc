#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The page's tests: installs what they need (Debian's chromium; from npm playwright-core, which
# downloads no browser of its own, and chrome-remote-interface, for a page the protocol hides;
# and the page's server's node-send), then runs them in node's test runner against the built
# site and the native build.
# usage: tests/web/run.sh [NATIVE_BUILD_DIR]     (default: build; the site: build-web/site)
#        LUMEN_TEST_PATTERN=REGEX tests/web/run.sh ...   only the tests whose names match
set -u
. "$(dirname "$0")/../../scripts/prepare.sh"
native=$(realpath "${1:-$ROOT/build}")
prepare_packages chromium nodejs node-send
# Debian's node packages, for a node from elsewhere too.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
command -v npm >/dev/null || prepare_packages npm
[ -f "$ROOT/build-web/site/demo.wasm" ] || { echo "no site: run scripts/build-site.sh first"; exit 1; }
(cd "$ROOT/tests/web" && npm ci --no-audit --no-fund --silent) || exit 1
LUMEN_SITE="$ROOT/build-web/site" LUMEN_DEMO="$native/demo" LUMEN_DATA="$native/data" \
  node --test ${LUMEN_TEST_PATTERN:+--test-name-pattern="$LUMEN_TEST_PATTERN"} "$ROOT/tests/web/"
