// The state of the caches a timed call starts from, for benchmarks that
// measure memory-bound work on a source and a destination buffer.

#ifndef KESTRIK_BENCH_CACHESTATE_H
#define KESTRIK_BENCH_CACHESTATE_H

#include <atomic>
#include <cstddef>
#include <thread>

namespace kestrik::bench {

enum class Caches {
    // As the same call left them: it has just run once, untimed, on the same
    // buffers (the steady state of a loop doing nothing else).
    kWarm,
    // Both buffers written back and evicted from every cache level: a host
    // block not touched since the cook before, a frame that arrived a while
    // ago.
    kCold,
    // The source just written by another thread, as the camera thread writes
    // a frame, so that its lines sit in another core's cache; the
    // destination evicted, as for kCold.
    kFreshSource,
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

// Puts source and destination into a state of the caches before each timed
// call (kWarm needs the call itself, which the caller makes). For
// kFreshSource it owns the thread that writes the source.
class CacheState {
public:
    CacheState(Caches caches, Region source, Region destination);
    ~CacheState();
    CacheState(const CacheState&) = delete;
    CacheState& operator=(const CacheState&) = delete;

    Caches caches() const { return caches_; }
    // Caller's thread; returns once the state is reached.
    void prepare();

private:
    void writeSource(int round);

    const Caches caches_;
    const Region source_;
    const Region destination_;
    // Requests to the writer: a round number, -1 to end. done_ is the last
    // round written.
    std::atomic<int> request_{0};
    std::atomic<int> done_{0};
    int round_ = 0;
    std::thread writer_;
};

} // namespace kestrik::bench

#endif // KESTRIK_BENCH_CACHESTATE_H
