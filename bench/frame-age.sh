#!/usr/bin/env bash
# The age of the frame each cook shows (from its arrival on the camera
# thread to the cook that wrote it, on interface 10, or uploaded it, on
# interface 11), with "Newest Frame" off and on, for a camera faster than
# the host: a 90 Hz camera under a 60 Hz host and a 60 Hz camera under a
# 30 Hz host, on both interfaces (interface 11's host without its page-by-
# page watch of the buffers' writes). Each case runs REPEAT times (default
# 3), in turn, so that the machine's load weighs on all alike; prints the
# median and 99th percentile of each run.
#
#   bash bench/frame-age.sh [build folder, default build/release] [REPEAT]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release}/bin
repeat=${2:-3}
[ -x "${bin}/kestrik-run" ] || { echo "build the release preset first" >&2; exit 1; }

printf '%-9s %-22s %-12s %-5s %10s %10s\n' interface camera/host "Newest" run "median ms" "p99 ms"
for r in $(seq 1 "${repeat}"); do
  for interface in 10 11; do
    for rates in "90 60" "60 30"; do
        set -- ${rates}
        for newest in off on; do
            flag=""
            [ "${newest}" = on ] && flag="--newest-frame"
            json=$("${bin}/kestrik-run" --interface "${interface}" --no-write-tracking --seconds 5 \
                --camera-fps "$1" --rate "$2" ${flag} --json 2>/dev/null)
            median=$(printf '%s' "${json}" | python3 -c 'import json,sys; print("%.2f" % json.load(sys.stdin)["latencyMs"]["median"])')
            p99=$(printf '%s' "${json}" | python3 -c 'import json,sys; print("%.2f" % json.load(sys.stdin)["latencyMs"]["p99"])')
            printf '%-9s %-22s %-12s %-5s %10s %10s\n' "${interface}" "$1 Hz / $2 Hz" "${newest}" "${r}" "${median}" "${p99}"
        done
    done
  done
done
