#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need and that
# this machine lacks (with sudo when not run as root); does nothing when all
# are present. The README's commands and .ci/run start with it.
set -euo pipefail

# Each package, by the command or file that shows it is present.
declare -A probe=(
  [cmake]="command -v cmake"
  [ninja-build]="command -v ninja"
  [g++]="command -v g++"
  [clang]="command -v clang++"
  [clang-format]="command -v clang-format"
  [clang-tidy]="command -v run-clang-tidy"
  [libgtest-dev]="test -e /usr/include/gtest/gtest.h"
  [libbenchmark-dev]="test -e /usr/include/benchmark/benchmark.h"
  [libclang-rt-14-dev]="test -e /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a"
  [groff-base]="command -v groff"
  [man-db]="command -v man"
  [libcli11-dev]="test -e /usr/include/CLI/CLI.hpp"
  [nlohmann-json3-dev]="test -e /usr/include/nlohmann/json.hpp"
  [lintian]="command -v lintian"
  [dpkg-dev]="command -v dpkg-shlibdeps"
  [pkgconf]="command -v pkg-config"
  [emscripten]="command -v emcc"
  [chromium]="command -v chromium"
  [nodejs]="command -v node"
  [npm]="command -v npm"
  [libcsv-dev]="test -e /usr/include/csv.h"
  [libsqlite3-dev]="test -e /usr/include/sqlite3.h"
  [sqlite3]="command -v sqlite3"
  [libpq-dev]="test -e /usr/include/postgresql/libpq-fe.h"
  [postgresql]="test -x /usr/lib/postgresql/15/bin/initdb"
  [pybind11-dev]="test -e /usr/include/pybind11/pybind11.h"
  [python3-pybind11]="/usr/bin/python3 -c 'import pybind11'"
  [python3-dev]="test -n \"\$(ls /usr/include/python3*/Python.h 2>/dev/null)\""
  [python3-pytest]="/usr/bin/python3 -c 'import pytest'"
  [python3-pip]="/usr/bin/python3 -m pip --version"
  [python3-venv]="/usr/bin/python3 -c 'import ensurepip'"
  [python3-setuptools]="/usr/bin/python3 -c 'import setuptools'"
  [python3-wheel]="/usr/bin/python3 -c 'import wheel'"
  [python3-pandas]="/usr/bin/python3 -c 'import pandas'"
)
missing=()
for pkg in "${!probe[@]}"; do
  if ! eval "${probe[$pkg]}" >/dev/null 2>&1; then missing+=("$pkg"); fi
done
if ((${#missing[@]} == 0)); then exit 0; fi

echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
  --no-install-recommends "${missing[@]}"
