#!/usr/bin/env bash
# The habits .ci/run keeps: every C++ file of the project as clang-format
# writes it (the repository's .clang-format), and the project's sources
# clean under .clang-tidy. The tests, benchmarks and fuzzers are formatted
# but not tidied: they copy, move from and compare on purpose.
#
#   tools/check-style.sh [BUILD_DIR]
#
# BUILD_DIR holds compile_commands.json (default build/ci, which every
# preset writes). JOBS sets clang-tidy's parallel runs (default 4).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${1:-build/ci}"

mapfile -t files < <(git ls-files '*.cpp' '*.h')
echo "check-style: clang-format on ${#files[@]} files"
clang-format --dry-run -Werror "${files[@]}"

[ -f "$build/compile_commands.json" ] || {
  echo "check-style: no $build/compile_commands.json (configure a preset first)" >&2
  exit 1
}
sources='/(library|engine|analysis|discovery|exercise|sql|cli|keyfind|fdfamily|fdnormal|fddiscover|fdexercise|python)/'
echo "check-style: clang-tidy on the sources of $build"
# run-clang-tidy takes a regular expression over the compile database's
# paths; its exit status is non-zero on any finding (WarningsAsErrors).
run-clang-tidy -quiet -p "$build" -j "${JOBS:-4}" "$root$sources" >"$build/clang-tidy.log" 2>&1 || {
  grep -E "(warning|error):" "$build/clang-tidy.log" | sort -u >&2
  echo "check-style: clang-tidy found the above (whole log in $build/clang-tidy.log)" >&2
  exit 1
}
echo "check-style: clean"
