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
#     changes its start made (the new marks that lapsed), is answered Да and
#     ends with status 0;
#  4. once more with the saved base: it comes up with it open, closes without
#     a question, ends with status 0 and leaves the file as it was (but for
#     the base window's name, new every session, in the stored layout).
# The program runs under a virtual X server with a window manager (the bases
# named at start open once the main window is first activated) and with a
# fresh profile, as a new user's; nothing of the caller's home is used.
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
xvfb= wm= program=
cleanup() {
    [ -n "$program" ] && kill -9 "$program" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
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

# The X server picks a free display and names it on the descriptor given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "the virtual X server did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n 1 "$work/display")
openbox >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || fail "the window manager did not start: $(cat "$work/openbox.log")"

# The ids and titles of the program's top-level windows.
windows() { wmctrl -l 2>/dev/null | awk '{id=$1; $1=$2=$3=""; sub(/^ +/, ""); print id "\t" $0}'; }
window_id() { windows | awk -F '\t' -v t="$1" '$2 == t {print $1; exit}'; }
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

# close ID ANSWER: closes the window by its close box (the window manager's
# close request) and waits for the program to end; a question that appears
# meanwhile is answered Да when ANSWER is "yes", and fails the check when it
# is "none". Sets closed to the program's exit status, "asked" or "hung".
close() {
    local id=$1 answer=$2 waited=0 asked=
    wmctrl -i -c "$id"
    while alive; do
        if [ -z "$asked" ] && [ -n "$(window_id "Информация")" ]; then
            [ "$answer" = yes ] || {
                kill -9 "$program"
                closed=asked
                return
            }
            asked=yes
            # The question is the active window, its default button Да.
            xdotool key Return
        fi
        sleep 0.5
        waited=$((waited + 1))
        # A program that neither ends nor asks within two minutes hangs.
        [ $waited -lt 240 ] || {
            kill -9 "$program"
            closed=hung
            return
        }
    done
    wait "$program"
    closed=$?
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
close "$id" none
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
close "$id" yes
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
close "$id" none
[ "$closed" = asked ] && fail "the program asked to save a base nothing changed"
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
