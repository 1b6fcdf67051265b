#!/usr/bin/env bash
# Builds the page into OUTDIR (default build/web/site): the analysis compiled
# to WebAssembly by CMake with emscripten's toolchain (emcmake, build tree
# build/web/cmake: the target fdkeys_page of web/CMakeLists.txt), the page's
# files, the vendored layout library, and standalone.html, one file holding
# all of it for file:// use.
#
#   web/build.sh [OUTDIR]
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$web")"
out="${1:-$root/build/web/site}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
tree="$root/build/web/cmake"

# emscripten's optimiser loads its JavaScript modules from Debian's tree.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
command -v emcmake >/dev/null || { echo "build.sh: emcmake not found (Debian package emscripten)" >&2; exit 1; }

if [ ! -f "$tree/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$tree" -G Ninja >/dev/null
fi
cmake --build "$tree" --target fdkeys_page
cp "$tree/web/page/fdnormal.js" "$tree/web/page/fdnormal.wasm" "$out/"

# The layout library comes from the lockfile's node_modules.
if [ ! -f "$web/node_modules/@dagrejs/dagre/dist/dagre.min.js" ]; then
  (cd "$web" && npm ci --no-audit --no-fund)
fi
node "$web/tools/assemble.mjs" "$out"
echo "built $out (open $out/standalone.html, or serve $out)"
