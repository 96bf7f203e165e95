// The three CPU blocks the host hands one cook, and the output record that
// points at them.
//
// A block is exactly width * height * bytes per pixel, unpadded, of the size
// the host chose and the pixel type announced in the same cook. A fresh
// block holds the poison pattern (its content is undefined in the host). A
// block whose size no longer fits is replaced by a fresh one; so is the block
// a cook names, once the host has taken it. Each replacement is a new
// allocation, so an operator that touches a block after naming it writes
// into freed memory. The blocks a cook did not name keep their bytes until
// the next execute.
//
// Thread context: one cook at a time.

#ifndef KESTRIK_TOOLS_HOST_CPUBLOCKS_H
#define KESTRIK_TOOLS_HOST_CPUBLOCKS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/v10/TOP_CPlusPlusBase.h"

namespace kestrik::host {

class CpuBlocks {
public:
    static constexpr int kBlocks = 3;

    // Makes every block width * height * bpp bytes, and a fresh record for
    // the next execute: that size, the three blocks, location -1.
    void prepare(int32_t width, int32_t height, std::size_t bpp);

    ::TOP_OutputFormatSpecs* specs() { return specs_.get(); }
    const std::vector<uint8_t>& block(int index) const
    {
        return *blocks_[static_cast<std::size_t>(index)];
    }
    std::size_t blockBytes() const { return bytes_; }

    // Gives the block to the caller and puts a fresh one in its place.
    std::unique_ptr<std::vector<uint8_t>> take(int index);

private:
    std::unique_ptr<std::vector<uint8_t>> fresh() const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::size_t bytes_ = 0;
    std::unique_ptr<std::vector<uint8_t>> blocks_[kBlocks];
    std::unique_ptr<::TOP_OutputFormatSpecs> specs_;
};

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_CPUBLOCKS_H
