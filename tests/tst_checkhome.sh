#!/usr/bin/env bash
# scripts/check-home.sh, the CI check that the tests leave the user's home
# alone: it passes the command's own status on when the home stays as it was,
# and fails when the settings file, the data folder or a config, data or cache
# folder of the program changes. Then the same check around a test that
# writes the settings file (tst_checkhome.sh TEST_EXECUTABLE [TEST_NAME]),
# two copies at once: its home stays unchanged, and each copy's own home
# folder is gone when it ends.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
check=$src/scripts/check-home.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# command | expected status
cases=(
    'exit 0|0'
    'exit 3|3'
    'cat "$HOME/.config/Kinolent/Kinolent.ini" >/dev/null|0'
    'echo "[x]" >>"$HOME/.config/Kinolent/Kinolent.ini"|1'
    'rm -r "$HOME/.local/share/Kinolent"|1'
    'chmod 600 "$HOME/.config/Kinolent/Kinolent.ini"|1'
    'mkdir -p "$HOME/.cache/Kinolent"|1'
    'mkdir -p "$HOME/.local/share/kino_tests_1"; : >"$HOME/.local/share/kino_tests_1/a"|1'
    'mkdir -p "$HOME/.qttest/config"|1'
    # XDG folders set by the caller do not lead the command past the home.
    '[ -z "${XDG_CONFIG_HOME:-}${XDG_DATA_HOME:-}${XDG_CACHE_HOME:-}" ]|0'
)
xdg=$work/xdg
mkdir -p "$xdg"
for c in "${cases[@]}"; do
    cmd=${c%|*} want=${c##*|}
    rc=0
    XDG_CONFIG_HOME=$xdg XDG_DATA_HOME=$xdg XDG_CACHE_HOME=$xdg \
        bash "$check" bash -c "$cmd" >"$work/out" 2>&1 || rc=$?
    [ "$rc" -eq "$want" ] || fail "check-home.sh around '$cmd' exited $rc, not $want: $(cat "$work/out")"
done
[ -z "$(ls -A "$xdg")" ] || fail "a command wrote past the home into XDG folders: $(ls -A "$xdg")"

[ $# -ge 1 ] || exit 0
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp QT_QPA_PLATFORM=offscreen
for copy in 1 2; do
    bash "$check" "$@" >"$work/copy$copy.log" 2>&1 &
done
for copy in 1 2; do
    wait -n || fail "a test changed its home or failed: $(cat "$work"/copy*.log)"
done
left=$(find "$TMPDIR" -maxdepth 1 -name 'kino-test-home-*')
[ -z "$left" ] || fail "a test left its home folder behind: $left"
echo "PASS: the home check"
