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

// Eight pattern bytes from place p, for the word compare below.
uint64_t patternWord(std::size_t p)
{
    uint8_t bytes[8];
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[i] = kPoison[(p + i) % kPoisonPeriod];
    }
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Whether some byte of the word is zero.
bool hasZeroByte(uint64_t x)
{
    return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
}

} // namespace

std::size_t poisonedBytes(const uint8_t* block, std::size_t size, std::size_t phase)
{
    phase %= kPoisonPeriod;
    std::size_t counted = 0;
    std::size_t run = 0; // pattern bytes in a row, ending just before i
    const auto endRun = [&counted, &run] {
        if (run >= kPoisonRun) {
            counted += run;
        }
        run = 0;
    };
    // Eight bytes at a time: a word with no byte at its pattern value ends
    // the run there (most words of a written picture).
    const uint64_t words[2] = {patternWord(phase), patternWord(phase + 8)};
    std::size_t i = 0;
    while (i < size) {
        if (i + 8 <= size) {
            uint64_t word = 0;
            std::memcpy(&word, block + i, sizeof word);
            const uint64_t difference = word ^ words[(i / 8) % 2];
            if (difference == 0) {
                run += 8;
                i += 8;
                continue;
            }
            if (!hasZeroByte(difference)) {
                endRun();
                i += 8;
                continue;
            }
        }
        const std::size_t end = std::min(size, i + 8);
        for (; i < end; ++i) {
            if (block[i] == kPoison[(phase + i) % kPoisonPeriod]) {
                ++run;
            } else {
                endRun();
            }
        }
    }
    if (run == size && size > 0) {
        return size; // all of a block shorter than a run
    }
    endRun();
    return counted;
}

bool containsPoison(const uint8_t* block, std::size_t size, std::size_t phase)
{
    return poisonedBytes(block, size, phase) > 0;
}

} // namespace kestrik::host
