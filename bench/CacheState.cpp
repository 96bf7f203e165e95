#include "CacheState.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define KESTRIK_BENCH_CLFLUSH 1
#endif

namespace kestrik::bench {

const char* CachesName(Caches caches)
{
    switch (caches) {
    case Caches::kWarm:
        return "warm";
    case Caches::kCold:
        return "cold";
    case Caches::kFreshSource:
        return "fresh_source";
    }
    return "";
}

void FlushFromCaches(Region region)
{
#ifdef KESTRIK_BENCH_CLFLUSH
    constexpr std::size_t kLine = 64;
    const auto* bytes = static_cast<const uint8_t*>(region.bytes);
    for (std::size_t i = 0; i < region.size; i += kLine) {
        _mm_clflush(bytes + i);
    }
    if (region.size != 0) {
        _mm_clflush(bytes + region.size - 1);
    }
    _mm_mfence();
#else
    static std::vector<uint8_t> sweep(std::size_t{256} << 20);
    for (std::size_t i = 0; i < sweep.size(); i += 64) {
        sweep[i] = static_cast<uint8_t>(sweep[i] + 1);
    }
    benchmark::ClobberMemory();
    (void)region;
#endif
}

CacheState::CacheState(Caches caches, Region source, Region destination)
    : caches_(caches)
    , source_(source)
    , destination_(destination)
{
    if (caches_ != Caches::kFreshSource) {
        return;
    }
    writer_ = std::thread([this] {
        int seen = 0;
        for (;;) {
            int round = request_.load(std::memory_order_acquire);
            while (round == seen) {
                std::this_thread::yield();
                round = request_.load(std::memory_order_acquire);
            }
            if (round < 0) {
                return;
            }
            seen = round;
            writeSource(round);
            done_.store(round, std::memory_order_release);
        }
    });
}

CacheState::~CacheState()
{
    if (writer_.joinable()) {
        request_.store(-1, std::memory_order_release);
        writer_.join();
    }
}

// Ordinary stores, a word at a time, so that the lines stay in the writer's
// cache (a library fill may bypass it for large sizes).
void CacheState::writeSource(int round)
{
    auto* bytes = static_cast<uint8_t*>(source_.bytes);
    const uint64_t pattern = 0x0101010101010101ULL * static_cast<uint8_t>(round);
    std::size_t i = 0;
    for (; i + 8 <= source_.size; i += 8) {
        const uint64_t word = pattern ^ i;
        std::memcpy(bytes + i, &word, 8);
    }
    for (; i < source_.size; ++i) {
        bytes[i] = static_cast<uint8_t>(round);
    }
    benchmark::ClobberMemory();
}

void CacheState::prepare()
{
    switch (caches_) {
    case Caches::kWarm:
        return;
    case Caches::kCold:
        FlushFromCaches(source_);
        FlushFromCaches(destination_);
        return;
    case Caches::kFreshSource:
        FlushFromCaches(destination_);
        request_.store(++round_, std::memory_order_release);
        while (done_.load(std::memory_order_acquire) != round_) {
            std::this_thread::yield();
        }
        return;
    }
}

} // namespace kestrik::bench
