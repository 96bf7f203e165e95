// The state of the caches a timed call starts from, for benchmarks that
// measure memory-bound work on a source and a destination buffer.

#ifndef KESTRIK_BENCH_CACHESTATE_H
#define KESTRIK_BENCH_CACHESTATE_H

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace kestrik::bench {

enum class Caches {
    // As the same call left them: it has just run once, untimed, on the same
    // buffers (the steady state of a loop doing nothing else).
    kWarm,
    // Both buffers written back and evicted from every cache level: a host
    // block not touched since the cook before, a frame that arrived a while
    // ago.
    kCold,
};

const char* CachesName(Caches caches);

struct Region {
    void* bytes;
    std::size_t size;
};

// Writes back and evicts every cache line of the region: clflush on x86;
// elsewhere a sweep through a buffer far larger than the caches, which
// evicts most of them.
void FlushFromCaches(Region region);

// Puts the buffers a timed call uses (its source, its destination and,
// where the benchmark reads the destination afterwards, the buffer it reads
// it into) into a state of the caches before each timed call (kWarm needs
// the call itself, which the caller makes).
class CacheState {
public:
    CacheState(Caches caches, std::initializer_list<Region> regions)
        : caches_(caches)
        , regions_(regions)
    { }

    Caches caches() const { return caches_; }
    void prepare();

private:
    const Caches caches_;
    const std::vector<Region> regions_;
};

} // namespace kestrik::bench

#endif // KESTRIK_BENCH_CACHESTATE_H
