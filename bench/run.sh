#!/usr/bin/env bash
# Builds the benchmarks in release mode (in build-release, or $KINO_BENCH_BUILD)
# and runs them all, printing one line per benchmark: its time, its ratio to
# the reference measured in the same run, the goal and whether it is met.
# A benchmark that reports no goal of its own is held to 3 (the filter's).
# The exit status is 1 when a benchmark failed to run, not for a missed goal.
# Extra arguments go to every benchmark program (for instance
# --benchmark_filter=Open). The bases are kept in <build>/bench/bench-data
# (or $KINO_BENCH_DATA) and made on the first run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KINO_BENCH_BUILD:-$root/build-release}

echo "Building the benchmarks in $build ..."
mkdir -p "$build"
log=$build/run-build.log
# Only the benchmark programs and the generator, not the whole program.
targets=$(cd "$root/bench" && for f in bench_*.cpp; do printf '%s ' "${f%.cpp}"; done)
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKINO_TESTS=OFF \
    -DKINO_BENCH=ON >"$log" 2>&1 ||
   ! cmake --build "$build" -j"$(nproc)" --target genbase $targets >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "run.sh: the build failed; the whole log is in $log" >&2
    exit 1
fi

# One CSV line of one benchmark -> the summary line. Counters are the quoted
# columns of the header.
summarize='
function num(x) { return x + 0 }
NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i }; next }
{
    name = $col["name"]; gsub(/"/, "", name)
    if (col["error_occurred"] && $col["error_occurred"] == "true") {
        msg = $col["error_message"]; gsub(/"/, "", msg)
        printf "%-44s ERROR %s\n", name, msg; bad = 1; next
    }
    if (!col["ratio"] || $col["ratio"] == "") { printf "%-44s no ratio reported\n", name; next }
    ratio = num($col["ratio"])
    goal = (col["goal"] && $col["goal"] != "") ? num($col["goal"]) : defgoal
    extra = ""
    if (col["ref_ms"] && $col["ref_ms"] != "") extra = extra sprintf("  ref %.4g ms", num($col["ref_ms"]))
    if (col["bytes_written"] && $col["bytes_written"] != "")
        extra = extra sprintf("  wrote %d B (full %d B)", num($col["bytes_written"]), num($col["rewrite_bytes"]))
    if (col["bytes_per_film"] && $col["bytes_per_film"] != "")
        extra = extra sprintf("  %.0f B/film beyond %.0f B of text (goal %.0f), peak %.0f MB", num($col["bytes_per_film"]), num($col["text_per_film"]), num($col["budget_per_film"]), num($col["peak_mb"]))
    if (col["budget_mb"] && $col["budget_mb"] != "")
        extra = extra sprintf("  peak %.0f MB beyond %.0f MB at start (budget %.0f MB)", num($col["peak_mb"]), num($col["reference_mb"]), num($col["budget_mb"]))
    if (col["values_ratio"] && $col["values_ratio"] != "")
        extra = extra sprintf("  (%.3gx sorting the bare values)", num($col["values_ratio"]))
    verdict = ratio <= goal ? "meets" : sprintf("MISSES (%.3gx the goal)", ratio / goal)
    printf "%-44s %9.4g %-2s  ratio %-9.4g goal <= %-6g %s%s\n", name, num($col["real_time"]), $col["time_unit"], ratio, goal, verdict, extra
}
END {
    if (NR < 2) { printf "%-44s ERROR no result\n", bench; bad = 1 }
    exit bad
}'

status=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for target in $targets; do
    exe=$build/bench/$target
    # Each benchmark in a process of its own, so every CSV has one header.
    while read -r bench; do
        [ -n "$bench" ] || continue
        filter="^${bench}\$"
        if ! "$exe" "$@" --benchmark_filter="$filter" --benchmark_format=csv \
            2>"$errors" </dev/null | awk -F, -v defgoal=3 -v bench="$bench" "$summarize"; then
            status=1
            sed 's/^/    /' "$errors" | tail -n 5 >&2
        fi
    done < <("$exe" --benchmark_list_tests "$@" 2>/dev/null)
done
exit $status
