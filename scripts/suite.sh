#!/usr/bin/env bash
# Sourced by the test commands: builds one tree with the tests on and runs
# them. The tree is configured with the tests on also when the run command
# left it configured without them, and a tree that holds no test fails.
# Each phase prints its wall time when it ends, so a log shows where the time
# went.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt's own one-time allocations are not ours to fix.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp

status=0
summaries=()

# timed NAME COMMAND...: runs the command and prints how long it took.
timed() {
    local name=$1; shift
    local start=$SECONDS rc
    "$@"
    rc=$?
    echo "== phase $name: $((SECONDS - start)) s (exit $rc)"
    return $rc
}

run_ctest() {
    local dir=$1 log="$1/ctest.log"
    (cd "$dir" && ctest --output-on-failure --no-tests=error -j"$(nproc)") 2>&1 | tee "$log"
    return "${PIPESTATUS[0]}"
}

run_suite() {
    local dir=$1; shift
    # Batches of units, also in a tree the run command left configured
    # without them.
    if ! timed "$dir build" bash scripts/build.sh "$dir" -DKINO_TESTS=ON -DKINO_UNITY=ON "$@"; then
        summaries+=("$dir: build failed")
        status=1
        return
    fi
    timed "$dir tests" run_ctest "$dir" || status=1
    summaries+=("$dir: $(grep -E 'tests passed|tests failed|No tests were found' "$dir/ctest.log" | tail -n 1)")
}

print_summaries() {
    echo
    for s in "${summaries[@]}"; do echo "$s"; done
}
