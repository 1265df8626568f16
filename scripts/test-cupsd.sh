#!/usr/bin/env bash
# A private CUPS scheduler for the spooler tests.
#
#   eval "$(scripts/test-cupsd.sh start)"   starts it and prints the export lines
#   scripts/test-cupsd.sh stop               stops it and removes its folder
#
# The scheduler listens only on a unix socket in a short folder under /tmp and
# has one queue, which writes exactly the bytes of each raw job to a file
# (a file device behind a PPD whose only filter passes bytes through).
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
    mkdir -p "$dir"/{run,spool,tmp,cache,log,out,ppd}
    chmod 0755 "$dir"/{run,cache,log,ppd}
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
FileDevice Yes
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
    cat >"$dir/ppd/raw-file.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "RAWFILE.PPD"
*Manufacturer: "Test"
*Product: "(Raw file)"
*ModelName: "Raw file"
*ShortNickName: "Raw file"
*NickName: "Raw file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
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

    local output="$dir/out/$QUEUE.prn"
    : >"$output"
    chmod 0666 "$output"
    if ! lpadmin -p "$QUEUE" -E -v "file://$output" -P "$dir/ppd/raw-file.ppd" >/dev/null 2>&1 ||
       ! lpadmin -d "$QUEUE" >/dev/null 2>&1; then
        log "could not create the test queue"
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
