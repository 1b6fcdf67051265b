#!/usr/bin/env bash
# Writes the npm package fdkeys into OUTDIR/fdkeys-VERSION.tgz (npm pack):
# the analysis compiled to WebAssembly as one ES module with the WebAssembly
# inline, the wrapper index.js, its TypeScript declarations and a README,
# all staged by CMake (the target fdkeys_npm_engine of web/CMakeLists.txt,
# in web/build.sh's tree build/web/cmake) with the project's version.
#
#   web/pack.sh OUTDIR
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$web")"
[ $# -eq 1 ] || { echo "usage: web/pack.sh OUTDIR" >&2; exit 2; }
mkdir -p "$1"
out="$(cd "$1" && pwd)"
tree="$root/build/web/cmake"

export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
command -v emcmake >/dev/null || { echo "pack.sh: emcmake not found (Debian package emscripten)" >&2; exit 1; }
if [ ! -f "$tree/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$tree" -G Ninja >/dev/null
fi
cmake --build "$tree" --target fdkeys_npm_engine >&2

stage="$tree/web/npm"
version=$(node -p "require('$stage/package.json').version")
rm -f "$out/fdkeys-$version.tgz"
(cd "$stage" && npm pack --silent --pack-destination "$out" >/dev/null)
[ -f "$out/fdkeys-$version.tgz" ] || { echo "pack.sh: npm pack wrote no $out/fdkeys-$version.tgz" >&2; exit 1; }
echo "$out/fdkeys-$version.tgz"
