#!/usr/bin/env bash
# test_home.sh COMMAND [ARGUMENTS...]: runs the command in a fresh home folder
# of its own, removed afterwards, as test_home.cpp does for the test
# executables: neither a shell test nor the program it starts reaches the
# user's settings, data or cache folders.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/kino-test-home-XXXXXX") || exit 2
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime" || exit 2
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_CACHE_HOME=$home/.cache XDG_STATE_HOME=$home/.local/state XDG_RUNTIME_DIR=$home/runtime
"$@"
