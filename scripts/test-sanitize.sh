#!/usr/bin/env bash
# Installs the dependencies, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in their own tree and runs them.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh || exit 1
source scripts/suite.sh
source scripts/sanitize-tree.sh
run_suite "$SANITIZE_TREE" "${SANITIZE_ARGS[@]}"
print_summaries
exit $status
