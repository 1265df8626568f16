#!/usr/bin/env bash
# Runs the whole test suite against ./build (or $BUILD_DIR), headless, with a
# private CUPS server for the spooler tests; then the tests labelled xvfb on
# an X server of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
XVFB_PID=""
cleanup() {
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    if [ -x scripts/test-cupsd.sh ]; then scripts/test-cupsd.sh stop; fi
}
if [ -x scripts/test-cupsd.sh ]; then
    # shellcheck disable=SC1091
    eval "$(BUILD_DIR="$BUILD_DIR" scripts/test-cupsd.sh start)"
fi
trap cleanup EXIT
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" -LE xvfb "$@"

# The tests labelled xvfb need a real X server: an Xvfb of their own, on a
# display number it picks free itself.
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "run-tests: Xvfb is not installed; the X server tests (label xvfb) are not run" >&2
    exit 0
fi
XVFB_DIR=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$XVFB_DIR/display" \
    >"$XVFB_DIR/log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$XVFB_DIR/display" ] && break
    sleep 0.1
done
if [ ! -s "$XVFB_DIR/display" ]; then
    echo "run-tests: Xvfb did not start:" >&2
    cat "$XVFB_DIR/log" >&2
    exit 1
fi
DISPLAY=":$(head -n1 "$XVFB_DIR/display")" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure -L xvfb "$@"
