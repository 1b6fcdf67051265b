"""pip installs the source tree offline into a fresh virtual environment,
at the project's version, and the installed module answers as fdnormal."""

import json
import re
import subprocess
import sys

from conftest import EXAMPLES, ROOT


def test_offline_install_into_fresh_venv(tmp_path):
    venv = tmp_path / "venv"
    # System site packages: Debian's setuptools and pybind11 build it.
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages",
                    str(venv)], check=True, timeout=120)
    python = venv / "bin" / "python"
    subprocess.run([str(python), "-m", "pip", "install", "--no-index",
                    "--quiet", str(ROOT)],
                   check=True, timeout=600)
    version = re.search(r"^project\(fdkeys VERSION ([0-9.]+)",
                        (ROOT / "CMakeLists.txt").read_text(), re.M).group(1)
    example = EXAMPLES / "company.fd"
    script = ("import fdkeys, json, sys\n"
              "print(fdkeys.__file__)\n"
              "print(fdkeys.__version__)\n"
              f"print(json.dumps(fdkeys.analyse(open({str(example)!r}).read())))\n")
    # Run outside the tree, so only the installed module can be found.
    run = subprocess.run([str(python), "-c", script], cwd=tmp_path,
                         capture_output=True, text=True, check=True,
                         timeout=60)
    where, shown_version, report = run.stdout.splitlines()
    assert where.startswith(str(venv))
    assert shown_version == version
    assert json.loads(report) == json.loads(
        (EXAMPLES / "expected" / "company.fdnormal.json").read_text())
    listed = subprocess.run([str(python), "-m", "pip", "show", "fdkeys"],
                            capture_output=True, text=True, check=True)
    assert f"Version: {version}" in listed.stdout.splitlines()
