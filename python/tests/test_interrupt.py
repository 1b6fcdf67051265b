"""A long key search stops on a signal: Ctrl-C (SIGINT) raises
KeyboardInterrupt out of the search, and an exception raised by any
signal handler comes out of it too."""

import signal
import subprocess
import sys
import time

import pytest

import fdkeys

# 2 ** 24 keys: far more search than the signal needs to arrive in.
PAIRS = 24

CHILD = f"""
import sys, fdkeys
text = "".join("{{A%d}} -> {{B%d}} {{B%d}} -> {{A%d}}\\n" % (i, i, i, i)
               for i in range({PAIRS})) + "."
print("searching", flush=True)
try:
    fdkeys.analyse(text)
except KeyboardInterrupt:
    print("interrupted", flush=True)
    sys.exit(0)
print("finished", flush=True)
"""


def test_sigint_interrupts_analyse():
    child = subprocess.Popen([sys.executable, "-c", CHILD],
                             stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "searching\n"
        # Late enough that the child is inside the search (in C++, without
        # the GIL), which takes far longer than this when not stopped.
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=120)
    finally:
        child.kill()
        child.wait()
    assert out == "interrupted\n"
    assert child.returncode == 0


class Alarm(Exception):
    pass


def raise_alarm(signum, frame):
    raise Alarm()


@pytest.mark.parametrize("search", [
    lambda: fdkeys.keys([(f"A{i}", f"B{i}") for i in range(PAIRS)]
                        + [(f"B{i}", f"A{i}") for i in range(PAIRS)]),
    lambda: fdkeys.analyse("".join(f"{{A{i}}} -> {{B{i}}} {{B{i}}} -> {{A{i}}}\n"
                                   for i in range(PAIRS)) + "."),
], ids=["keys", "analyse"])
def test_handler_exception_stops_the_search(search):
    previous = signal.signal(signal.SIGALRM, raise_alarm)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.2)
        with pytest.raises(Alarm):
            search()
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    # The module is usable again afterwards.
    assert fdkeys.keys([("A", "B")]) == [["A"]]
