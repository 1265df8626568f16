#!/usr/bin/env bash
# Runs the whole test suite against ./build (or $BUILD_DIR), headless, with a
# private CUPS server for the spooler tests.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
if [ -x scripts/test-cupsd.sh ]; then
    # shellcheck disable=SC1091
    eval "$(BUILD_DIR="$BUILD_DIR" scripts/test-cupsd.sh start)"
    trap 'scripts/test-cupsd.sh stop' EXIT
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@"
