// The pattern the host's fresh CPU blocks and buffers hold in place of their
// undefined bytes, so that a picture made of bytes no cook wrote can be told
// apart.
//
// Byte i of a block holds kPoison[i % 16]; no camera picture repeats those
// bytes at that phase for long.

#ifndef KESTRIK_TOOLS_HOST_POISON_H
#define KESTRIK_TOOLS_HOST_POISON_H

#include <cstddef>
#include <cstdint>

namespace kestrik::host {

inline constexpr std::size_t kPoisonPeriod = 16;
inline constexpr uint8_t kPoison[kPoisonPeriod] = {
    0xDE, 0xAD, 0xBE, 0xEF, 0x0B, 0xAD, 0xF0, 0x0D, 0xFE, 0xE1, 0xDE, 0xAD, 0xBA, 0xAD, 0xC0, 0xDE};

// The shortest run of pattern bytes taken as unwritten. A written byte
// equals the pattern at its place by chance (one in 256 for any byte value),
// so a shorter run cannot be told from a picture; six such bytes in a row
// come by chance once in 2^48 places. Six bytes are a pixel and a half of
// four bytes, three of two bytes, six of one byte.
inline constexpr std::size_t kPoisonRun = 6;

// Fills size bytes of a block with the pattern, from the block's start.
void fillPoison(uint8_t* block, std::size_t size);

// The bytes of a block taken as unwritten: every byte that lies in a run of
// at least kPoisonRun consecutive bytes holding the pattern at their place
// (wherever the run starts), and every byte of a block that holds the
// pattern all through, however short. phase is the pattern's place at the
// block's first byte (a block that starts phase bytes into a poisoned
// buffer).
std::size_t poisonedBytes(const uint8_t* block, std::size_t size, std::size_t phase = 0);

// Whether poisonedBytes finds any.
bool containsPoison(const uint8_t* block, std::size_t size, std::size_t phase = 0);

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_POISON_H
