# Shared by run.sh and test.sh: package installation, build, private MariaDB servers.

# fonts-liberation2 has faces metric-compatible with Arial, Times New Roman and Courier New,
# which the reports ask for: with them pages lay out alike on every machine, whatever other
# faces it has. tzdata holds the zones the tests of times run in (the read test's Australia/Sydney,
# with its daylight-saving gap); a minimal Debian may come without it.
TARN_PACKAGES=(
    cmake g++ make ninja-build pkg-config
    qtbase5-dev qtbase5-dev-tools qtbase5-private-dev libqt5sql5-mysql libqt5sql5-sqlite libmariadb-dev
    qtwebengine5-dev libqca-qt5-2-dev libqca-qt5-2-plugins libqcustomplot-dev libqrencode-dev
    mariadb-server mariadb-client openssl poppler-utils xvfb xauth fonts-liberation2 tzdata
)

tarn_install_packages() {
    local missing=()
    for pkg in "${TARN_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$pkg")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# tarn_build BUILDDIR [TARGET...]: configures and builds the given targets (all when none).
tarn_build() {
    local build_dir=$1
    shift
    local targets=()
    for target in "$@"; do
        targets+=(--target "$target")
    done
    local launcher=()
    # A compiler cache, where one is installed, makes rebuilds of a fresh checkout cheap; paths
    # below the checkout are hashed relative to it, so several checkouts share one cache.
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
        export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
    fi
    # Ninja compiles the sources of all libraries side by side (make waits for each library's
    # dependencies to be built first); a build folder made earlier keeps its generator.
    local generator=()
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        generator=(-G Ninja)
    fi
    cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
    # Only the lines of real work (compiling, linking, warnings, errors) are shown: a build
    # that has nothing to do prints nothing.
    cmake --build "$build_dir" -j "${TARN_JOBS:-$(nproc)}" "${targets[@]}" 2>&1 \
        | { grep --line-buffered -v -E 'Built target |Automatic (MOC|RCC|UIC)|Consolidate compiler generated dependencies|^ninja: no work to do' || true; }
    return "${PIPESTATUS[0]}"
}

tarn_free_port() {
    python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

# tarn_mariadb_start DATADIR PORT [MARIADBD-OPTION...]: starts a private server (initialising
# DATADIR when new) and leaves its pid in DATADIR/../mariadb.pid. User "tarn" / "tarn" may do
# everything. Further options go to mariadbd (the test suite gives it a TLS certificate).
tarn_mariadb_start() {
    local datadir=$1 port=$2
    shift 2
    local rundir
    rundir=$(dirname "$datadir")
    mkdir -p "$rundir"
    if [ ! -d "$datadir/mysql" ]; then
        if ! mariadb-install-db --datadir="$datadir" --user=root \
            --auth-root-authentication-method=normal >"$rundir/install.log" 2>&1; then
            echo "mariadb-install-db failed:" >&2
            cat "$rundir/install.log" >&2
            return 1
        fi
    fi
    echo "Starting MariaDB on 127.0.0.1:$port ($datadir)"
    # Its own temporary folder, so nothing that tidies /tmp can pull files from under it.
    # What the server says before its error log is open (such as that it could not raise
    # the open files limit) goes into that log too, not onto the terminal.
    mkdir -p "$rundir/tmp"
    mariadbd --no-defaults --datadir="$datadir" --socket="$rundir/mariadb.sock" \
        --port="$port" --bind-address=127.0.0.1 --user=root \
        --pid-file="$rundir/mariadbd.pid" --tmpdir="$rundir/tmp" \
        --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --skip-log-bin \
        --innodb-buffer-pool-size=512M --max-connections=500 \
        --log-error="$rundir/mariadb.err" "$@" 2>>"$rundir/mariadb.err" &
    echo $! >"$rundir/mariadb.pid"
    for _ in $(seq 1 120); do
        if mariadb --socket="$rundir/mariadb.sock" -uroot -e 'select 1' >/dev/null 2>&1; then
            mariadb --socket="$rundir/mariadb.sock" -uroot -e "
                CREATE USER IF NOT EXISTS 'tarn'@'127.0.0.1' IDENTIFIED BY 'tarn';
                CREATE USER IF NOT EXISTS 'tarn'@'localhost' IDENTIFIED BY 'tarn';
                GRANT ALL PRIVILEGES ON *.* TO 'tarn'@'127.0.0.1' WITH GRANT OPTION;
                GRANT ALL PRIVILEGES ON *.* TO 'tarn'@'localhost' WITH GRANT OPTION;"
            return 0
        fi
        sleep 0.5
    done
    echo "MariaDB did not start; see $rundir/mariadb.err" >&2
    cat "$rundir/mariadb.err" >&2 || true
    return 1
}

tarn_mariadb_stop() {
    local rundir=$1
    if [ -f "$rundir/mariadb.pid" ]; then
        local pid
        pid=$(cat "$rundir/mariadb.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 60); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.5
        done
        rm -f "$rundir/mariadb.pid"
    fi
}

# Prints, for each test of the last ctest run that did not pass, the lines that say why (the
# failed checks with their places, sanitizer reports, fatal messages): the whole output of a
# failing test can be long, and what a reader is shown of a log may be cut in the middle.
tarn_failure_summary() {
    local log="$1/Testing/Temporary/LastTest.log"
    [ -f "$log" ] || return 0
    awk '
        / Testing: / { name = $NF; n = 0; lines = ""; next }
        /^(FAIL!|XPASS|QFATAL)/ || /^   Loc: / || /runtime error:|ERROR: (Address|Leak)Sanitizer|^SUMMARY: / {
            if (n < 24) lines = lines "    " substr($0, 1, 400) "\n"
            n++
            next
        }
        /^Test (Failed|Not Run)/ && name != "" {
            if (n == 0) lines = "    (no failed check printed: it crashed, hung or ran out of time)\n"
            printf "%s\n%s", name, lines
            if (n > 24) printf "    (%d more lines)\n", n - 24
            name = ""
        }
    ' "$log"
}
