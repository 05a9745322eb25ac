#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo and TARNAdmin.
#
# The demo is a private MariaDB server whose data lives in the user's data folder (kept
# between runs), holding the head-office and console databases, and local stand-ins for the
# franchise's outside services (deploy/demo-services/), which prove themselves with a demo CA
# made at the first start. The stand-ins write the deployment file that points the program at
# the database and at them, next to that data. With TARNADMIN_CONFIG already set, the program
# runs against that configuration and no demo is started.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

tarn_install_packages
# Only the program and the demo's stand-ins: the tests and benchmarks are built by ./test.sh.
tarn_build build TARNAdmin tarn_demo_services

# Qt's debug lines (SQL, request bodies) stay out of the terminal unless asked for with
# TARN_DEBUG=1; warnings and errors still show. A rule set by the user is left alone.
if [ "${TARN_DEBUG:-0}" != "1" ] && [ -z "${QT_LOGGING_RULES:-}" ]; then
    export QT_LOGGING_RULES="*.debug=false"
fi

if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update --disable-sync --no-first-run"
fi

demo_dir="${XDG_DATA_HOME:-$HOME/.local/share}/Vornholm/TARNAdmin/demo-database"
demo_name=tarn_demo
demo_console_name=tarn_demo_console
started_demo_server=0
services_pid=

demo_server_running() {
    [ -f "$demo_dir/mariadb.pid" ] && kill -0 "$(cat "$demo_dir/mariadb.pid")" 2>/dev/null \
        && [ -f "$demo_dir/port" ] \
        && mariadb --socket="$demo_dir/mariadb.sock" -uroot -e 'select 1' >/dev/null 2>&1
}

start_demo_database() {
    mkdir -p "$demo_dir"
    chmod 700 "$demo_dir"
    local port
    if demo_server_running; then
        port=$(cat "$demo_dir/port")
        echo "Using the demo database already running on port $port"
    else
        port=$(tarn_free_port)
        echo "Starting the demo database ($demo_dir) on port $port"
        tarn_mariadb_start "$demo_dir/data" "$port"
        echo "$port" >"$demo_dir/port"
        started_demo_server=1
    fi

    if [ ! -f "$demo_dir/demo-loaded" ]; then
        echo "Loading the head-office schema and the demo data"
        mariadb --socket="$demo_dir/mariadb.sock" -uroot -e "
            DROP DATABASE IF EXISTS $demo_name;
            CREATE DATABASE $demo_name CHARACTER SET utf8mb4;"
        mariadb --socket="$demo_dir/mariadb.sock" -uroot "$demo_name" <database/schema/headoffice.sql
        mariadb --socket="$demo_dir/mariadb.sock" -uroot "$demo_name" <deploy/demo-data.sql
        touch "$demo_dir/demo-loaded"
    fi
    # A demo database loaded by an earlier version gets the keys added to the schema since;
    # on an up-to-date one this changes nothing.
    mariadb --socket="$demo_dir/mariadb.sock" -uroot "$demo_name" <database/schema/headoffice-upgrade.sql

    mariadb --socket="$demo_dir/mariadb.sock" -uroot \
        -e "CREATE DATABASE IF NOT EXISTS $demo_console_name CHARACTER SET utf8mb4;"
    start_demo_services "$port"
}

# The stand-ins make the console database's tables (and its demo data on the first start),
# then write the deployment file and say "ready"; they answer until they are stopped.
start_demo_services() {
    local port=$1
    deploy/demo-services/make-demo-ca.sh "$demo_dir/ca"
    local config="$demo_dir/deployment.ini"
    local ready="$demo_dir/services.out"
    rm -f "$ready"
    build/deploy/demo-services/tarn_demo_services \
        --ca-dir "$demo_dir/ca" --routes deploy/demo-services/routes \
        --example-config deploy/deployment.example.ini --config-out "$config" \
        --data-dir "$demo_dir" --db-host 127.0.0.1 --db-port "$port" \
        --db-user tarn --db-password tarn --headoffice "$demo_name" --console "$demo_console_name" \
        --console-schema database/schema/console.sql \
        --console-data deploy/demo-services/console-demo-data.sql \
        --console-venue-data deploy/demo-services/console-demo-venue.sql >"$ready" &
    services_pid=$!
    for _ in $(seq 1 100); do
        grep -q '^ready' "$ready" 2>/dev/null && break
        if ! kill -0 "$services_pid" 2>/dev/null; then
            echo "The demo's service stand-ins did not start." >&2
            services_pid=
            return 1
        fi
        sleep 0.2
    done
    if ! grep -q '^ready' "$ready" 2>/dev/null; then
        echo "The demo's service stand-ins did not get ready." >&2
        return 1
    fi
    echo "The demo's outside services are local stand-ins; what is sent to them is kept in"
    echo "$demo_dir/sent-to-services.jsonl."
    export TARNADMIN_CONFIG="$config"
}

stop_demo_database() {
    if [ -n "$services_pid" ]; then
        kill "$services_pid" 2>/dev/null || true
        wait "$services_pid" 2>/dev/null || true
    fi
    if [ "$started_demo_server" -eq 1 ]; then
        tarn_mariadb_stop "$demo_dir"
    fi
}

if [ -z "${TARNADMIN_CONFIG:-}" ]; then
    # Set first, so a start that fails half-way stops what it started.
    trap stop_demo_database EXIT
    trap 'exit 130' INT TERM
    start_demo_database
    echo "Sign in to the demo as \"demo\" with the password \"demo\"."
fi

status=0
build/app/TARNAdmin "$@" || status=$?
exit "$status"
