#!/usr/bin/env bash
# discover-server.sh - Times fddiscover checking tables in a PostgreSQL
# server (--postgres ... --validate-in-server) and prints the rows of a
# Markdown table: table, rows x columns, FDs, keys, seconds, --memory; the
# seconds of the same table read from the server and searched in memory
# (no --memory) and the ratio to them; for the generated tables also the
# seconds of their CSV searched in memory (fddiscover FILE) and that ratio.
#
#   bench/discover-server.sh BIN_DIR DATA_DIR RUNS LIMIT
#
# A throwaway cluster (tests/postgres/cluster.sh) holds the benchmark tables
# adult and letter and `fdtablegen 100000 10 1` and `fdtablegen 1000000 10 1`,
# loaded with COPY; it is always stopped. Each figure is the median of RUNS
# whole-process runs (each given LIMIT seconds) under one --memory, so that
# the first sample is about 10,000 rows on adult.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bin=${1:?usage: discover-server.sh BIN_DIR DATA_DIR RUNS LIMIT}
data=${2:?}
runs=${3:?}
limit=${4:?}
memory=60M

work=$(mktemp -d)
cluster=$work/pg
trap '"$root/tests/postgres/cluster.sh" stop "$cluster" >/dev/null 2>&1 || true
      rm -rf "$work"' EXIT
"$root/tests/postgres/cluster.sh" start "$cluster" >/dev/null
conninfo=$(cat "$cluster/conninfo")

# load NAME CSV HEADER: a table of text columns C1..Cn (HEADER: true when
# the file's first line names the columns).
load() {
  local name=$1 file=$2 header=$3 columns
  columns=$(head -1 "$file" | awk -F, '{ for (i = 1; i <= NF; i++)
    printf "%s\"C%d\" text", (i > 1 ? ", " : ""), i }')
  psql "$conninfo" -q -v ON_ERROR_STOP=1 \
    -c "CREATE TABLE \"$name\" ($columns)" \
    -c "\\copy \"$name\" FROM '$file' WITH (FORMAT csv, HEADER $header)" \
    -c "ANALYZE \"$name\""
}

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
number() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }

"$bin/fdtablegen" 100000 10 1 >"$work/gen.csv"
"$bin/fdtablegen" 1000000 10 1 >"$work/million.csv"
load adult "$data/adult.csv" false
load letter "$data/letter.csv" false
load gen "$work/gen.csv" true
load million "$work/million.csv" true

declare -A shown=([gen]="fdtablegen 100000 10 1"
                  [million]="fdtablegen 1000000 10 1")
declare -A csv=([gen]="$work/gen.csv" [million]="$work/million.csv")

for name in adult letter gen million; do
  options=(--quiet --memory "$memory" --validate-in-server
           --postgres "$conninfo" --table "$name")
  "$bin/fddiscover" "${options[@]}" --json >"$work/json"
  read -r deps keys < <(/usr/bin/python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
print(len(d["dependencies"]), len(d["keys"]))' "$work/json")
  : >"$work/seconds"
  for ((i = 0; i < runs; i++)); do
    read -r status seconds _ < <("$bin/fdrun" "$limit" /dev/null "$work/out" \
      "$bin/fddiscover" "${options[@]}")
    if [[ $status != 0 ]]; then
      echo "discover-server.sh: fddiscover --table $name: $status" >&2
      echo "-" >"$work/seconds"
      break
    fi
    echo "$seconds" >>"$work/seconds"
  done
  read -r rows columns < <(psql "$conninfo" -Atq -F ' ' -c \
    "SELECT (SELECT count(*) FROM \"$name\"),
            (SELECT count(*) FROM information_schema.columns
              WHERE table_name = '$name')")
  # The same table read from the server and searched in memory.
  : >"$work/read"
  for ((i = 0; i < runs; i++)); do
    read -r status seconds _ < <("$bin/fdrun" "$limit" /dev/null "$work/out" \
      "$bin/fddiscover" --quiet --postgres "$conninfo" --table "$name")
    [[ $status == 0 ]] && echo "$seconds" >>"$work/read"
  done
  read_seconds=- read_ratio=-
  if [[ -s $work/read ]]; then
    read_seconds=$(median "$work/read")
    read_ratio=$(awk -v s="$(median "$work/seconds")" -v m="$read_seconds" \
      'BEGIN { if (s == "-") print "-"; else printf "%.1fx", s / m }')
    read_seconds=$(awk -v m="$read_seconds" 'BEGIN { printf "%.2f", m }')
  fi
  # The same table's CSV searched in memory, for the ratio.
  memory_seconds=- ratio=-
  if [[ -n ${csv[$name]:-} ]]; then
    : >"$work/memory"
    for ((i = 0; i < runs; i++)); do
      read -r status seconds _ < <("$bin/fdrun" "$limit" /dev/null \
        "$work/out" "$bin/fddiscover" --quiet "${csv[$name]}")
      [[ $status == 0 ]] && echo "$seconds" >>"$work/memory"
    done
    if [[ -s $work/memory ]]; then
      memory_seconds=$(median "$work/memory")
      ratio=$(awk -v s="$(median "$work/seconds")" -v m="$memory_seconds" \
        'BEGIN { if (s == "-") print "-"; else printf "%.1fx", s / m }')
      memory_seconds=$(awk -v m="$memory_seconds" 'BEGIN { printf "%.2f", m }')
    fi
  fi
  echo "| ${shown[$name]:-$name} | $(number "$rows") x $columns |" \
       "$(number "$deps") | $(number "$keys") |" \
       "$(awk -v s="$(median "$work/seconds")" \
         'BEGIN { if (s == "-") print "-"; else printf "%.2f", s }') |" \
       "$memory | $read_seconds | $read_ratio | $memory_seconds | $ratio |"
  echo "$name in the server done" >&2
done
