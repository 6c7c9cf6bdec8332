#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, in the sanitizer command's tree) and
# runs each for the given time: fuzz.sh <seconds-per-target> [target...]
# Without target names every fuzz/fuzz_<name>.cpp runs; as many run at once
# as there are cores (FUZZ_JOBS). Fails on any crash, leak, sanitizer
# report, input slower than FUZZ_TIMEOUT seconds (default 10) or allocation
# over 1 GB. A failing input is kept in <build>/artifacts/<name>/; new inputs
# grow the working corpus in <build>/corpus/<name>, the seeds in
# fuzz/corpus/<name> stay as they are. FUZZ_SEED (default 1) chooses the
# mutation sequence.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 <seconds-per-target> [target...]" >&2
    exit 2
fi
seconds=$1; shift
source scripts/sanitize-tree.sh
dir=$SANITIZE_TREE
timeout=${FUZZ_TIMEOUT:-10}
jobs=${FUZZ_JOBS:-$(nproc)}

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for f in fuzz/fuzz_*.cpp; do
        n=$(basename "$f" .cpp)
        targets+=("${n#fuzz_}")
    done
fi

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
    start=$SECONDS
    cmake -S . -B "$dir" -G Ninja "${SANITIZE_ARGS[@]}" >/dev/null || exit 1
    cmake --build "$dir" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" || exit 1
    echo "== phase fuzz build: $((SECONDS - start)) s"
fi

# A fixed mutation seed and hash seed make a run repeatable: a finding in CI
# is found again by the same command here.
export QT_HASH_SEED=0
seed=${FUZZ_SEED:-1}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt's own one-time allocations are not ours to fix.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp

# fuzz_one TARGET: runs one target, its output in <build>/logs/<target>.log,
# its summary line in <build>/logs/<target>.summary.
fuzz_one() {
    local t=$1 bin=$dir/fuzz/fuzz_$1 log=$dir/logs/$1.log sum=$dir/logs/$1.summary
    if [ ! -x "$bin" ]; then
        echo "fuzz_$t: no such target" >"$sum"
        return 1
    fi
    mkdir -p "$dir/corpus/$t" "$dir/artifacts/$t"
    local args=(-max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048
                -malloc_limit_mb=1024 -seed="$seed" -print_final_stats=1
                -artifact_prefix="$dir/artifacts/$t/")
    [ -f "fuzz/$t.dict" ] && args+=(-dict="fuzz/$t.dict")
    local seeds=()
    [ -d "fuzz/corpus/$t" ] && seeds+=("fuzz/corpus/$t")
    "$bin" "${args[@]}" "$dir/corpus/$t" "${seeds[@]}" >"$log" 2>&1
    local rc=$?
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
    if [ $rc -ne 0 ]; then
        echo "fuzz_$t: FAILED (exit $rc) after ${runs:-?} runs, see $log and $dir/artifacts/$t/" >"$sum"
        return 1
    fi
    echo "fuzz_$t: ${runs:-?} runs, no findings" >"$sum"
}

mkdir -p "$dir/logs"
start=$SECONDS
echo "== fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
for t in "${targets[@]}"; do
    rm -f "$dir/logs/$t.summary"
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    fuzz_one "$t" &
done
wait

status=0
echo
for t in "${targets[@]}"; do
    sum=$dir/logs/$t.summary
    if [ ! -f "$sum" ] || ! grep -q 'no findings' "$sum"; then
        status=1
        [ -f "$dir/logs/$t.log" ] && tail -n 60 "$dir/logs/$t.log"
    fi
done
for t in "${targets[@]}"; do cat "$dir/logs/$t.summary" 2>/dev/null || echo "fuzz_$t: no result"; done
echo "== phase fuzzing: $((SECONDS - start)) s"
exit $status
