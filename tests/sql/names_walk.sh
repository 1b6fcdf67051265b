#!/usr/bin/env bash
# The README's walk from a table of one's own to a normalized database, with
# every column named as the table has it:
#
#   names_walk.sh FDDISCOVER FDNORMAL WORKDIR [CONNINFO_FILE]
#
# For each header (snake_case, words with spaces, and names no identifier
# rule likes: accents, keywords, quotes, a leading digit, 63 bytes, CJK),
# the CSV is loaded as the table "source" (SQLite: .import; PostgreSQL: the
# CREATE TABLE written out with quoted names, then \copy); fddiscover reads
# the CSV, or the table in the database, and writes its types; fdnormal
# --sql writes the tables, 3NF and BCNF. Every column made must be a header
# name byte for byte, the view must have the header's columns in its order,
# typed, and hold exactly the source's distinct rows. Without CONNINFO_FILE
# only SQLite is walked.
set -euo pipefail
fddiscover=$1 fdnormal=$2 work=$3 conninfo_file=${4:-}
mkdir -p "$work"
fail() { echo "names_walk.sh: $*" >&2; exit 1; }

long=$(printf 'n%.0s' {1..63})  # a name of 63 bytes, PostgreSQL's most
snake=(emp_no name dept_no dept_name manager proj hours)
spaces=("Emp No" "Name" "Dept No" "Dept Name" "Manager" "Project" "Hours")
hostile=(emp_no "Order Date" "Größe" order select "it's" 'say "hi"' 1st
         "$long" "日本語")

