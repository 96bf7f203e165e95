#!/usr/bin/env bash
# Runs the benchmarks the README's "Benchmarks" table reports, RUNS times
# (default 3), and prints the figures of the table: for each benchmark, the
# median over the runs of its per-run median, and the lowest and the highest
# per-run median. Each run is one invocation of each benchmark program with
# three interleaved repetitions. About five minutes on the machine the README
# describes.
#
#   bash tools/install-deps.sh --bench      # OpenCV, for the demosaic's comparison
#   cmake --preset release && cmake --build --preset release
#   bash bench/run.sh [RUNS]
#
# The raw output of every run, the machine's description and its load
# average before and after each run are kept in out/bench/<date>/.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-3}
bin=build/release/bin
for program in kestrik_bench kestrik_demosaic_bench; do
    if [ ! -x "${bin}/${program}" ]; then
        echo "missing ${bin}/${program}: build the release preset first" >&2
        exit 1
    fi
done

out="out/bench/$(date -u +%Y%m%dT%H%M%SZ)"
mkdir -p "${out}"
{
    lscpu
    echo
    uname -a
} > "${out}/machine.txt"

# The copies and the demosaic beside memcpy, alone and followed by the host's
# read; interface 11's copies (top row first) beside memcpy of the same bytes
# and, for RGB8 to BGRA, libyuv's RAWToARGB;
# the grey copy's rows a memcpy at a time; the delivery and the cook.
copy_filter='^(CopyForm|EndToEnd|CopyToHost|UploadCopy|RowOrder)/|^BM_'
common=(--benchmark_enable_random_interleaving=true --benchmark_repetitions=3
    --benchmark_report_aggregates_only=true --benchmark_color=false --benchmark_min_time=0.2)
# The demosaic's forms in a loop of their own and beside OpenCV.
demosaic_filter='^BM_Demosaic/|^BM_MemcpyOutputBytes|/vs_opencv_one_thread'


for run in $(seq 1 "${runs}"); do
    echo "run ${run} of ${runs}: load average $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "${out}/load.txt"
    "${bin}/kestrik_bench" --benchmark_filter="${copy_filter}" "${common[@]}" \
        > "${out}/kestrik_bench.${run}.txt" 2> "${out}/kestrik_bench.${run}.err"
    "${bin}/kestrik_demosaic_bench" --benchmark_filter="${demosaic_filter}" "${common[@]}" \
        > "${out}/kestrik_demosaic_bench.${run}.txt" 2> "${out}/kestrik_demosaic_bench.${run}.err"
done
echo "after: load average $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "${out}/load.txt"

# One line per benchmark and run: name, run, time, unit, ratio, measured_us,
# reference_us (the counters "-" where a benchmark has none).
for file in "${out}"/*.[0-9]*.txt; do
    run=$(basename "${file}" .txt)
    run=${run##*.}
    awk -v run="${run}" '$1 ~ /_median$/ {
        name = $1
        sub(/\/iterations:[0-9]+/, "", name)
        sub(/\/manual_time/, "", name)
        sub(/_median$/, "", name)
        ratio = "-"; measured = "-"; reference = "-"
        for (i = 2; i <= NF; ++i) {
            if ($i ~ /^ratio=/) { ratio = number(substr($i, 7)) }
            if ($i ~ /^measured_us=/) { measured = number(substr($i, 13)) }
            if ($i ~ /^reference_us=/) { reference = number(substr($i, 14)) }
        }
        print name, run, $2, $3, ratio, measured, reference
    }
    # Counters are printed with a k or M for thousands and millions.
    function number(text) {
        if (text ~ /k$/) { return substr(text, 1, length(text) - 1) * 1000 }
        if (text ~ /M$/) { return substr(text, 1, length(text) - 1) * 1000000 }
        return text
    }' "${file}"
done | sort -k1,1 -k2,2n > "${out}/medians.txt"

# The table: median and range over the runs, of the ratio for the paired
# benchmarks and of the time for the others.
awk '
function median(list, n,    i, j, t, v) {
    split(list, v, " ")
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
function range(list, n,    i, v, lo, hi) {
    split(list, v, " "); lo = v[1]; hi = v[1]
    for (i = 2; i <= n; ++i) { if (v[i] + 0 < lo + 0) lo = v[i]; if (v[i] + 0 > hi + 0) hi = v[i] }
    return shown(lo) "-" shown(hi)
}
function shown(value) { return value + 0 >= 1000 ? sprintf("%.0f", value) : sprintf("%.3g", value) }
{
    if (!($1 in count)) { order[++names] = $1 }
    count[$1]++
    unit[$1] = $4
    times[$1] = times[$1] " " $3
    if ($5 != "-") { ratios[$1] = ratios[$1] " " $5; measured[$1] = measured[$1] " " $6; reference[$1] = reference[$1] " " $7 }
}
END {
    printf "| %s | %s | %s | %s |\n", "benchmark", "ratio, median (range) over runs", "measured us", "reference us"
    printf "|---|---|---|---|\n"
    for (k = 1; k <= names; ++k) {
        n = order[k]; c = count[n]
        if (n in ratios) {
            printf "| %s | %.3f (%s) | %s | %s |\n", n, median(ratios[n], c), range(ratios[n], c), shown(median(measured[n], c)), shown(median(reference[n], c))
        } else {
            printf "| %s | time %s %s (%s) | | |\n", n, shown(median(times[n], c)), unit[n], range(times[n], c)
        }
    }
}' "${out}/medians.txt" | tee "${out}/table.md"
echo "raw output and table: ${out}"
