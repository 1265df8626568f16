#!/usr/bin/env bash
# Runs every test program of ./build (or $BUILD_DIR) once as a single process
# with its cases in random order, in the environment ctest gives them (headless,
# the private CUPS server, the leak suppressions), so a case that leaves a
# module-wide record or a file behind for the next one shows. Extra arguments
# go to every program (for example --gtest_random_seed=N to repeat an order).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
if [ -x scripts/test-cupsd.sh ]; then
    # shellcheck disable=SC1091
    eval "$(BUILD_DIR="$BUILD_DIR" scripts/test-cupsd.sh start)"
    trap 'scripts/test-cupsd.sh stop' EXIT
fi
failed=()
for program in "$BUILD_DIR"/tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    echo "== $(basename "$program") --gtest_shuffle $*"
    if ! "$program" --gtest_shuffle --gtest_brief=1 "$@"; then
        failed+=("$(basename "$program")")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed as one shuffled process: ${failed[*]}" >&2
    exit 1
fi
