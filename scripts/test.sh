#!/usr/bin/env bash
# Installs the dependencies, builds the program with its tests and
# benchmarks, and runs the test suite.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh || exit 1
source scripts/suite.sh
run_suite build -DKINO_BENCH=ON
print_summaries
exit $status
