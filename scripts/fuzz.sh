#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, separate build tree) and runs each for
# the given time: fuzz.sh <seconds-per-target> [target...]
# Without target names every fuzz/fuzz_<name>.cpp runs, one after another.
# Fails on any crash, leak, sanitizer report, input slower than
# FUZZ_TIMEOUT seconds (default 10) or allocation over 1 GB. A failing
# input is kept in <build>/artifacts/<name>/; new inputs grow the working
# corpus in <build>/corpus/<name>, the seeds in fuzz/corpus/<name> stay as
# they are. FUZZ_SEED (default 1) chooses the mutation sequence.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 <seconds-per-target> [target...]" >&2
    exit 2
fi
seconds=$1; shift
dir=${KINO_FUZZ_BUILD:-build-fuzz}
timeout=${FUZZ_TIMEOUT:-10}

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
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DKINO_FUZZ=ON -DKINO_TESTS=OFF \
        -DKINO_BENCH=OFF -DKINO_PCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
    cmake --build "$dir" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" || exit 1
fi

# A fixed mutation seed and hash seed make a run repeatable: a finding in CI
# is found again by the same command here.
export QT_HASH_SEED=0
seed=${FUZZ_SEED:-1}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt's own one-time allocations are not ours to fix.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp

status=0
summaries=()
for t in "${targets[@]}"; do
    bin=$dir/fuzz/fuzz_$t
    if [ ! -x "$bin" ]; then
        summaries+=("$t: no such target")
        status=1
        continue
    fi
    mkdir -p "$dir/corpus/$t" "$dir/artifacts/$t" "$dir/logs"
    log=$dir/logs/$t.log
    args=(-max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048
          -malloc_limit_mb=1024 -seed="$seed" -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t/")
    [ -f "fuzz/$t.dict" ] && args+=(-dict="fuzz/$t.dict")
    seeds=()
    [ -d "fuzz/corpus/$t" ] && seeds+=("fuzz/corpus/$t")
    echo "== fuzz_$t for ${seconds}s"
    "$bin" "${args[@]}" "$dir/corpus/$t" "${seeds[@]}" >"$log" 2>&1
    rc=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
    if [ $rc -ne 0 ]; then
        status=1
        tail -n 60 "$log"
        summaries+=("fuzz_$t: FAILED (exit $rc) after ${runs:-?} runs, see $log and $dir/artifacts/$t/")
    else
        summaries+=("fuzz_$t: ${runs:-?} runs, no findings")
    fi
done

echo
for s in "${summaries[@]}"; do echo "$s"; done
exit $status
