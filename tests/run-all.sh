#!/usr/bin/env bash
# Builds and runs the whole test suite three ways: an optimised build with
# warnings as errors, AddressSanitizer with UndefinedBehaviorSanitizer, and
# ThreadSanitizer. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

for preset in release asan tsan; do
    echo "=== ${preset}: configure, build, test"
    cmake --workflow --preset "${preset}"
done
echo "=== all test builds passed"
