// The pattern the host's fresh CPU blocks hold in place of their undefined
// bytes, so that a picture made of bytes no cook wrote can be told apart.
//
// Byte i of a block holds kPoison[i % 16]; no camera picture repeats those
// sixteen bytes at that phase.

#ifndef KESTRIK_TOOLS_HOST_POISON_H
#define KESTRIK_TOOLS_HOST_POISON_H

#include <cstddef>
#include <cstdint>

namespace kestrik::host {

inline constexpr std::size_t kPoisonPeriod = 16;
inline constexpr uint8_t kPoison[kPoisonPeriod] = {
    0xDE, 0xAD, 0xBE, 0xEF, 0x0B, 0xAD, 0xF0, 0x0D, 0xFE, 0xE1, 0xDE, 0xAD, 0xBA, 0xAD, 0xC0, 0xDE};

// Fills size bytes of a block with the pattern, from the block's start.
void fillPoison(uint8_t* block, std::size_t size);

// Whether some sixteen bytes of the block still hold the pattern at their
// place: every byte of a block is looked at in some such window, so a cook
// that left any run of sixteen bytes unwritten is caught. A block shorter
// than the period is poisoned only when all of it is.
bool containsPoison(const uint8_t* block, std::size_t size);

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_POISON_H
