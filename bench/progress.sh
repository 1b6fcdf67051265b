#!/usr/bin/env bash
# progress.sh - Runs fddiscover with its progress line on a terminal (a
# pseudo-terminal made by script(1)) and prints, for every phase the line
# names, how long it was shown and the longest interval in which the line
# was not redrawn, and in which its counts (all but the seconds) did not
# change. The first line's delay (a second) is reported on its own, and so
# is the time from the last line drawn to its erasure at the end (the
# answer collected and written after the search's last phase).
#
#   bench/progress.sh [BUILD_DIR [THREADS [KIND ROWS COLUMNS]]]
#
# Default: build/release, 1 thread, `fdtablegen --kind derived 8000 60 1`,
# a 60-column lattice whose search takes tens of seconds.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build/release}
threads=${2:-1}
kind=${3:-derived}
rows=${4:-8000}
columns=${5:-60}
bin=$build/bin

for program in fddiscover fdtablegen; do
  if [[ ! -x $bin/$program ]]; then
    echo "progress.sh: $bin has no $program; build it first" >&2
    exit 2
  fi
done
if ! command -v script >/dev/null; then
  echo "progress.sh: needs script(1) for a terminal" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/fdtablegen" --kind "$kind" "$rows" "$columns" 1 >"$work/table.csv"
echo "fdtablegen --kind $kind $rows $columns 1, fddiscover --threads $threads"

# script(1) gives fddiscover a terminal for standard error; what it draws
# comes out on script's standard output, stamped here as it arrives.
command=$(printf '%q ' "$bin/fddiscover" --threads "$threads" \
  "$work/table.csv")
script -q -e -c "$command >/dev/null" /dev/null </dev/null |
  /usr/bin/python3 -u -c '
import re, sys, time

start = time.monotonic()
lines = []  # (seconds since start, text of the line drawn)
pending = b""
erased = None
while True:
    chunk = sys.stdin.buffer.read1(65536)
    if not chunk:
        break
    now = time.monotonic() - start
    pending += chunk
    # A line is drawn as CR, its text, erase to the end of the line.
    while True:
        match = re.search(rb"\r([^\r\x1b]*)\x1b\[K", pending)
        if not match:
            break
        text = match.group(1).decode(errors="replace")
        if text:
            lines.append((now, text))
        else:
            erased = now
        pending = pending[match.end():]
end = time.monotonic() - start
if not lines:
    print("no progress line drawn in %.1f s" % end)
    sys.exit(0)

def phase_of(text):
    m = re.match(r"fddiscover: (.*?), \d+ rows", text)
    return m.group(1) if m else text

def counts_of(text):  # the line without its seconds
    return re.sub(r"[0-9.]+ s$", "", text)

last = erased if erased is not None else end
print("first line after %.1f s, last line to its end %.1f s, run %.1f s" %
      (lines[0][0], last - lines[-1][0], end))
print("%-26s %8s %16s %16s" % ("phase", "shown s", "longest redraw s",
                               "longest same s"))
order, shown, redraw, same = [], {}, {}, {}
for i, (at, text) in enumerate(lines[:-1]):
    phase = phase_of(text)
    until = lines[i + 1][0]
    if phase not in shown:
        order.append(phase)
        shown[phase] = redraw[phase] = same[phase] = 0.0
    shown[phase] += until - at
    redraw[phase] = max(redraw[phase], until - at)
    # Counts unchanged since the first line showing them.
    first = i
    while first > 0 and counts_of(lines[first - 1][1]) == counts_of(text):
        first -= 1
    same[phase] = max(same[phase], until - lines[first][0])
for phase in order:
    print("%-26s %8.1f %16.1f %16.1f" % (phase, shown[phase], redraw[phase],
                                         same[phase]))
'
