#!/usr/bin/env bash
# The README's walk from examples/orders.csv to a normalized database, with
# the databases' own command-line clients:
#
#   walk.sh sqlite FDNORMAL SOURCE_DIR WORKDIR
#   walk.sh postgresql FDNORMAL SOURCE_DIR WORKDIR CONNINFO_FILE
#
# Loads the CSV as the table "source", runs fdnormal's script (3NF, then
# BCNF), and checks that the joined view gives back the CSV's rows. Then a
# CSV with an empty OrderNo (NULL in a key column): the script must stop
# with an error and leave no table behind.
set -euo pipefail
dialect=$1 fdnormal=$2 src=$3 work=$4
mkdir -p "$work"
cd "$src"
fail() { echo "walk.sh ($dialect): $*" >&2; exit 1; }

if [ "$dialect" = sqlite ]; then
  db="$work/orders.db"
  sql() { [ "$1" = -c ] && shift; sqlite3 -bail "$db" "$@"; }
  fresh() {
    rm -f "$db"
    sqlite3 "$db" ".import --csv $1 source"
    # .import keeps an empty field as ''; a missing value is NULL.
    sqlite3 "$db" "UPDATE source SET OrderNo = NULL WHERE OrderNo = ''"
  }
  tables() { sql "SELECT count(*) FROM sqlite_schema WHERE type = 'table'"; }
  run_script() { "$fdnormal" --sql "$@" examples/orders.fd | sqlite3 -bail "$db"; }
else
  conninfo="$(cat "$5") dbname=fdkeys_walk"
  admin="$(cat "$5")"
  sql() { psql "$conninfo" -X -q -t -A -v ON_ERROR_STOP=1 "$@"; }
  fresh() {
    psql "$admin" -X -q -v ON_ERROR_STOP=1 -c 'DROP DATABASE IF EXISTS fdkeys_walk' \
      -c 'CREATE DATABASE fdkeys_walk'
    columns=$(head -n 1 "$1" | sed 's/,/" text, "/g; s/^/"/; s/$/" text/')
    sql -c "CREATE TABLE source ($columns)" \
        -c "\\copy source FROM '$1' WITH (FORMAT csv, HEADER true)"
  }
  tables() { sql -c "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"; }
  run_script() {
    "$fdnormal" --sql --dialect postgresql "$@" examples/orders.fd |
      psql "$conninfo" -X -q -v ON_ERROR_STOP=1 >/dev/null
  }
fi

columns='"Address","CustName","Customer","LineNo","OrderDate","OrderNo","Price","ProdName","Product","Quantity"'
for decomposition in 3nf bcnf; do
  fresh examples/orders.csv
  run_script --decomposition "$decomposition" || fail "the script failed"
  [ "$(tables)" = 5 ] || fail "not 4 tables beside the source"
  lines=$(tail -n +2 examples/orders.csv | wc -l)
  [ "$(sql -c 'SELECT count(*) FROM source_joined')" = "$lines" ] ||
    fail "$decomposition: the view does not hold $lines rows"
  missing=$(sql -c "SELECT count(*) FROM (SELECT $columns FROM source EXCEPT SELECT $columns FROM source_joined) AS d")
  [ "$missing" = 0 ] || fail "$decomposition: $missing rows of the source are not in the view"
  [ "$(sql -c 'SELECT count(*) FROM "OrderNo"')" = 120 ] || fail "not 120 orders"
done

# An order without its number: refused, and nothing made.
head -n 3 examples/orders.csv | sed '3s/^1001,/,/' >"$work/null_key.csv"
fresh "$work/null_key.csv"
if run_script 2>"$work/null_key.err"; then fail "a NULL key was accepted"; fi
grep -qi 'null' "$work/null_key.err" || fail "no NOT NULL error: $(cat "$work/null_key.err")"
[ "$(tables)" = 1 ] || fail "a refused script left tables behind"
echo "walk.sh ($dialect): ok"
