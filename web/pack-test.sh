#!/usr/bin/env bash
# The npm package as a user gets it: web/pack.sh writes the tarball, npm
# installs it offline into a scratch project, and node's test runner uses it
# there, with Node and in headless Chromium, on the examples and fdnormal's
# report cases. A TypeScript program type-checks against its declarations.
#
#   web/pack-test.sh
#
# FDNORMAL=path/to/fdnormal compares with that program's own runs too; by
# default the first of build/{ci,dev,release}/bin/fdnormal that exists.
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$web")"
work="$root/build/web/pack-test"
rm -rf "$work"
mkdir -p "$work/project"

if [ -z "${FDNORMAL:-}" ]; then
  for preset in ci dev release; do
    if [ -x "$root/build/$preset/bin/fdnormal" ]; then
      export FDNORMAL="$root/build/$preset/bin/fdnormal"
      break
    fi
  done
fi

# The browser driver and the TypeScript compiler, pinned by lockfiles.
(cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
(cd "$web/npm" && npm ci --no-audit --no-fund --loglevel=error)

tarball=$("$web/pack.sh" "$work")
cd "$work/project"
printf '{"name": "fdkeys-user", "private": true, "type": "module"}\n' >package.json
npm install --offline --no-audit --no-fund --loglevel=error "$tarball"
cp "$web/npm/tests/package.test.mjs" "$web/npm/tests/user.ts" "$web/npm/tests/tsconfig.json" .

"$web/npm/node_modules/.bin/tsc" -p tsconfig.json
FDKEYS_ROOT="$root" node --test --test-concurrency=1 package.test.mjs
