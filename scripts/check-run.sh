#!/usr/bin/env bash
# Does what the README tells a user to do and checks the outcome:
#  1. the run command (scripts/run.sh) installs, builds the program with each
#     unit compiled alone, and starts it: the window comes up, and closed by
#     its close box the program ends with status 0;
#  2. the base generator and the sample plug-ins are built into the same tree
#     as the README says, the plug-ins copied into the program's folders, and
#     a small base generated;
#  3. the run command with that base named on its command line: the window
#     comes up with the base open; closed, the program asks to save the
#     changes its start made (the new marks that lapsed), the question is
#     made the active window and answered Да, and the program ends with
#     status 0;
#  4. once more with the saved base: it comes up with it open, closes without
#     a question, ends with status 0 and leaves the file as it was (but for
#     the base window's name, new every session, in the stored layout).
# The program runs under a virtual X server with a window manager (the bases
# named at start open once the main window is first activated) and with a
# fresh profile, as a new user's; nothing of the caller's home is used.
# Every window the program shows while it closes is reported with its title
# and text (read over the accessibility bus); only the one question expected
# is answered, any other window fails the check at once.
# Each step prints "== start check: ..."; the exit status is 1 when a step
# failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

say() { echo "== start check: $*"; }
fail() {
    say "FAILED: $*"
    exit 1
}

bash scripts/setup-deps.sh || fail "the set-up failed"

