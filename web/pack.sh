#!/usr/bin/env bash
# Writes the npm package fdkeys into OUTDIR/fdkeys-VERSION.tgz (npm pack):
# the analysis compiled to WebAssembly (the objects of web/build.sh) linked
# as one ES module with the WebAssembly inline, the wrapper index.js, its
# TypeScript declarations and a README. The version is the project's.
#
#   web/pack.sh OUTDIR
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$web")"
[ $# -eq 1 ] || { echo "usage: web/pack.sh OUTDIR" >&2; exit 2; }
mkdir -p "$1"
out="$(cd "$1" && pwd)"

version=$(sed -n 's/^project(fdkeys VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "pack.sh: no version in $root/CMakeLists.txt" >&2; exit 1; }

export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
FDKEYS_OBJECTS_ONLY=1 "$web/build.sh" "$root/build/web/npm/site"
mapfile -t objects <"$root/build/web/obj/objects.list"

stage="$root/build/web/npm/package"
rm -rf "$stage"
mkdir -p "$stage"
# SINGLE_FILE: the WebAssembly travels inside engine.mjs. Only the web and
# worker runtimes: Node 18+ runs those as they are (atob, WebAssembly), where
# emscripten's own Node runtime would need require() in an ES module.
emcc "${objects[@]}" -O2 -fwasm-exceptions -lembind \
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createAnalysisModule \
  -sSINGLE_FILE=1 -sENVIRONMENT=web,worker \
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB -sABORTING_MALLOC=0 \
  -o "$stage/engine.mjs"
for file in package.json.in index.js index.d.ts README.md; do
  sed "s/@VERSION@/$version/g" "$web/npm/$file" >"$stage/${file%.in}"
done

rm -f "$out/fdkeys-$version.tgz"
(cd "$stage" && npm pack --silent --pack-destination "$out" >/dev/null)
[ -f "$out/fdkeys-$version.tgz" ] || { echo "pack.sh: npm pack wrote no $out/fdkeys-$version.tgz" >&2; exit 1; }
echo "$out/fdkeys-$version.tgz"
