#!/usr/bin/env bash
# Runs every test program of ./build (or $BUILD_DIR) once as a single process
# with its cases in random order, in the environment ctest gives them (headless,
# the private CUPS server, the leak suppressions), so a case that leaves a
# module-wide record or a file behind for the next one shows. Extra arguments
# go to every program. Every program shuffles with one seed, printed first and
# with a failure: pass --gtest_random_seed=N to repeat that order.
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
seed=""
for argument in "$@"; do
    case $argument in --gtest_random_seed=*) seed=${argument#--gtest_random_seed=} ;; esac
done
if [ -z "$seed" ]; then
    seed=$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))
    set -- "--gtest_random_seed=$seed" "$@"
fi
echo "Shuffled with --gtest_random_seed=$seed"
failed=()
for program in "$BUILD_DIR"/tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    echo "== $(basename "$program") --gtest_shuffle $*"
    if ! "$program" --gtest_shuffle --gtest_brief=1 "$@"; then
        failed+=("$(basename "$program")")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed as one shuffled process (--gtest_random_seed=$seed): ${failed[*]}" >&2
    exit 1
fi