# The compiler cache stays where the caller's home has it.
if [ -z "${CCACHE_DIR:-}" ] && command -v ccache >/dev/null; then
    CCACHE_DIR=$(ccache -k cache_dir) && export CCACHE_DIR
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kino-check-run.XXXXXX") || exit 2
xvfb= wm= bus= program=
cleanup() {
    [ -n "$program" ] && kill -9 "$program" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$bus" ] && kill "$bus" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A fresh profile: the program's settings, data and cache land here.
profile=$work/home
mkdir -p "$profile" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$profile XDG_CONFIG_HOME=$profile/.config XDG_DATA_HOME=$profile/.local/share \
    XDG_CACHE_HOME=$profile/.cache XDG_STATE_HOME=$profile/.local/state \
    XDG_RUNTIME_DIR=$work/runtime
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# wait_file FILE: waits up to ten seconds for the file to hold something.
wait_file() {
    for _ in $(seq 100); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# The X server picks a free display and names it on the descriptor given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
wait_file "$work/display" || fail "the virtual X server did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n 1 "$work/display")
openbox >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || fail "the window manager did not start: $(cat "$work/openbox.log")"

# A session bus of the check's own, over which the program's windows are read
# as a screen reader reads them (the accessibility bus starts on demand and
# ends with it).
dbus-daemon --session --nofork --address="unix:path=$work/bus" --print-address=4 \
    4>"$work/bus.address" >"$work/dbus.log" 2>&1 &
bus=$!
wait_file "$work/bus.address" || fail "the session bus did not start: $(cat "$work/dbus.log")"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# The ids and titles of the top-level windows, and of the program's own.
windows() { wmctrl -l 2>/dev/null | awk '{id=$1; $1=$2=$3=""; sub(/^ +/, ""); print id "\t" $0}'; }
window_id() { windows | awk -F '\t' -v t="$1" '$2 == t {print $1; exit}'; }
program_windows() {
    wmctrl -lp 2>/dev/null |
        awk -v pid="$program" '$3 == pid {id=$1; $1=$2=$3=$4=""; sub(/^ +/, ""); print id "\t" $0}'
}
alive() { kill -0 "$program" 2>/dev/null; }

# start LOG ARGS...: the run command, in the background, from the work folder
# (as a user runs it from a folder of theirs).
start() {
    local log=$1
    shift
    (cd "$work" && exec bash "$root/scripts/run.sh" "$@") >"$log" 2>&1 &
    program=$!
}

# wait_title TITLE: waits until the program shows a window so titled. The
# first start builds meanwhile, so the clock starts once the run command has
# become the program (it ends in exec): a program that has not shown the
# window two minutes later is stopped.
wait_title() {
    local id waited=0
    while alive; do
        id=$(window_id "$1")
        [ -n "$id" ] && {
            echo "$id"
            return 0
        }
        sleep 0.5
        if [ "$(readlink "/proc/$program/exe" 2>/dev/null)" = "$root/build/kinolent" ]; then
            waited=$((waited + 1))
            [ $waited -lt 240 ] || {
                echo "the program did not show the window \"$1\" in two minutes" >&2
                kill -9 "$program"
            }
        fi
    done
    return 1
}

# window_text TITLE: what the program's window so titled says, read as a
# screen reader reads it ("text: ...; buttons: ..."). A
# window just mapped may not be readable yet: tried for up to 30 seconds.
window_text() {
    for _ in $(seq 60); do
        /usr/bin/python3 "$root/scripts/window-text.py" "$program" "$1" 2>/dev/null && return 0
        alive || break
        sleep 0.5
    done
    echo "(its text could not be read)"
    return 1
}

# answer_window ID: makes the window the active one, as a user's click on it
# does, and presses Return (its default button) once it is: the key reaches
# that window and no other.
answer_window() {
    local id=$(($1))
    for _ in $(seq 60); do
        # No --sync: it would wait forever for a window that never activates.
        xdotool windowactivate "$id" 2>/dev/null
        sleep 0.2
        if [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ]; then
            xdotool key Return
            return 0
        fi
        sleep 0.3
    done
    return 1
}

# close ID [TITLE TEXT]: closes the window by its close box (the window
# manager's close request) and waits for the program to end. Every window of
# the program that appears meanwhile is reported with its title and text.
# The one expected (TITLE, its text containing TEXT) is answered with its
# default button, Да; any other stops the program at once. Sets closed to
# the program's exit status or "failed", and why to what went wrong.
close() {
    local id=$1 title=${2:-} expected=${3:-} waited=0 known new wid wtitle text answered=
    known=$(program_windows | cut -f 1)
    closed= why=
    wmctrl -i -c "$id"
    while alive; do
        new=$(program_windows | awk -F '\t' -v known="$known" \
            'BEGIN {n = split(known, k, "\n"); for (i = 1; i <= n; i++) seen[k[i]] = 1}
             !($1 in seen) {print; exit}')
        if [ -n "$new" ]; then
            wid=${new%%$'\t'*} wtitle=${new#*$'\t'}
            known+=$'\n'$wid
            text=$(window_text "$wtitle")
            if [ -z "$title" ] || [ -n "$answered" ] || [ "$wtitle" != "$title" ] ||
                [[ "$text" != *"$expected"* ]]; then
                kill -9 "$program"
                closed=failed why="closing, the program showed the window \"$wtitle\": $text"
                return
            fi
            answer_window "$wid" || {
                kill -9 "$program"
                closed=failed why="the window \"$wtitle\" could not be made active to answer it"
                return
            }
            answered=$wtitle waited=0
            say "closing, the program asked in the window \"$wtitle\": $text; answered with its default button"
        fi
        sleep 0.5
        waited=$((waited + 1))
        [ $waited -lt 240 ] && continue
        kill -9 "$program"
        closed=failed
        if [ -n "$answered" ]; then
            why="the program neither ended nor showed a window in two minutes after \"$answered\" was answered"
        else
            why="the program hung: it neither ended nor showed a window in two minutes"
        fi
        return
    done
    wait "$program"
    closed=$?
    if [ -n "$title" ] && [ -z "$answered" ]; then
        closed=failed why="the program ended ($closed) without asking \"$expected\""
    fi
}

# 1. The run command, no base.
say "the run command builds and starts the program"
start "$work/run1.log"
id=$(wait_title "Kinolent") || {
    wait "$program"
    rc=$?
    tail -n 40 "$work/run1.log"
    fail "the run command ended with status $rc before its window came up"
}
tail -n 3 "$work/run1.log"
close "$id"
[ "$closed" = failed ] && fail "$why"
[ "$closed" = 0 ] || fail "closed by its close box, the program ended with status $closed"
say "the program came up and ended with status 0"

# 2. The README's generator and plug-ins.
say "the base generator and the sample plug-ins, built as the README says"
cmake -S . -B build -DKINO_BENCH=ON >/dev/null &&
    cmake --build build --target genbase sample_export sample_planner sample_import ||
    fail "the generator and the sample plug-ins did not build"
mkdir -p build/plugins1 build/plugins/import &&
    cp build/bench/plugins/sample_export.so build/bench/plugins/sample_planner.so build/plugins1/ &&
    cp build/bench/plugins/sample_import.so build/plugins/import/ ||
    fail "the sample plug-ins could not be copied into the program's folders"
base=$work/films.mvk
build/bench/genbase 200 "$base" || fail "the generator wrote no base"

# 3. The run command with the generated base.
say "the run command with a base named on its command line"
start "$work/run2.log" films.mvk
id=$(wait_title "Kinolent - $base") || {
    tail -n 40 "$work/run2.log"
    fail "the program did not show the base $base open"
}
close "$id" "Информация" "Записать базу?"
[ "$closed" = failed ] && {
    tail -n 20 "$work/run2.log"
    fail "$why"
}
[ "$closed" = 0 ] || {
    tail -n 20 "$work/run2.log"
    fail "closed with the base open, the program ended with status $closed"
}
say "the base came up open; the program saved it when asked and ended with status 0"

# 4. The saved base: opened and closed, it stays as it was.
cp "$base" "$work/saved.mvk"
say "the run command with the saved base"
start "$work/run3.log" films.mvk
id=$(wait_title "Kinolent - $base") || {
    tail -n 40 "$work/run3.log"
    fail "the program did not show the base $base open"
}
close "$id"
[ "$closed" = failed ] && {
    tail -n 20 "$work/run3.log"
    fail "$why"
}
[ "$closed" = 0 ] || {
    tail -n 20 "$work/run3.log"
    fail "closed with the base open, the program ended with status $closed"
}
# Closing a base rewrites its settings block, and the window layout kept
# there names the base window, whose name is new every session ("Moravik"
# and eight hexadecimal digits); everything else must be as it was.
same_but_window_name() {
    cmp -s <(LC_ALL=C sed -E 's/Moravik[0-9A-F]{8}/Moravik00000000/g' "$1") \
        <(LC_ALL=C sed -E 's/Moravik[0-9A-F]{8}/Moravik00000000/g' "$2")
}
same_but_window_name "$base" "$work/saved.mvk" ||
    fail "opening and closing the base changed its file (cmp: $(cmp "$base" "$work/saved.mvk"))"
say "the base came up open, the program ended with status 0 and the base file is unchanged"
