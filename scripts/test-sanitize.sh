#!/usr/bin/env bash
# Installs the dependencies, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in their own tree and runs them.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh || exit 1
source scripts/suite.sh
run_suite build-asan -DKINO_SANITIZE=ON -DKINO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
print_summaries
exit $status
