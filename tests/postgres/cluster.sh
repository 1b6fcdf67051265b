#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, reachable only through a
# Unix socket (no TCP port).
#
#   tests/postgres/cluster.sh start DIR   # initdb + start; writes DIR/conninfo
#   tests/postgres/cluster.sh stop DIR    # stop and remove (also after a
#                                         # failed start)
#
# The server runs as an unprivileged user: the caller, or the "postgres" user
# (else "nobody") when called as root, since the server refuses root. Its
# data, socket and logs live in a directory of their own under /tmp (under
# $TMPDIR when not root), named in DIR/server: that user may not be able to
# enter DIR (a build tree in a private directory), and a short path keeps
# the socket's within its limit. Login is trusted because only the socket's
# directory (mode 0700, the server user's) lets anyone in. DIR/conninfo
# holds the libpq connection string, e.g. for psql "$(cat ...)".
set -euo pipefail
what=${1:?usage: cluster.sh start|stop DIR}
dir=${2:?usage: cluster.sh start|stop DIR}

bin=""
for candidate in /usr/lib/postgresql/*/bin; do
  [ -x "$candidate/initdb" ] && bin=$candidate
done
if [ -z "$bin" ]; then
  echo "cluster.sh: no PostgreSQL server found (Debian package postgresql)" >&2
  exit 2
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}
owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  if id postgres >/dev/null 2>&1; then owner=postgres; else owner=nobody; fi
fi

stop() {
  [ -f "$dir/server" ] || return 0
  local run
  run=$(cat "$dir/server")
  if [ -f "$run/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$run/data" -m immediate -w -t 30 stop \
      >/dev/null 2>&1 || true
  fi
  rm -rf "$run"
  rm -f "$dir/server"
}

case "$what" in
  start)
    stop  # a server left by an interrupted run
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then
      run=$(mktemp -d /tmp/fdkeys-pg.XXXXXX)
      chown "$owner" "$run"
    else
      run=$(mktemp -d "${TMPDIR:-/tmp}/fdkeys-pg.XXXXXX")
    fi
    chmod 0700 "$run"
    echo "$run" >"$dir/server"
    as_owner "$bin/initdb" -D "$run/data" -U fdkeys --auth=trust \
      --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2; exit 2; }
    as_owner "$bin/pg_ctl" -D "$run/data" -l "$run/server.log" -w -t 60 \
      -o "-c listen_addresses='' -k $run -c fsync=off -p 5432" start \
      >/dev/null || { cat "$run/server.log" >&2; exit 2; }
    echo "host=$run port=5432 user=fdkeys dbname=postgres" >"$dir/conninfo"
    ;;
  stop)
    stop
    ;;
  *)
    echo "cluster.sh: usage: cluster.sh start|stop DIR" >&2
    exit 2
    ;;
esac
