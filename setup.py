"""Builds the Python module fdkeys: `pip install .` in a virtual environment
that sees Debian's setuptools and pybind11 (--system-site-packages). There
is no pyproject.toml: pip would then build in isolation and fetch them.

The extension is CMake's target fdkeys_python (python/CMakeLists.txt), built
in build/python/cmake from the same lists as the programs, so a source file
is added in one CMakeLists.txt only; nothing is downloaded. The version is
the one CMake's project() sets, as the configured tree reports it.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

root = Path(__file__).resolve().parent
cmake_tree = root / "build" / "python" / "cmake"


def cmake(*arguments):
    subprocess.run(["cmake", *arguments], check=True)


def configure():
    """Configures the tree for the module alone: no tests, benchmarks or
    packages; the interpreter that runs pip is the one built for."""
    cmake("-S", str(root), "-B", str(cmake_tree),
          "-DCMAKE_BUILD_TYPE=Release",
          "-DBUILD_TESTING=OFF",
          "-DFDKEYS_BENCH=OFF",
          "-DFDKEYS_PYTHON=ON",
          f"-DPython3_EXECUTABLE={sys.executable}")


def project_version():
    """CMAKE_PROJECT_VERSION from the configured tree's cache."""
    configure()
    cache = (cmake_tree / "CMakeCache.txt").read_text()
    for line in cache.splitlines():
        if line.startswith("CMAKE_PROJECT_VERSION:"):
            return line.split("=", 1)[1]
    raise RuntimeError(f"no CMAKE_PROJECT_VERSION in {cmake_tree}")


class cmake_build(build_ext):
    """Builds fdkeys_python with CMake and puts the module where setuptools
    expects the extension."""

    def build_extension(self, ext):
        jobs = os.environ.get("FDKEYS_BUILD_JOBS", "8")
        cmake("--build", str(cmake_tree), "--target", "fdkeys_python",
              "--parallel", jobs)
        built = sorted((cmake_tree / "python" / "fdkeys").glob("_fdkeys.*"))
        if not built:
            raise RuntimeError(f"CMake built no _fdkeys in {cmake_tree}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


# setuptools' scratch files go beside the CMake builds, out of the tree.
scratch = root / "build" / "python"
scratch.mkdir(parents=True, exist_ok=True)

setup(
    name="fdkeys",
    version=project_version(),
    description="Candidate keys and normal forms from functional dependencies",
    package_dir={"": "python"},
    packages=["fdkeys"],
    ext_modules=[Extension("fdkeys._fdkeys", sources=[])],
    cmdclass={"build_ext": cmake_build},
    python_requires=">=3.9",
    zip_safe=False,
    options={"build": {"build_base": str(scratch)},
             "egg_info": {"egg_base": str(scratch)}},
)
