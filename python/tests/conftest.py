"""Paths of the source tree and fdnormal's own runs, shared by the tests."""

import json
import os
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
REPORT_CASES = ROOT / "tests" / "fdnormal" / "report"


def fdnormal_json(input_path, args=()):
    """What fdnormal --json writes, parsed, when FDNORMAL names the
    program; None otherwise (the expected files alone are compared then)."""
    program = os.environ.get("FDNORMAL")
    if not program:
        return None
    run = subprocess.run([program, "--json", *args, str(input_path)],
                         capture_output=True, check=True, timeout=60)
    return json.loads(run.stdout)


@pytest.fixture
def fdkeys():
    import fdkeys as module
    return module
