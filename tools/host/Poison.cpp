/*
 * Writes a repeating sixteen-byte pattern into a block and later looks for stretches that still
 * hold it. Both sides tie the pattern to a byte's index in the block, so a check must start at the
 * same address as the fill.
 */
#include "tools/host/Poison.h"

#include <algorithm>
#include <cstring>

namespace kestrik::host {

void fillPoison(uint8_t* block, std::size_t size)
{
    const std::size_t first = std::min(size, kPoisonPeriod);
    std::memcpy(block, kPoison, first);
    // Doubling copies of what is already there keep the phase.
    for (std::size_t done = first; done < size;) {
        // For 40 bytes the copies are 16, 16 and 8; done is a multiple of the period whenever a
        // copy starts.
        const std::size_t chunk = std::min(done, size - done);
        std::memcpy(block + done, block, chunk);
        done += chunk;
    }
}

namespace {

bool windowPoisoned(const uint8_t* block, std::size_t start, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (block[start + i] != kPoison[(start + i) % kPoisonPeriod]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool containsPoison(const uint8_t* block, std::size_t size)
{
    if (size == 0) {
        return false;
    }
    if (size < kPoisonPeriod) {
        return windowPoisoned(block, 0, size);
    }
    for (std::size_t start = 0; start + kPoisonPeriod <= size; start += kPoisonPeriod) {
        if (windowPoisoned(block, start, kPoisonPeriod)) {
            return true;
        }
    }
    // The last window is moved back to end with the block: 40 bytes are checked at 0, 16 and 24.
    return size % kPoisonPeriod != 0 && windowPoisoned(block, size - kPoisonPeriod, kPoisonPeriod);
}

} // namespace kestrik::host
