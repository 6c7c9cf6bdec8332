#!/usr/bin/env bash
# Start-to-idle of the program as a user starts it: a generated base of COUNT
# films opened from the command line, under Xvfb with a window manager
# (openbox: the bases open once the main window is first activated), with a
# fresh profile each run. Prints per run the seconds from the start until the program went idle
# (the last CPU use before two quiet seconds), its CPU seconds and its peak
# memory, then the medians.
#   bench/start-to-idle.sh PROGRAM GENBASE COUNT [RUNS]
set -euo pipefail
program=$1 genbase=$2 count=$3 runs=${4:-3}
work=$(mktemp -d)
wm=
trap 'kill $wm "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
"$genbase" "$count" "$work/base.mvk" >/dev/null
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
sleep 1
hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo -1; }
now() { date +%s.%N; }
results=()
for run in $(seq "$runs"); do
    profile=$work/profile$run
    mkdir -p "$profile"
    cp "$work/base.mvk" "$work/run.mvk"
    start=$(now)
    HOME=$profile XDG_CONFIG_HOME=$profile/.config XDG_DATA_HOME=$profile/.local/share \
        XDG_CACHE_HOME=$profile/.cache DISPLAY=$display "$program" "$work/run.mvk" \
        >/dev/null 2>&1 &
    pid=$!
    last=0 lastChange=$start
    while :; do
        sleep 0.05
        ticks=$(cpu_ticks "$pid")
        t=$(now)
        [ "$ticks" = -1 ] && { echo "run $run: the program ended" >&2; exit 1; }
        if [ "$ticks" != "$last" ]; then last=$ticks lastChange=$t; fi
        if awk -v a="$t" -v b="$lastChange" 'BEGIN { exit !(a - b >= 2) }'; then break; fi
    done
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    line=$(awk -v s="$start" -v e="$lastChange" -v c="$last" -v hz="$hz" -v p="$peak" \
        'BEGIN { printf "%.2f %.2f %.0f", e - s, c / hz, p / 1024 }')
    echo "run $run: start to idle ${line%% *} s, CPU $(echo "$line" | cut -d' ' -f2) s, peak ${line##* } MB"
    results+=("$line")
done
printf '%s\n' "${results[@]}" | awk '{ t[NR] = $1; c[NR] = $2; m[NR] = $3 }
function median(a, n,   i, j, x) {
    for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
END { printf "median of %d: start to idle %.2f s, CPU %.2f s, peak %.0f MB\n", NR, median(t, NR), median(c, NR), median(m, NR) }'
