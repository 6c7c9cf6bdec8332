#!/usr/bin/env bash
# Installs the dependencies, builds Kinolent and starts it.
set -euo pipefail
# The program starts in the caller's folder, so that the files and options
# named after the command mean what they mean there; only the set-up and the
# build work from the repository.
root=$(cd "$(dirname "$0")/.." && pwd)
# The program is a window: without a graphical session Qt can only abort.
display=yes
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    display=
    echo "No graphical session (DISPLAY is not set): Kinolent is built but not started." \
         "Run it from a desktop session, or under a virtual X server: xvfb-run -a $root/build/kinolent" >&2
fi
bash "$root/scripts/setup-deps.sh"
# Each unit compiled alone, also in a tree the tests left configured for
# batches.
bash "$root/scripts/build.sh" build -DKINO_TESTS=OFF -DKINO_BENCH=OFF -DKINO_UNITY=OFF
[ -n "$display" ] || exit 1
exec "$root/build/kinolent" "$@"
