#!/usr/bin/env python3
"""Times a run that writes dependencies: seconds to the first dependency
(a text line that is no comment, or the first "lhs" of the JSON) and to the
end, read from the pipe as a consumer would.

    bench/first_line.py -- build/release/bin/fddiscover --stream t.csv
"""
import subprocess
import sys
import time


def main():
    command = sys.argv[1:]
    if command and command[0] == "--":
        command = command[1:]
    start = time.monotonic()
    first = None
    total = 0
    with subprocess.Popen(command, stdout=subprocess.PIPE, bufsize=0) as run:
        pending = b""
        while True:
            chunk = run.stdout.read(1 << 16)
            if not chunk:
                break
            total += len(chunk)
            if first is None:
                pending += chunk
                lines = pending.split(b"\n")
                if b'{"lhs":' in pending or any(
                        line and not line.startswith(b"#")
                        for line in lines[:-1]):
                    first = time.monotonic() - start
                pending = lines[-1]
        status = run.wait()
    end = time.monotonic() - start
    print(f"first dependency {first if first is not None else float('nan'):.3f} s, "
          f"end {end:.3f} s, {total} bytes, status {status}")


if __name__ == "__main__":
    main()
