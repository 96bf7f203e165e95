/*
 * Turns a cold-cache request into evictions: prepare passes its regions to the flush, which works
 * by address on x86-64 and by displacement elsewhere.
 */
#include "CacheState.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define KESTRIK_BENCH_CLFLUSH 1
#endif

namespace kestrik::bench {

const char* CachesName(Caches caches) { return caches == Caches::kWarm ? "warm" : "cold"; }

void FlushFromCaches(Region region)
{
#ifdef KESTRIK_BENCH_CLFLUSH
    constexpr std::size_t kLine = 64;
    const auto* bytes = static_cast<const uint8_t*>(region.bytes);
    for (std::size_t i = 0; i < region.size; i += kLine) {
        _mm_clflush(bytes + i);
    }
    // An unaligned region can end in a line the stride misses: 64 bytes from offset 32 reach
    // offset 95, in the second line.
    if (region.size != 0) {
        _mm_clflush(bytes + region.size - 1);
    }
    // Waits for the flushes, so they don't run on into the timed call.
    _mm_mfence();
#else
    static std::vector<uint8_t> sweep(std::size_t{256} << 20);
    for (std::size_t i = 0; i < sweep.size(); i += 64) {
        sweep[i] = static_cast<uint8_t>(sweep[i] + 1);
    }
    // Makes the compiler keep the sweep's otherwise unused stores.
    benchmark::ClobberMemory();
    (void)region;
#endif
}

void CacheState::prepare()
{
    if (caches_ == Caches::kCold) {
        for (const Region& region : regions_) {
            FlushFromCaches(region);
        }
    }
}

} // namespace kestrik::bench
