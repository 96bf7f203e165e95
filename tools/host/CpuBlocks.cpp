/*
 * Keeps three poison-filled pixel blocks, rebuilds the output record around them for each execute,
 * and swaps in a new block when one is taken.
 */
#include "tools/host/CpuBlocks.h"

#include <utility>

#include "tools/host/Poison.h"

namespace kestrik::host {

std::unique_ptr<std::vector<uint8_t>> CpuBlocks::fresh() const
{
    auto block = std::make_unique<std::vector<uint8_t>>(bytes_);
    fillPoison(block->data(), block->size());
    return block;
}

void CpuBlocks::prepare(int32_t width, int32_t height, std::size_t bpp)
{
    const std::size_t bytes
        = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bpp;
    // Only the byte count decides: 4x2 to 2x4 at 4 bytes keeps the 32-byte blocks and their
    // content. The null test covers a first call with 0 bytes.
    if (bytes != bytes_ || !blocks_[0]) {
        bytes_ = bytes;
        for (auto& block : blocks_) {
            block = fresh();
        }
    }
    width_ = width;
    height_ = height;
    // A new record every cook: what the last execute left in it is gone.
    specs_.reset(new TOP_OutputFormatSpecs{
        width_, height_, {}, {blocks_[0]->data(), blocks_[1]->data(), blocks_[2]->data()}, -1, {}});
}

std::unique_ptr<std::vector<uint8_t>> CpuBlocks::take(int index)
{
    // Allocated before the swap, so a failed allocation leaves the slot as it was.
    std::unique_ptr<std::vector<uint8_t>> taken = fresh();
    std::swap(taken, blocks_[static_cast<std::size_t>(index)]);
    return taken;
}

} // namespace kestrik::host
