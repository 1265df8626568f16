#!/usr/bin/env bash
# A private CUPS scheduler for the spooler tests.
#
#   eval "$(scripts/test-cupsd.sh start)"   starts it and prints the export lines
#   scripts/test-cupsd.sh stop               stops it and removes its folder
#
# The scheduler listens only on a unix socket in a short folder under /tmp and
# has one raw queue whose device is a socket on 127.0.0.1, served by the
# project's test sink (tools/test_print_sink), which keeps each job's bytes.
set -euo pipefail

QUEUE=zk350test

log() { echo "test-cupsd: $*" >&2; }

start() {
    if ! command -v cupsd >/dev/null 2>&1 || ! command -v lpadmin >/dev/null 2>&1; then
        log "cupsd or lpadmin not installed; spooler tests will be skipped"
        return 0
    fi
    # Unix socket paths longer than 107 bytes are silently dropped: keep it short.
    local dir
    dir=$(mktemp -d /tmp/zkc.XXXXXX)
    chmod 0755 "$dir"  # filters run as lp and must reach the output file
    mkdir -p "$dir"/{run,spool,tmp,cache,log,out}
    chmod 0755 "$dir"/{run,cache,log}
    chmod 0710 "$dir/spool"
    chmod 1777 "$dir/tmp" "$dir/out"

    local user_lines=""
    if [ "$(id -u)" -eq 0 ]; then
        user_lines=$'User lp\nGroup lp\nSystemGroup root'
        chown root:lp "$dir/spool" 2>/dev/null || true
    else
        user_lines="SystemGroup $(id -gn)"
    fi

    cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/run
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
$user_lines
EOF
    cat >"$dir/cupsd.conf" <<EOF
LogLevel warn
Listen $dir/run/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
ErrorPolicy abort-job
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF

    cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"

    export CUPS_SERVER="$dir/run/cups.sock"
    local i
    for i in $(seq 1 100); do
        if lpstat -r 2>/dev/null | grep -q "scheduler is running"; then break; fi
        sleep 0.1
    done
    if ! lpstat -r 2>/dev/null | grep -q "scheduler is running"; then
        log "cupsd did not start:"; cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
        stop_dir "$dir"
        return 0
    fi

    # The queue is raw and its device a socket on this machine, served by the
    # project's test sink: every job arrives whole as out/last.prn.
    local sink="${BUILD_DIR:-build}/test_print_sink"
    if [ ! -x "$sink" ]; then
        log "no $sink (build first); spooler tests will be skipped"
        stop_dir "$dir"
        return 0
    fi
    "$sink" "$dir/out" </dev/null >"$dir/log/sink.out" 2>&1 &
    echo $! >"$dir/sink.pid"
    for i in $(seq 1 100); do
        [ -s "$dir/out/port" ] && break
        sleep 0.05
    done
    local output="$dir/out/last.prn"
    if [ ! -s "$dir/out/port" ] ||
       ! lpadmin -p "$QUEUE" -E -v "socket://127.0.0.1:$(cat "$dir/out/port")" -m raw >"$dir/log/lpadmin.out" 2>&1 ||
       ! lpadmin -d "$QUEUE" >/dev/null 2>&1; then
        log "could not create the test queue: $(cat "$dir/log/lpadmin.out" 2>/dev/null)"
        stop_dir "$dir"
        return 0
    fi

    printf 'export CUPS_SERVER=%q; export ZK350_TEST_QUEUE=%q; export ZK350_TEST_QUEUE_OUTPUT=%q; export ZK350_TEST_CUPSD_DIR=%q\n' \
        "$CUPS_SERVER" "$QUEUE" "$output" "$dir"
}

stop_dir() {
    local dir=$1
    case "$dir" in
        /tmp/zkc.??????) ;;
        *) log "refusing to remove $dir"; return 0 ;;
    esac
    if [ -f "$dir/sink.pid" ]; then
        kill "$(cat "$dir/sink.pid")" 2>/dev/null || true
    fi
    if [ -f "$dir/cupsd.pid" ]; then
        local pid
        pid=$(cat "$dir/cupsd.pid")
        if kill "$pid" 2>/dev/null; then
            local i
            for i in $(seq 1 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -9 "$pid" 2>/dev/null || true
        fi
    fi
    rm -rf "$dir"
}

stop() {
    local dir=${ZK350_TEST_CUPSD_DIR:-}
    if [ -z "$dir" ] && [ -n "${CUPS_SERVER:-}" ]; then
        dir=$(dirname "$(dirname "$CUPS_SERVER")")
    fi
    [ -n "$dir" ] && [ -d "$dir" ] && stop_dir "$dir"
    return 0
}

case "${1:-}" in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
