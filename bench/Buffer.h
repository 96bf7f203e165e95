// Page-aligned bytes for the memory-bound benchmarks, every page touched, as
// a host or a camera runtime would hand them over.

#ifndef KESTRIK_BENCH_BUFFER_H
#define KESTRIK_BENCH_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CacheState.h"

namespace kestrik::bench {

class Buffer {
public:
    explicit Buffer(std::size_t size)
        : storage_(size + kPage)
        , bytes_(storage_.data()
              + (kPage - reinterpret_cast<std::uintptr_t>(storage_.data()) % kPage) % kPage)
        , size_(size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            bytes_[i] = static_cast<uint8_t>(i * 7 + i / 4096);
        }
    }
    uint8_t* bytes() { return bytes_; }
    std::size_t size() const { return size_; }
    Region region() { return {bytes_, size_}; }

private:
    static constexpr std::size_t kPage = 4096;
    std::vector<uint8_t> storage_;
    uint8_t* bytes_;
    std::size_t size_;
};

} // namespace kestrik::bench

#endif // KESTRIK_BENCH_BUFFER_H
