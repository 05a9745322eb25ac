#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away MariaDB and runs the whole suite.
set -euo pipefail
trap 'echo "test.sh: command failed at line $LINENO" >&2' ERR
cd "$(dirname "$0")"
source scripts/common.sh

tarn_install_packages
build_dir=${TARN_BUILD_DIR:-build}
# TARN_SANITIZE=1 builds and runs the suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build folder of its own; any report fails the test that caused it.
if [ "${TARN_SANITIZE:-0}" = 1 ]; then
    build_dir=${TARN_BUILD_DIR:-build-sanitize}
    sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    export CXXFLAGS="${CXXFLAGS:-} $sanitize" LDFLAGS="${LDFLAGS:-} $sanitize"
    # Leaks fail their test too; tests/lsan-qt.supp names the objects that Qt itself keeps
    # until the process ends, and nothing else. Qt's libraries have no frame pointers, so the
    # fast unwinder stops in their first frame: the slow one follows every allocation's stack
    # into the program's code and the libraries that made it, which the report and the
    # suppressions need.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan-qt.supp:print_suppressions=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi
tarn_build "$build_dir"

# The throw-away server keeps its files in memory where there is room: the tests make and drop
# many small databases side by side, and each table made on a disk waits for it.
db_base=/tmp
if [ -d /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -ge $((2 * 1024 * 1024)) ]; then
    db_base=/dev/shm
fi
rundir=$(mktemp -d "$db_base/tarn-test-db-XXXXXX")
port=$(tarn_free_port)
cleanup() {
    tarn_mariadb_stop "$rundir"
    rm -rf "$rundir"
}
trap cleanup EXIT
# The server proves itself with a certificate from the test CA, so the TLS connections of
# the tests are checked for real; connections that ask for no TLS still work.
testca=$(cd "$build_dir/testca" && pwd)
tarn_mariadb_start "$rundir/data" "$port" --ssl-ca="$testca/ca.crt" \
    --ssl-cert="$testca/server.crt" --ssl-key="$testca/server.key"

export TARN_TEST_MYSQL_HOST=127.0.0.1
export TARN_TEST_MYSQL_PORT=$port
export TARN_TEST_MYSQL_USER=tarn
export TARN_TEST_MYSQL_PASSWORD=tarn
# The server has its certificate: a test of the TLS connection that finds none fails.
export TARN_TEST_MYSQL_TLS=1
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update --disable-sync --no-first-run"

# The X server's screen is the smallest the program is made for, on which the demo's boxes are
# measured (tests/app/tst_DemoFailures). What the X server itself says is shown when a test
# fails, so that a test that could not reach it shows the server's side too.
xvfb_log="$rundir/xvfb.log"
status=0
xvfb-run -a -e "$xvfb_log" -s "-screen 0 1366x768x24" \
    ctest --test-dir "$build_dir" --output-on-failure -j "${TARN_JOBS:-$(nproc)}" "$@" || status=$?
if [ "$status" -ne 0 ] && [ -s "$xvfb_log" ]; then
    echo "The X server's messages:"
    cat "$xvfb_log"
fi
if [ "$status" -ne 0 ]; then
    echo "Why the failing tests failed:"
    tarn_failure_summary "$build_dir"
fi
exit "$status"
