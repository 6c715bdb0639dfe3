#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL server for the tests:
#   postgres_server.sh start|restart|stop <directory>
# The server keeps its data in <directory>/data, listens only on a Unix socket
# in <directory> and skips fsync. It refuses to run as root, so under root it
# runs as the postgres user.
set -euo pipefail

action=$1
directory=$2
bindir=${POSTGRES_BINDIR:-$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)}

as_server_user() {
    if [[ $(id -u) -eq 0 ]]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

stop_server() {
    if [[ -f $directory/data/postmaster.pid ]]; then
        as_server_user "$bindir/pg_ctl" -D "$directory/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$directory"
}

case $action in
start)
    stop_server
    mkdir -p "$directory"
    if [[ $(id -u) -eq 0 ]]; then
        chown postgres: "$directory"
    fi
    chmod 700 "$directory"
    as_server_user "$bindir/initdb" -D "$directory/data" -U postgres -A trust --no-sync >"$directory/initdb.log" 2>&1 ||
        { cat "$directory/initdb.log" >&2; exit 1; }
    as_server_user "$bindir/pg_ctl" -D "$directory/data" -w -l "$directory/server.log" \
        -o "-k $directory -c listen_addresses= -c fsync=off" start >/dev/null ||
        { cat "$directory/server.log" >&2; exit 1; }
    ;;
restart)
    as_server_user "$bindir/pg_ctl" -D "$directory/data" -m fast -w -l "$directory/server.log" \
        -o "-k $directory -c listen_addresses= -c fsync=off" restart >/dev/null ||
        { cat "$directory/server.log" >&2; exit 1; }
    ;;
stop)
    stop_server
    ;;
*)
    echo "usage: $0 start|restart|stop <directory>" >&2
    exit 2
    ;;
esac
