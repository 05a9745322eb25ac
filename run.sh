#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo head-office database and TARNAdmin.
#
# The demo database is a private MariaDB server whose data lives in the user's data folder
# (kept between runs); on its first start it gets the schema and the demo data. The program
# is pointed at it through a deployment file written next to that data. With TARNADMIN_CONFIG
# already set, the program runs against that configuration and no demo server is started.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

tarn_install_packages
# Only the program: the tests and benchmarks are built by ./test.sh.
tarn_build build TARNAdmin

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
started_demo_server=0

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

    # The example configuration with its database section pointing at the demo server.
    local config="$demo_dir/deployment.ini"
    (
        umask 077
        {
            echo "; Written by run.sh for the demo database; rewritten at every start."
            echo "[database]"
            echo "host=127.0.0.1"
            echo "port=$port"
            echo "name=$demo_name"
            echo "user=tarn"
            echo "password=tarn"
            echo
            awk '/^\[/ { skip = ($0 == "[database]") } !skip' deploy/deployment.example.ini
        } >"$config"
    )
    export TARNADMIN_CONFIG="$config"
}

stop_demo_database() {
    if [ "$started_demo_server" -eq 1 ]; then
        tarn_mariadb_stop "$demo_dir"
    fi
}

if [ -z "${TARNADMIN_CONFIG:-}" ]; then
    start_demo_database
    trap stop_demo_database EXIT
    trap 'exit 130' INT TERM
    echo "Sign in to the demo as \"demo\" with the password \"demo\"."
fi

status=0
build/app/TARNAdmin "$@" || status=$?
exit "$status"
