// Why a grey copy with its rows reversed loses to memcpy from cold caches:
// 1280 x 1024 bytes copied a row at a time by memcpy, in each order of the
// rows, beside memcpy of the whole buffer on the same buffers, from warm and
// cold caches. (The copy's own loops in the same orders, with and without
// fetching ahead, are the "CopyForm/Mono8" benchmarks.)

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "Buffer.h"
#include "CacheState.h"
#include "SideBySide.h"

namespace {

using kestrik::bench::Buffer;
using kestrik::bench::Caches;
using kestrik::bench::CacheState;

constexpr std::size_t kWidth = 1280;
constexpr std::size_t kHeight = 1024;

enum class Order {
    // Row r into row r: both buffers in memory order, a call a row.
    kMemoryOrder,
    // Host rows in memory order, camera rows from the last (the grey copy
    // as it was: host row r from camera row height - 1 - r).
    kCameraRowsFromLast,
    // Camera rows in memory order, host rows from the last.
    kHostRowsFromLast,
};

const char* NameOf(Order order)
{
    switch (order) {
    case Order::kMemoryOrder:
        return "memory_order";
    case Order::kCameraRowsFromLast:
        return "camera_rows_from_last";
    case Order::kHostRowsFromLast:
        return "host_rows_from_last";
    }
    return "";
}

void RowsAgainstMemcpy(benchmark::State& state, Order order, Caches caches)
{
    Buffer camera(kWidth * kHeight);
    Buffer host(kWidth * kHeight);
    CacheState cacheState(caches, {camera.region(), host.region()});
    kestrik::bench::SideBySide(
        state, cacheState,
        [&] {
            for (std::size_t y = 0; y < kHeight; ++y) {
                const std::size_t from = order == Order::kCameraRowsFromLast ? kHeight - 1 - y : y;
                const std::size_t to = order == Order::kHostRowsFromLast ? kHeight - 1 - y : y;
                std::memcpy(host.bytes() + to * kWidth, camera.bytes() + from * kWidth, kWidth);
            }
            benchmark::DoNotOptimize(host.bytes());
        },
        [&] {
            std::memcpy(host.bytes(), camera.bytes(), kWidth * kHeight);
            benchmark::DoNotOptimize(host.bytes());
        });
}

const bool kRegistered = [] {
    for (const Caches caches : {Caches::kWarm, Caches::kCold}) {
        for (const Order order :
            {Order::kMemoryOrder, Order::kCameraRowsFromLast, Order::kHostRowsFromLast}) {
            const std::string name = std::string("RowOrder/Mono8/memcpy_per_row/") + NameOf(order)
                + "/" + kestrik::bench::CachesName(caches) + "/vs_memcpy";
            benchmark::RegisterBenchmark(name.c_str(), RowsAgainstMemcpy, order, caches)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(100);
        }
    }
    return true;
}();

} // namespace
