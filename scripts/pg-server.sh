#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A throw-away PostgreSQL server for the tests and the benchmark.
#   pg-server.sh start STATE    initdb into a new folder under /tmp and start the server there
#   pg-server.sh stop STATE     stop it and delete its folder
#   pg-server.sh kill STATE     stop it at once, as a crash would (pg_ctl -m immediate)
#   pg-server.sh restart STATE  start it again after kill
# STATE is a folder of the caller's (a build folder's); start writes there what a client needs:
#   uri      the program's role over the socket        uri-tcp   the same over TCP to 127.0.0.1
#   uri-tls  a role the server takes only over TLS      pgpass    libpq's password file for the roles
#   port, dir, admin-uri (a superuser, for the tests' own checks)
# The server refuses to run as root; as root it runs as the user postgres, made by Debian's package.
set -euo pipefail
cmd="${1:?start|stop|kill|restart}"
state="${2:?state folder}"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -x "$bin/pg_ctl" ] || { echo "PostgreSQL server programs not found (package postgresql)" >&2; exit 1; }

as_server() {
    # From / : the server's user may not enter the caller's folder.
    if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}
pg_ctl_run() { as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w -t 60 "$@"; }

case "$cmd" in
start)
    mkdir -p "$state"
    if [ -f "$state/dir" ] && [ -d "$(cat "$state/dir")" ]; then "$0" stop "$state" || true; fi
    # fsync off only spares the disk: the tests stop the server, never the machine. Commits stay
    # synchronous, so a server stopped at once keeps every commit it confirmed.
    # A short path: the socket's full name must fit in 107 bytes.
    dir="$(mktemp -d /tmp/grafiki-pg.XXXXXX)"
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    echo "$dir" >"$state/dir"
    admin_pw="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
    app_pw="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
    tls_pw="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
    printf '%s\n' "$admin_pw" >"$dir/pw"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pw"
    as_server "$bin/initdb" -D "$dir/data" -U grafiki_admin --pwfile="$dir/pw" -E UTF8 --locale=C.UTF-8 \
        --auth=scram-sha-256 >"$dir/initdb.log"
    rm -f "$dir/pw"
    # A self-signed certificate, so that a role can be held to TLS.
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
        -keyout "$dir/data/server.key" -out "$dir/data/server.crt" 2>/dev/null
    chmod 600 "$dir/data/server.key"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/data/server.key" "$dir/data/server.crt"
    cat >"$dir/data/pg_hba.conf" <<'EOF'
hostnossl all grafiki_tls 0.0.0.0/0 reject
local     all all               scram-sha-256
host      all all 127.0.0.1/32  scram-sha-256
EOF
    started=""
    for _ in 1 2 3 4 5 6 7 8; do
        port=$((20000 + RANDOM % 30000))
        cat >"$dir/data/postgresql.auto.conf" <<EOF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
ssl = on
fsync = off
full_page_writes = off
max_connections = 60
EOF
        if pg_ctl_run start >/dev/null; then started=1; break; fi
    done
    [ -n "$started" ] || { cat "$dir/log" >&2; exit 1; }
    echo "$port" >"$state/port"
    export PGPASSWORD="$admin_pw"
    psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U grafiki_admin -d postgres)
    "${psql[@]}" -c "CREATE ROLE grafiki LOGIN PASSWORD '$app_pw'" \
        -c "CREATE ROLE grafiki_tls LOGIN PASSWORD '$tls_pw'" \
        -c "CREATE DATABASE grafiki OWNER grafiki" \
        -c "CREATE DATABASE grafiki_tls OWNER grafiki_tls"
    unset PGPASSWORD
    umask 077
    {
        echo "*:*:*:grafiki_admin:$admin_pw"
        echo "*:*:*:grafiki:$app_pw"
        echo "*:*:*:grafiki_tls:$tls_pw"
    } >"$state/pgpass"
    echo "postgresql://grafiki@/grafiki?host=$dir&port=$port" >"$state/uri"
    echo "postgresql://grafiki@127.0.0.1:$port/grafiki?sslmode=disable" >"$state/uri-tcp"
    echo "postgresql://grafiki_tls@127.0.0.1:$port/grafiki_tls" >"$state/uri-tls"
    echo "postgresql://grafiki_admin@/postgres?host=$dir&port=$port" >"$state/admin-uri"
    echo "PostgreSQL $("$bin/postgres" --version | awk '{print $3}') on port $port, $dir"
    ;;
stop | kill | restart)
    [ -f "$state/dir" ] || exit 0
    dir="$(cat "$state/dir")"
    [ -d "$dir/data" ] || exit 0
    case "$cmd" in
    stop)
        pg_ctl_run stop -m fast >/dev/null || true
        rm -rf "$dir" "$state/dir"
        ;;
    kill) pg_ctl_run stop -m immediate >/dev/null ;;
    restart) pg_ctl_run start >/dev/null ;;
    esac
    ;;
*)
    echo "unknown command $cmd" >&2
    exit 2
    ;;
esac