# One CSV field, quoted as CSV quotes it.
csv_field() { local f=${1//\"/\"\"}; printf '"%s"' "$f"; }
# One identifier, quoted as SQL quotes it.
ident() { local f=${1//\"/\"\"}; printf '"%s"' "$f"; }

# Rows whose columns hold dependencies by construction: the first column a
# number (a key), then a date, a real, words, and columns that follow others.
write_csv() {
  local file=$1; shift
  local names=("$@") n=$# i c
  { for ((c = 0; c < n; c++)); do
      ((c > 0)) && printf ','
      csv_field "${names[c]}"
    done
    printf '\n'
    for ((i = 1; i <= 12; i++)); do
      local values=("$i" "2026-01-0$((i % 4 + 1))" "$((i % 3)).5" "d$((i % 3))"
                    "m$((i % 3))" "p$((i % 2))" "w$((i * 7 % 5))" "v$((i % 4))"
                    "x$((i % 6))" "日$((i % 2))")
      for ((c = 0; c < n; c++)); do
        ((c > 0)) && printf ','
        csv_field "${values[c]}"
      done
      printf '\n'
    done
  } >"$file"
}

# The checks, in SQL the two databases share; `q` runs one query.
check() {
  local what=$1; shift
  local names=("$@") c list="" casts=""
  for ((c = 0; c < ${#names[@]}; c++)); do
    list+="${list:+, }$(ident "${names[c]}")"
    casts+="${casts:+, }CAST($(ident "${names[c]}") AS TEXT)"
  done
  local want got
  want=$(printf '%s\n' "${names[@]}" | sort)
  got=$(made_columns | sort -u)
  # Every column made is a header name.
  [ -z "$(comm -13 <(printf '%s\n' "$want") <(printf '%s\n' "$got"))" ] ||
    fail "$what: columns not in the header: $(comm -13 <(printf '%s\n' "$want") <(printf '%s\n' "$got") | tr '\n' ' ')"
  [ "$(view_columns)" = "$(printf '%s\n' "${names[@]}")" ] ||
    fail "$what: the view's columns are not the header's: $(view_columns | tr '\n' '|')"
  [ "$(first_type)" = "$want_type" ] ||
    fail "$what: the view's first column is $(first_type), not $want_type"
  local extra missing distinct rows
  extra=$(q "SELECT count(*) FROM (SELECT $casts FROM source_joined EXCEPT SELECT $list FROM source) AS d")
  missing=$(q "SELECT count(*) FROM (SELECT $list FROM source EXCEPT SELECT $casts FROM source_joined) AS d")
  distinct=$(q "SELECT count(*) FROM (SELECT DISTINCT $list FROM source) AS d")
  rows=$(q "SELECT count(*) FROM source_joined")
  [ "$extra$missing" = 00 ] && [ "$rows" = "$distinct" ] ||
    fail "$what: the view differs from the source ($extra extra, $missing missing, $rows rows of $distinct)"
}

walk_sqlite() {
  local label=$1; shift
  local csv="$work/$label.csv" db="$work/$label.db"
  write_csv "$csv" "$@"
  q() { sqlite3 -bail "$db" "$1"; }
  made_columns() {
    q "SELECT p.name FROM sqlite_schema AS s, pragma_table_info(s.name) AS p WHERE s.type = 'table' AND s.name <> 'source'"
  }
  view_columns() { q "SELECT name FROM pragma_table_info('source_joined') ORDER BY cid"; }
  first=$1
  first_type() { q "SELECT typeof($(ident "$first")) FROM source_joined LIMIT 1"; }
  want_type=integer
  for from in csv sqlite; do
    for decomposition in 3nf bcnf; do
      rm -f "$db"
      sqlite3 "$db" ".import --csv $csv source"
      if [ $from = csv ]; then
        "$fddiscover" --types "$work/$label.types" "$csv" >"$work/$label.fd"
      else
        "$fddiscover" --types "$work/$label.types" --sqlite "$db" --table source \
          >"$work/$label.fd"
      fi
      "$fdnormal" --sql --decomposition $decomposition --types "$work/$label.types" \
        "$work/$label.fd" 2>/dev/null | sqlite3 -bail "$db" ||
        fail "$label from $from, $decomposition: the SQLite script failed"
      check "SQLite, $label from $from, $decomposition" "$@"
    done
  done
}

walk_postgres() {
  local label=$1; shift
  local csv="$work/$label.csv" admin conninfo c columns=""
  write_csv "$csv" "$@"
  admin=$(cat "$conninfo_file")
  conninfo="$admin dbname=fdkeys_names_walk"
  q() { psql "$conninfo" -X -q -t -A -v ON_ERROR_STOP=1 -c "$1"; }
  made_columns() {
    q "SELECT column_name FROM information_schema.columns WHERE table_schema = 'public' AND table_name NOT IN ('source', 'source_joined')"
  }
  view_columns() {
    q "SELECT column_name FROM information_schema.columns WHERE table_name = 'source_joined' ORDER BY ordinal_position"
  }
  first_type() {
    q "SELECT data_type FROM information_schema.columns WHERE table_name = 'source_joined' AND ordinal_position = 1"
  }
  want_type=bigint
  local names=("$@")
  for ((c = 0; c < ${#names[@]}; c++)); do
    columns+="${columns:+, }$(ident "${names[c]}") text"
  done
  for from in csv postgres; do
    for decomposition in 3nf bcnf; do
      PGOPTIONS="-c client_min_messages=warning" psql "$admin" -X -q -v ON_ERROR_STOP=1 -c 'DROP DATABASE IF EXISTS fdkeys_names_walk' \
        -c 'CREATE DATABASE fdkeys_names_walk' >/dev/null
      psql "$conninfo" -X -q -v ON_ERROR_STOP=1 -c "CREATE TABLE source ($columns)" \
        -c "\\copy source FROM '$csv' WITH (FORMAT csv, HEADER true)" >/dev/null
      if [ $from = csv ]; then
        "$fddiscover" --types "$work/$label.types" "$csv" >"$work/$label.fd"
      else
        "$fddiscover" --types "$work/$label.types" --postgres "$conninfo" \
          --table source >"$work/$label.fd"
      fi
      "$fdnormal" --sql --dialect postgresql --decomposition $decomposition \
        --types "$work/$label.types" "$work/$label.fd" 2>/dev/null |
        psql "$conninfo" -X -q -v ON_ERROR_STOP=1 >/dev/null ||
        fail "$label from $from, $decomposition: the PostgreSQL script failed"
      check "PostgreSQL, $label from $from, $decomposition" "$@"
    done
  done
}

for table in snake spaces hostile; do
  declare -n header=$table
  walk_sqlite "$table" "${header[@]}"
  if [ -n "$conninfo_file" ]; then walk_postgres "$table" "${header[@]}"; fi
  unset -n header
done
echo "names_walk.sh: ok"
