"""Builds the Python module fdkeys: `pip install .` in a virtual environment
that sees Debian's setuptools and pybind11 (--system-site-packages). There
is no pyproject.toml: pip would then build in isolation and fetch them.

The extension compiles the library, the engine and the report library from
their sources, as web/build.sh does for WebAssembly; nothing is downloaded.
The version is the project's, read from the top CMakeLists.txt.
"""

import re
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

root = Path(__file__).resolve().parent


def project_version():
    text = (root / "CMakeLists.txt").read_text()
    found = re.search(r"^project\(fdkeys VERSION ([0-9.]+)", text, re.M)
    if not found:
        raise RuntimeError("no project(fdkeys VERSION ...) in CMakeLists.txt")
    return found.group(1)


def target_sources(folder, target):
    """A library's sources, as its add_library in FOLDER/CMakeLists.txt
    lists them."""
    text = (root / folder / "CMakeLists.txt").read_text()
    found = re.search(r"add_library\(" + target + r"\b([^)]*)\)", text)
    if not found:
        raise RuntimeError(f"no {target} in {folder}/CMakeLists.txt")
    return [f"{folder}/{name}"
            for name in re.findall(r"[\w/.-]+\.cpp", found.group(1))]


def sources():
    found = [str(p.relative_to(root))
             for folder in ("library", "engine", "engine/decomposition")
             for p in sorted((root / folder).glob("*.cpp"))]
    return (found + target_sources("sql", "fdkeys_sql")
            + target_sources("analysis", "fdkeys_analysis")
            + target_sources("discovery", "fdkeys_discovery")
            + ["python/bindings.cpp"])


# At most eight compilers at once (FDKEYS_BUILD_JOBS to change it).
ParallelCompile("FDKEYS_BUILD_JOBS", default=8).install()

# setuptools' scratch files go beside the CMake builds, out of the tree.
scratch = root / "build" / "python"
scratch.mkdir(parents=True, exist_ok=True)

version = project_version()
extension = Pybind11Extension(
    "fdkeys._fdkeys",
    sources(),
    include_dirs=[".", "library", "engine"],
    define_macros=[("FDKEYS_POOL", "1"),
                   ("FDKEYS_VERSION", f'"{version}"')],
    cxx_std=17,
    extra_compile_args=["-pthread"],  # discovery runs threads
    extra_link_args=["-pthread"],
)

setup(
    name="fdkeys",
    version=version,
    description="Candidate keys and normal forms from functional dependencies",
    package_dir={"": "python"},
    packages=["fdkeys"],
    ext_modules=[extension],
    cmdclass={"build_ext": build_ext},
    python_requires=">=3.9",
    zip_safe=False,
    options={"build": {"build_base": str(scratch)},
             "egg_info": {"egg_base": str(scratch)}},
)
