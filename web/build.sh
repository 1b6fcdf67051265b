#!/usr/bin/env bash
# Builds the page into OUTDIR (default build/web/site): the analysis compiled
# to WebAssembly with emscripten, the page's files, the vendored layout
# library, and standalone.html, one file holding all of it for file:// use.
#
#   web/build.sh [OUTDIR]
set -euo pipefail
shopt -s nullglob
web="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$web")"
out="${1:-$root/build/web/site}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$root/build/web/obj"
mkdir -p "$work/include"

# emscripten's optimiser loads its JavaScript modules from Debian's tree.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
command -v emcc >/dev/null || { echo "build.sh: emcc not found (Debian package emscripten)" >&2; exit 1; }

# nlohmann-json alone: adding all of /usr/include would put the host's C
# headers in front of emscripten's.
ln -sfn /usr/include/nlohmann "$work/include/nlohmann"

# A library's sources as its CMake target lists them: FOLDER TARGET.
target_sources() {
  sed -n "/add_library($2 /,/)/p" "$root/$1/CMakeLists.txt" |
    tr ' ()' '\n\n\n' | grep '\.cpp$' | sed "s|^|$root/$1/|"
}

sources=("$root"/library/*.cpp "$root"/engine/*.cpp "$root"/engine/decomposition/*.cpp)
mapfile -t -O ${#sources[@]} sources < <(target_sources sql fdkeys_sql)
mapfile -t -O ${#sources[@]} sources < <(target_sources analysis fdkeys_analysis)
mapfile -t -O ${#sources[@]} sources < <(target_sources exercise fdkeys_exercise)
sources+=("$web/bindings.cpp")

# The one version, as the top CMakeLists.txt sets it.
version=$(sed -n 's/^project(fdkeys VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in $root/CMakeLists.txt" >&2; exit 1; }
flags=(-std=c++17 -O2 -fwasm-exceptions -DFDKEYS_POOL=1 -DFDKEYS_VERSION="\"$version\""
       -I"$root" -I"$root/library" -I"$root/engine"
       -isystem "$work/include")
house=(-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
       -Wold-style-cast -Wcast-qual -Wnon-virtual-dtor -Woverloaded-virtual)

# One object per source, compiled in parallel; a source is rebuilt when it
# or any header of the project is newer than its object.
newest_header="$(ls -t "$root"/library/*.h "$root"/engine/*.h "$root"/engine/decomposition/*.h "$root"/sql/*.h \
                 "$root"/analysis/*.h "$root"/exercise/*.h | head -n 1)"
objects=()
pids=()
for src in "${sources[@]}"; do
  obj="$work/$(basename "$(dirname "$src")")_$(basename "${src%.cpp}").o"
  objects+=("$obj")
  if [ "$obj" -nt "$src" ] && [ "$obj" -nt "$newest_header" ]; then continue; fi
  strict=()
  [ "$src" = "$web/bindings.cpp" ] && strict=(-Werror)
  emcc "${flags[@]}" "${house[@]}" "${strict[@]}" -c "$src" -o "$obj" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
((status == 0)) || { echo "build.sh: compilation failed" >&2; exit 1; }
# The objects of this build, for the npm package (web/pack.sh), which links
# them its own way; FDKEYS_OBJECTS_ONLY=1 stops here.
printf '%s\n' "${objects[@]}" >"$work/objects.list"
if [ "${FDKEYS_OBJECTS_ONLY:-}" = 1 ]; then exit 0; fi

# A classic script defining createAnalysisModule, loaded by the worker with
# importScripts (module workers are not available from file://).
emcc "${objects[@]}" -O2 -fwasm-exceptions -lembind \
  -sMODULARIZE=1 -sEXPORT_NAME=createAnalysisModule \
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB -sABORTING_MALLOC=0 \
  -o "$out/fdnormal.js"

# The layout library comes from the lockfile's node_modules.
if [ ! -f "$web/node_modules/@dagrejs/dagre/dist/dagre.min.js" ]; then
  (cd "$web" && npm ci --no-audit --no-fund)
fi
node "$web/tools/assemble.mjs" "$out"
echo "built $out (open $out/standalone.html, or serve $out)"
