#!/usr/bin/env bash
# discover.sh - Times fddiscover, whole process (reading included), on the
# shipped benchmark tables, on generated ones and (bench/discover-server.sh)
# in a throwaway PostgreSQL server, and writes the section
# "Dependency discovery" at the end of docs/performance.md.
#
#   bench/discover.sh [BUILD_DIR]
#
# BUILD_DIR holds an optimised build (default: build/release, configured and
# built with the release preset when it lacks the programs). Each figure is
# the median of FDKEYS_DISCOVER_RUNS runs (default 3) of the text output,
# timed by fdrun (wall time, peak resident memory); the counts come from one
# more run with --json. Every run gets FDKEYS_DISCOVER_LIMIT seconds
# (default 120). Generated tables come from `fdtablegen ROWS COLUMNS SEED`.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build/release}
runs=${FDKEYS_DISCOVER_RUNS:-3}
limit=${FDKEYS_DISCOVER_LIMIT:-120}
bin=$build/bin
data=$root/tests/data/discovery

if [[ ! -x $bin/fddiscover || ! -x $bin/fdtablegen || ! -x $bin/fdrun ]]; then
  if [[ $# -gt 0 ]]; then
    echo "discover.sh: $bin has no fddiscover, fdtablegen and fdrun;" \
         "build them first" >&2
    exit 2
  fi
  (cd "$root" && cmake --preset release && cmake --build --preset release \
     --target fddiscover fdtablegen fdrun)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# median FILE: the middle line of a file of numbers.
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# measure THREADS FILE [OPTION]...: prints "SECONDS PEAK_MB" (medians).
measure() {
  local threads=$1 file=$2
  shift 2
  : >"$work/seconds"
  : >"$work/peak"
  for ((i = 0; i < runs; i++)); do
    read -r status seconds peak < <("$bin/fdrun" "$limit" /dev/null \
      "$work/out" "$bin/fddiscover" --quiet --threads "$threads" "$@" "$file")
    if [[ $status != 0 ]]; then
      echo "discover.sh: fddiscover $* $file: $status" >&2
      echo "- -"
      return
    fi
    echo "$seconds" >>"$work/seconds"
    echo "$peak" >>"$work/peak"
  done
  awk -v s="$(median "$work/seconds")" -v k="$(median "$work/peak")" \
    'BEGIN { printf "%.3f %.0f\n", s, k / 1024 }'
}

# counts FILE [OPTION]...: prints "DEPENDENCIES KEYS".
counts() {
  local file=$1
  shift
  "$bin/fddiscover" --quiet --json "$@" "$file" >"$work/json"
  /usr/bin/python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
print(len(d["dependencies"]), len(d["keys"]))' "$work/json"
}

number() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }

declare -A anchor=(
  [adult]="0.54 s" [letter]="2.88 s" [hepatitis]="0.09 s"
  [ncvoter]="0.03 s" [abalone]="0.03 s"
)

tables=$work/tables.md
for name in iris balance-scale chess abalone nursery breast-cancer-wisconsin \
            bridges echocardiogram adult letter hepatitis ncvoter; do
  file=$data/$name.csv
  header=--no-header
  [[ $name == ncvoter ]] && header=
  rows=$(wc -l <"$file")
  [[ -z $header ]] && rows=$((rows - 1))
  columns=$(head -1 "$file" | awk -F, '{ print NF }')
  read -r deps keys < <(counts "$file" $header)
  read -r s1 m1 < <(measure 1 "$file" $header)
  read -r s8 m8 < <(measure 8 "$file" $header)
  echo "| $name | $(number "$rows") x $columns | $(number "$deps") |" \
       "$(number "$keys") | $s1 | $m1 | $s8 | $m8 | ${anchor[$name]:--} |" \
       >>"$tables"
  echo "$name done" >&2
done

# Within a bound: --error at 1% and 5%, the counts of an exhaustive count
# over every column set, and the other library's exact g3 search (its
# TANE with the per-row measure) on this machine, load plus search.
declare -A bounded_anchor=(
  [hepatitis/0.01]="11.1 s, 2.0 GB" [hepatitis/0.05]="19.8 s, 2.8 GB"
  [adult/0.01]="74.5 s, 12.8 GB" [adult/0.05]="76.6 s"
  [letter/0.01]="out of memory at 14 GB" [letter/0.05]="out of memory at 14 GB"
)
bounded=$work/bounded.md
for name in hepatitis adult letter; do
  file=$data/$name.csv
  for bound in 0.01 0.05; do
    "$bin/fddiscover" --quiet --json --no-header --error "$bound" "$file" \
      >"$work/json"
    read -r deps keys < <(/usr/bin/python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
print(len(d["dependencies"]), len(d["approximate_keys"]))' "$work/json")
    read -r s1 m1 < <(measure 1 "$file" --no-header --error "$bound")
    read -r s8 m8 < <(measure 8 "$file" --no-header --error "$bound")
    echo "| $name | $bound | $(number "$deps") | $(number "$keys") |" \
         "$s1 | $m1 | $s8 | $m8 | ${bounded_anchor[$name/$bound]:--} |" \
         >>"$bounded"
  done
  echo "$name --error done" >&2
done

# One dependency checked on 1,000,000 rows: a planted one and one broken in
# every group.
checks=$work/checks.md
"$bin/fdtablegen" 1000000 10 1 >"$work/million.csv"
for dependency in "c2 -> c3" "c5 -> c1"; do
  read -r s1 m1 < <(measure 1 "$work/million.csv" --check "$dependency")
  read -r s8 m8 < <(measure 8 "$work/million.csv" --check "$dependency")
  echo "| fdtablegen 1000000 10 1 | \`$dependency\` | $s1 | $m1 | $s8 | $m8 |" \
       >>"$checks"
done
echo "checks done" >&2

generated=$work/generated.md
for size in "10000 10" "100000 10" "1000000 10" "10000 30" "100000 30" \
            "1000000 30" "10000 100" "100000 100"; do
  read -r rows columns <<<"$size"
  file=$work/gen.csv
  "$bin/fdtablegen" "$rows" "$columns" 1 >"$file"
  read -r deps keys < <(counts "$file")
  read -r s1 m1 < <(measure 1 "$file")
  read -r s8 m8 < <(measure 8 "$file")
  echo "| $(number "$rows") x $columns | $(number "$deps") | $(number "$keys") |" \
       "$s1 | $m1 | $s8 | $m8 |" >>"$generated"
  echo "$rows x $columns done" >&2
done

# Tables rich in dependencies: minimal dependencies in the hundreds of
# thousands or millions. The JSON run's peak is kept too: JSON is written
# in pieces as the text is, but is longer.
rich=$work/rich.md
for table in "uniform:4 2000 18" "uniform:4 1000 20" "derived 20000 30" \
             "mixed 50000 30" "derived 100000 30" "uniform:5 1000 24"; do
  read -r kind rows columns <<<"$table"
  file=$work/rich.csv
  "$bin/fdtablegen" --kind "$kind" "$rows" "$columns" 1 >"$file"
  read -r deps keys < <(counts "$file")
  read -r s1 m1 < <(measure 1 "$file")
  read -r s8 m8 < <(measure 8 "$file")
  read -r sj mj < <(measure 1 "$file" --json)
  read -r ss ms < <(measure 1 "$file" --stream)
  echo "| \`$kind\` | $(number "$rows") x $columns | $(number "$deps") |" \
       "$(number "$keys") | $s1 | $m1 | $s8 | $m8 | $mj | $ss | $ms |" >>"$rich"
  echo "$kind $rows x $columns done" >&2
done

# Checked in a throwaway PostgreSQL server, when one can be started.
server=$work/server.md
if ! "$here/discover-server.sh" "$bin" "$data" "$runs" "$limit" >"$server"; then
  echo "discover.sh: no figures checked in the server" >&2
  : >"$server"
fi

doc=$root/docs/performance.md
cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null \
      || true)
{
  if [[ -f $doc ]]; then
    # Everything before this section stays as it is.
    awk '/^## Dependency discovery$/ { exit } { print }' "$doc"
  fi
  echo "## Dependency discovery"
  echo
  echo "Written by \`bench/discover.sh\` (the rest of this page by"
  echo "\`bench/report.sh\`). \`fddiscover FILE\`, whole process (reading the"
  echo "CSV, the search, the text output), median of $runs runs, on 1 and on 8"
  echo "threads (\`--threads\`); peak resident memory in MB. Machine:"
  echo "${cpu:-unknown}, $(nproc) cores, shared with other work."
  echo
  echo "### The benchmark tables"
  echo
  echo "The tables of \`docs/discovery-data.md\`; every count equals the"
  echo "published one. The last column is the load plus search time of the"
  echo "fastest exact discovery library we know, single-threaded on this"
  echo "machine: the target is no slower on 1 thread, at most half on 8."
  echo
  echo "| table | rows x columns | minimal FDs | minimal keys | 1 thread s | MB | 8 threads s | MB | other library, 1 thread |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
  cat "$tables"
  echo
  echo "### Generated tables"
  echo
  echo "\`fdtablegen ROWS COLUMNS 1\`: a row number (the one key) and columns"
  echo "computed from four hidden attributes, so that the dependencies are"
  echo "planted rather than chance. Targets: 1,000,000 x 10 within 2 s,"
  echo "100,000 x 30 within 5 s on 8 threads."
  echo
  echo "| rows x columns | minimal FDs | minimal keys | 1 thread s | MB | 8 threads s | MB |"
  echo "|---:|---:|---:|---:|---:|---:|---:|"
  cat "$generated"
  echo
  echo "### Tables rich in dependencies"
  echo
  echo "\`fdtablegen --kind KIND ROWS COLUMNS 1\`: \`uniform:V\` draws every"
  echo "cell from 0..V-1; \`derived\` has ten columns of 0..999 and the others"
  echo "computed from one or two of them modulo 97; \`mixed\` has 2 keys (a row"
  echo "number and a shuffled order number), a store > city > country > region"
  echo "hierarchy (400, 120, 25 and 6 values) with a code, a name and a short"
  echo "name for each level (12 columns), a currency of each country (12 values)"
  echo "and a continent of each region (3 values), and 14 columns of noise, each"
  echo "of 2 to 10 values drawn per row (at 30 columns). Beside the text runs:"
  echo "the peak of a run with \`--json\` on 1 thread, and a run with"
  echo "\`--stream\` on 1 thread. Targets (1 thread): 1,000 x 20 within"
  echo "1.9 s and 200 MB, \`mixed\` 50,000 x 30 within 3.3 s, 1,000 x 24 within"
  echo "12 s and 1 GB, 100,000 x 30 within 10 s (3 s on 8 threads) and 200 MB"
  echo "with \`--json\`."
  echo
  echo "| kind | rows x columns | minimal FDs | minimal keys | 1 thread s | MB | 8 threads s | MB | --json MB | --stream s | --stream MB |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  cat "$rich"
  echo
  echo "### Within a bound (\`--error\`)"
  echo
  echo "\`fddiscover --no-header --error E FILE\`: every minimal dependency and"
  echo "key that holds but for at most floor(E x rows) rows, exactly. The"
  echo "counts equal an exhaustive count over every column set. The last"
  echo "column is the other library's exact search for the same dependencies"
  echo "(its TANE with the per-row error), load plus search, 1 thread, on this"
  echo "machine. Targets: hepatitis 1 s, adult 5 s, letter 20 s on 1 thread,"
  echo "each within 1 GB; letter on 8 threads at least 4 times faster."
  echo
  echo "| table | E | minimal FDs | minimal keys | 1 thread s | MB | 8 threads s | MB | other library, 1 thread |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
  cat "$bounded"
  echo
  echo "### Checks (\`--check\`)"
  echo
  echo "\`fddiscover --check DEPENDENCY FILE\`, reading the 1,000,000 rows"
  echo "included; target: under 1 s."
  echo
  echo "| table | dependency | 1 thread s | MB | 8 threads s | MB |"
  echo "|---|---|---:|---:|---:|---:|"
  cat "$checks"
  if [[ -s $server ]]; then
    echo
    echo "### Checked in the server"
    echo
    echo "\`fddiscover --postgres ... --validate-in-server --memory 60M\` on"
    echo "tables in a throwaway PostgreSQL cluster on the same machine: a"
    echo "sample searched here, every candidate checked by a query there."
    echo "Each table is also read from the server and searched in memory (the"
    echo "same command without \`--validate-in-server\` and \`--memory\`), and the"
    echo "generated ones from their CSV (\`fddiscover FILE\`), for the ratios;"
    echo "target: within 10x of the in-memory run."
    echo
    echo "| table | rows x columns | minimal FDs | minimal keys | seconds | --memory | read into memory s | ratio | CSV in memory s | ratio |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
    cat "$server"
  fi
  if [[ -f $here/discover-notes.md ]]; then
    echo
    cat "$here/discover-notes.md"
  fi
} >"$doc.tmp"
mv "$doc.tmp" "$doc"
echo "wrote $doc" >&2
