#!/usr/bin/env bash
# The host thread's cost of a cook that shows a new frame, interface 11
# against interface 10 (bench/ShownCookBench.cpp, one program per
# interface), at 1280 x 1024 and 5120 x 5120, colour and Mono8. Runs each
# program RUNS times (default 3), in turn, so that the machine's load weighs
# on both alike; prints each run's times and the ratio 11 / 10, then the
# median and range of the ratio over the runs.
#
#   bash bench/cook-interfaces.sh [build folder, default build/release] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release}/bin
runs=${2:-3}
for interface in 10 11; do
    [ -x "${bin}/kestrik_cook_bench_v${interface}" ] || {
        echo "build the release preset first" >&2
        exit 1
    }
done
out=$(mktemp -d)
trap 'rm -rf "${out}"' EXIT
for run in $(seq 1 "${runs}"); do
    for interface in 10 11; do
        "${bin}/kestrik_cook_bench_v${interface}" --benchmark_format=csv 2>/dev/null |
            awk -F, -v run="${run}" -v i="${interface}" '$1 ~ /^"BM_ShownCook/ {
                name = $1; gsub(/"|BM_ShownCook\/|\/iterations:[0-9]+|\/manual_time/, "", name)
                print name, run, i, $3 }' >> "${out}/times.txt"
    done
done
awk '
{ t[$1, $2, $3] = $4; names[$1] = 1; if ($2 > runs) runs = $2 }
END {
    printf "%-22s %-4s %14s %14s %8s\n", "case", "run", "v10 us", "v11 us", "11/10"
    for (n in names) {
        count = 0
        for (r = 1; r <= runs; ++r) {
            ratio = t[n, r, 11] / t[n, r, 10]
            printf "%-22s %-4d %14.1f %14.1f %8.4f\n", n, r, t[n, r, 10], t[n, r, 11], ratio
            v[++count] = ratio
        }
        for (a = 1; a <= count; ++a) for (b = a + 1; b <= count; ++b) if (v[b] < v[a]) { x = v[a]; v[a] = v[b]; v[b] = x }
        median = count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
        printf "%-22s ratio median %.4f, range %.4f-%.4f (goal <= 0.10)\n", n, median, v[1], v[count]
    }
}' "${out}/times.txt"
