#!/usr/bin/env bash
# Runs a command with HOME on a fresh folder that holds a known settings file
# and data folder, as a user's home would, and fails if the command changed
# anything there: the tests must leave the user's settings, data and cache
# alone. E.g. bash scripts/check-home.sh bash scripts/test.sh
# Exits with the command's status, or 1 when the home changed.
set -uo pipefail
if [ $# -lt 1 ]; then
    echo "usage: $0 <command> [arguments...]" >&2
    exit 2
fi
# The compiler cache stays where the real home has it.
if [ -z "${CCACHE_DIR:-}" ] && command -v ccache >/dev/null; then
    CCACHE_DIR=$(ccache -k cache_dir) && export CCACHE_DIR
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/kino-check-home.XXXXXX") || exit 2
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/Kinolent" "$home/.local/share/Kinolent/Scripts"
printf '[Kinolent]\nDirs\\kvdExportFiles=/home/user/films/\nLastUpdate=1\n' \
    >"$home/.config/Kinolent/Kinolent.ini"
printf 'begin\nend.\n' >"$home/.local/share/Kinolent/Scripts/mine.pas"

# Every folder and file below the home with its type, mode and content.
listing() {
    (cd "$home" && find . -mindepth 1 -printf '%y %m %p\n' | sort &&
        find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}
before=$(listing)
# Set XDG folders would send the programs past this home.
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$home" "$@"
rc=$?
after=$(listing)
if [ "$before" != "$after" ]; then
    echo "== home check: FAILED, the command changed the home it ran in ($home):"
    diff <(echo "$before") <(echo "$after") | grep '^[<>]'
    exit 1
fi
echo "== home check: the settings file and the data, config and cache folders are unchanged"
exit $rc
