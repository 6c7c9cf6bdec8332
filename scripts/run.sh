#!/usr/bin/env bash
# Installs the dependencies, builds Kinolent and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh build -DKINO_TESTS=OFF -DKINO_BENCH=OFF
exec ./build/kinolent "$@"
