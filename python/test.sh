#!/usr/bin/env bash
# Builds the Python module from the source tree into a virtual environment
# (offline, with Debian's Python, setuptools and pybind11) and runs its tests.
#
#   python/test.sh [PYTEST ARGS...]
#
# FDNORMAL=path/to/fdnormal also compares each result with that program's
# own --json run; by default the first of build/{ci,dev,release}/bin/fdnormal
# that exists. PYTHON picks the interpreter (default /usr/bin/python3: the
# pyenv one on PATH has no pybind11).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
python="${PYTHON:-/usr/bin/python3}"
venv="$root/build/python/venv"

if [ -z "${FDNORMAL:-}" ]; then
  for preset in ci dev release; do
    if [ -x "$root/build/$preset/bin/fdnormal" ]; then
      export FDNORMAL="$root/build/$preset/bin/fdnormal"
      break
    fi
  done
fi

"$python" -c 'import pybind11, pytest, setuptools' || {
  echo "test.sh: $python lacks pybind11, pytest or setuptools" \
       "(Debian python3-pybind11 python3-pytest python3-setuptools)" >&2
  exit 1
}
[ -x "$venv/bin/python" ] || "$python" -m venv --system-site-packages "$venv"
"$venv/bin/python" -m pip install --quiet --no-index \
  --force-reinstall --no-deps "$root"

# From outside the tree, so the tests import the installed module.
cd "$venv"
status=0
"$venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests" "$@" ||
  status=$?
# 5: no test was collected, which here means the tests went missing.
if [ "$status" -eq 5 ]; then
  echo "test.sh: pytest collected no tests" >&2
fi
exit "$status"
