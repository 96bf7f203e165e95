#!/usr/bin/env bash
# Builds and runs the whole test suite: an optimised build with warnings as
# errors, AddressSanitizer with UndefinedBehaviorSanitizer, ThreadSanitizer
# (each with the soak), then the libFuzzer targets (one per build of the
# plug-in) for a bounded time, then the
# Windows stage (a mingw-w64 build run under Wine).
# Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash tools/install-deps.sh

for preset in release asan tsan; do
    echo "=== ${preset}: configure, build, test"
    cmake --workflow --preset "${preset}"
done

# The fuzzer drives each build's operator (interface 10, interface 11 on
# Vimba, interface 11 on Vimba X), a third of the time each.
fuzz_seconds=${KESTRIK_FUZZ_SECONDS:-60}
echo "=== fuzz: build, then ${fuzz_seconds} s from the seed corpus, a third on each build"
cmake --preset fuzz
cmake --build --preset fuzz
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
for build in v10 v11 v11x; do
    mkdir -p "${work}/corpus-${build}"
    (cd "${work}" && "${root}/build/fuzz/bin/kestrik_fuzz_${build}" \
        -max_total_time="$((fuzz_seconds / 3))" -max_len=512 -len_control=0 -timeout=30 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="${work}/${build}-" \
        "${work}/corpus-${build}" "${root}/tests/fuzz/corpus") || {
        echo "fuzzing build ${build} found a failure; the input that caused it:"
        ls -l "${work}"/${build}-crash-* "${work}"/${build}-timeout-* \
            "${work}"/${build}-oom-* 2>/dev/null || true
        for f in "${work}"/${build}-crash-* "${work}"/${build}-timeout-* \
            "${work}"/${build}-oom-*; do
            [ -f "$f" ] && od -An -tx1 "$f"
        done
        exit 1
    }
done
bash tests/windows/wine-stage.sh
echo "=== all test builds passed"
