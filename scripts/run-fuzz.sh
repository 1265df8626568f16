#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang into ./build-fuzz
# (or $FUZZ_BUILD_DIR) and runs each for $FUZZ_SECONDS seconds (default 20)
# from its seed corpus (tests/fuzz/corpus/<harness>/), then runs the kept
# inputs of tests/fuzz/regressions/<harness>/ once each. Checks named in
# tests/fuzz/checks-off.txt are off, and so are the regression inputs whose
# name starts with such a check ("<check>--<what>").
# Arguments, when given, name the harnesses to run.
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${FUZZ_BUILD_DIR:-build-fuzz}
RUN_SECONDS=${FUZZ_SECONDS:-20}

CC=${FUZZ_CC:-clang} CXX=${FUZZ_CXX:-clang++} cmake -S . -B "$DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK350_FUZZ=ON \
    -DZK350_BUILD_TESTS=OFF -DZK350_BUILD_BENCH=OFF >/dev/null
cmake --build "$DIR" -j"${JOBS:-$(nproc)}" --target fuzzers

off=$(sed -e 's/#.*//' tests/fuzz/checks-off.txt | tr -s ' \t\n' ' ')
export ZK350_FUZZ_CHECKS_OFF="$off"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    for src in tests/fuzz/*_fuzz.cpp; do harnesses+=("$(basename "$src" .cpp)"); done
fi

work=$(mktemp -d /tmp/zk350-fuzz-run.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=()
for h in "${harnesses[@]}"; do
    bin="$DIR/tests/fuzz/$h"
    mkdir -p "$work/$h/corpus" "$work/$h/artifacts"
    if [ -d "tests/fuzz/corpus/$h" ]; then cp -r "tests/fuzz/corpus/$h/." "$work/$h/corpus/"; fi
    echo "== $h: ${RUN_SECONDS} s"
    if ! "$bin" -max_total_time="$RUN_SECONDS" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
            -artifact_prefix="$work/$h/artifacts/" "$work/$h/corpus" >"$work/$h/log" 2>&1; then
        tail -n 60 "$work/$h/log"
        for a in "$work/$h/artifacts"/*; do
            [ -f "$a" ] && { echo "input that failed ($a), as hex:"; od -An -tx1 -v "$a" | head -n 40; }
        done
        failed+=("$h")
        continue
    fi
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$h/log" || true
    if [ -d "tests/fuzz/regressions/$h" ]; then
        for input in "tests/fuzz/regressions/$h"/*; do
            [ -f "$input" ] || continue
            check=$(basename "$input"); check=${check%%--*}
            case " $off " in *" $check "*) echo "   skipped (check off): $input"; continue ;; esac
            if ! "$bin" -runs=1 "$input" >"$work/$h/regression.log" 2>&1; then
                tail -n 40 "$work/$h/regression.log"
                failed+=("$h:$(basename "$input")")
            fi
        done
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing failed: ${failed[*]}" >&2
    exit 1
fi
echo "fuzzing passed: ${harnesses[*]}"
