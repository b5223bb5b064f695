# A throw-away PostgreSQL cluster for the tests: its own folder, 127.0.0.1, a free port.
# It plays the HR database, reached through the PostgreSQL ODBC driver.
# shellcheck shell=bash

kelm_pg_start() {
    local bindir
    bindir="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
    KELM_PG_DIR="$(mktemp -d /tmp/kelm-pg.XXXXXX)"
    KELM_PG_PORT="$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    local run=()
    if [ "$(id -u)" -eq 0 ]; then
        # PostgreSQL refuses to run as root.
        chown postgres: "$KELM_PG_DIR"
        run=(runuser -u postgres --)
    fi
    "${run[@]}" "$bindir/initdb" -D "$KELM_PG_DIR/data" -U kelm --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
    # Every account is trusted except kelm_com_senha, which must give its password (the desktop's
    # password window is tested against it).
    "${run[@]}" sed -i '1i host all kelm_com_senha 127.0.0.1/32 scram-sha-256' "$KELM_PG_DIR/data/pg_hba.conf"
    # A throw-away cluster needs no durability: without fsync, creating and dropping the tests'
    # databases (each a checkpoint) costs milliseconds instead of disk flushes.
    "${run[@]}" "$bindir/pg_ctl" -D "$KELM_PG_DIR/data" -l "$KELM_PG_DIR/server.log" -w \
        -o "-c listen_addresses=127.0.0.1 -p $KELM_PG_PORT -k $KELM_PG_DIR -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
        start >/dev/null
    "${run[@]}" "$bindir/createdb" -h 127.0.0.1 -p "$KELM_PG_PORT" -U kelm db_ab
    export KELM_PG_DIR KELM_PG_PORT
    export KELM_TEST_PG_HOST=127.0.0.1 KELM_TEST_PG_PORT="$KELM_PG_PORT" KELM_TEST_PG_USER=kelm KELM_TEST_PG_DATABASE=db_ab
    KELM_PG_BINDIR="$bindir"
    KELM_PG_RUN=("${run[@]}")
    echo "PostgreSQL de teste em 127.0.0.1:$KELM_PG_PORT"
}

kelm_pg_stop() {
    if [ -n "${KELM_PG_DIR:-}" ] && [ -d "$KELM_PG_DIR/data" ]; then
        "${KELM_PG_RUN[@]}" "$KELM_PG_BINDIR/pg_ctl" -D "$KELM_PG_DIR/data" -m fast -w stop >/dev/null || true
        rm -rf "$KELM_PG_DIR"
    fi
}
