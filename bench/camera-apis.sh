#!/usr/bin/env bash
# Interface 11 on Vimba X against Vimba: the host thread's cost of a cook
# that shows a new frame (bench/ShownCookBench.cpp, one program per camera
# SDK) and the age of the frame each cook shows (kestrik-run's latency, from
# the frame's arrival on the camera thread to its upload; a 90 Hz camera
# under a 60 Hz host, without the host's page-by-page watch of its buffers).
# Runs each case RUNS times (default 3), the two SDKs in turn so that the
# machine's load weighs on both alike; prints each run's figures and the
# ratio Vimba X / Vimba, then the median and range of the ratio over the
# runs.
#
#   bash bench/camera-apis.sh [build folder, default build/release] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release}/bin
runs=${2:-3}
for program in kestrik_cook_bench_v11 kestrik_cook_bench_v11_vimbax kestrik-run; do
    [ -x "${bin}/${program}" ] || {
        echo "missing ${bin}/${program}: build the release preset first" >&2
        exit 1
    }
done
out=$(mktemp -d)
trap 'rm -rf "${out}"' EXIT
for run in $(seq 1 "${runs}"); do
    for api in vimba vimbax; do
        program=kestrik_cook_bench_v11
        [ "${api}" = vimbax ] && program=kestrik_cook_bench_v11_vimbax
        "${bin}/${program}" --benchmark_format=csv 2>/dev/null |
            awk -F, -v run="${run}" -v api="${api}" '$1 ~ /^"BM_ShownCook/ {
                name = $1; gsub(/"|BM_ShownCook\/|\/iterations:[0-9]+|\/manual_time/, "", name)
                print "cook:" name, run, api, $3 }' >> "${out}/figures.txt"
        for newest in off on; do
            flag=""
            [ "${newest}" = on ] && flag="--newest-frame"
            "${bin}/kestrik-run" --camera-api "${api}" --no-write-tracking --seconds 5 \
                --camera-fps 90 --rate 60 ${flag} --json 2>/dev/null |
                python3 -c 'import json, sys
s = json.load(sys.stdin)
print("age-median-ms:newest-%s %s %s %.3f" % (sys.argv[1], sys.argv[2], sys.argv[3], s["latencyMs"]["median"]))
print("age-p99-ms:newest-%s %s %s %.3f" % (sys.argv[1], sys.argv[2], sys.argv[3], s["latencyMs"]["p99"]))' \
                    "${newest}" "${run}" "${api}" >> "${out}/figures.txt"
        done
    done
done
printf "%-34s %-4s %12s %12s %8s\n" "case (cook: us)" run Vimba "Vimba X" X/Vimba
awk '
{ t[$1, $2, $3] = $4; names[$1] = 1; if ($2 > runs) runs = $2 }
END {
    for (n in names) {
        count = 0
        for (r = 1; r <= runs; ++r) {
            ratio = t[n, r, "vimba"] > 0 ? t[n, r, "vimbax"] / t[n, r, "vimba"] : 0
            printf "%-34s %-4d %12.3f %12.3f %8.3f\n", n, r, t[n, r, "vimba"], t[n, r, "vimbax"], ratio
            v[++count] = ratio
        }
        for (a = 1; a <= count; ++a) for (b = a + 1; b <= count; ++b) if (v[b] < v[a]) { x = v[a]; v[a] = v[b]; v[b] = x }
        median = count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
        printf "%-34s ratio median %.3f, range %.3f-%.3f\n", n, median, v[1], v[count]
    }
}' "${out}/figures.txt" | sort -s -k1,1
