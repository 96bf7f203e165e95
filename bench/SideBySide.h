// Two ways of doing the same work, timed alternately in one benchmark: the
// machine's load, which changes over milliseconds, weighs on both alike, so
// that their ratio stays steady where either time alone does not.

#ifndef KESTRIK_BENCH_SIDEBYSIDE_H
#define KESTRIK_BENCH_SIDEBYSIDE_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "CacheState.h"

namespace kestrik::bench {

inline double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Runs measured and reference once each per iteration, in turn first, each
// from the state of the caches that caches puts the buffers both use in.
// The iteration time is the measured call's (use UseManualTime). Counters:
// "ratio", the median over the iterations of measured / reference time in
// the same iteration; "measured_us" and "reference_us", the median times.
template <class Measured, class Reference>
void SideBySide(benchmark::State& state, CacheState& caches, Measured measured, Reference reference)
{
    const auto timeOnce = [&](auto& work) {
        if (caches.caches() == Caches::kWarm) {
            work();
        } else {
            caches.prepare();
        }
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        work();
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> measuredTimes;
    std::vector<double> referenceTimes;
    std::vector<double> ratios;
    bool measuredFirst = true;
    for (auto _ : state) {
        double measuredTime = 0;
        double referenceTime = 0;
        if (measuredFirst) {
            measuredTime = timeOnce(measured);
            referenceTime = timeOnce(reference);
        } else {
            referenceTime = timeOnce(reference);
            measuredTime = timeOnce(measured);
        }
        measuredFirst = !measuredFirst;
        state.SetIterationTime(measuredTime);
        measuredTimes.push_back(measuredTime);
        referenceTimes.push_back(referenceTime);
        ratios.push_back(measuredTime / referenceTime);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["measured_us"] = Median(measuredTimes) * 1e6;
    state.counters["reference_us"] = Median(referenceTimes) * 1e6;
}

} // namespace kestrik::bench

#endif // KESTRIK_BENCH_SIDEBYSIDE_H
