#!/usr/bin/env bash
# Compiles every header of the program alone (target kino_header_check, in a
# tree of its own: build-headers, or the folder given): fails when a header
# does not include what it uses.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-headers}
cmake -S . -B "$dir" -G Ninja -DKINO_TESTS=OFF -DKINO_BENCH=OFF -DKINO_HEADER_CHECK=ON >/dev/null
# -k 0: every header that fails, not just the first.
cmake --build "$dir" -j"$(nproc)" --target kino_header_check -- -k 0
