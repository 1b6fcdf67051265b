#!/usr/bin/env bash
# The page's browser tests: builds the site when a source is newer than it,
# installs the lockfile's packages, and runs the tests in headless Chromium
# against the site served on a loopback port. A screenshot of the page is
# left in build/web/screenshot.png.
#
#   web/test.sh
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$web")"
site="$root/build/web/site"

cd "$web"
npm ci --no-audit --no-fund --loglevel=error

stamp="$site/standalone.html"
if [ ! -f "$stamp" ] ||
   [ -n "$(find "$web" "$root/library" "$root/engine" "$root/sql" "$root/analysis" "$root/exercise" "$root/discovery" "$root/examples" \
             -path "$web/node_modules" -prune -o -path "$web/tests" -prune -o \
             -type f -newer "$stamp" -print -quit)" ]; then
  "$web/build.sh" "$site"
fi

FDKEYS_WEB_SITE="$site" node --test --test-concurrency=1 --test-timeout=120000 \
  "$web/tests/bindings.test.mjs" "$web/tests/page.test.mjs"
