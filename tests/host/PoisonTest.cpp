// What the host counts as bytes no cook wrote: every byte in a run of at
// least kPoisonRun bytes that still hold the pattern at their place,
// wherever the run starts, and all of a block that holds it all through.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/PluginTest.h"
#include "tools/host/Poison.h"

namespace kestrik::test {
namespace {

struct PoisonCase {
    const char* name;
    std::size_t size;
    std::size_t phase;
    std::size_t writtenFrom; // [writtenFrom, writtenTo) written, per row of rowBytes
    std::size_t writtenTo;
    std::size_t rowBytes;
    std::size_t counted;
};

class PoisonTest : public ::testing::TestWithParam<PoisonCase> { };

TEST_P(PoisonTest, CountsTheUnwrittenBytes)
{
    const PoisonCase& c = GetParam();
    std::vector<uint8_t> buffer(c.size + c.phase);
    host::fillPoison(buffer.data(), buffer.size());
    uint8_t* block = buffer.data() + c.phase;
    for (std::size_t row = 0; row * c.rowBytes < c.size; ++row) {
        for (std::size_t i = c.writtenFrom; i < c.writtenTo && row * c.rowBytes + i < c.size; ++i) {
            block[row * c.rowBytes + i] = 0x40;
        }
    }
    EXPECT_EQ(host::poisonedBytes(block, c.size, c.phase), c.counted);
    EXPECT_EQ(host::containsPoison(block, c.size, c.phase), c.counted > 0);
}

INSTANTIATE_TEST_SUITE_P(Blocks, PoisonTest,
    ::testing::Values(PoisonCase{"AllWritten", 128, 0, 0, 32, 32, 0},
        PoisonCase{"NoneWritten", 128, 0, 0, 0, 32, 128},
        // The copy that leaves the last 12 bytes of each row of 32: no 16
        // bytes of the pattern at a multiple of 16 are left, yet 48 are.
        PoisonCase{"LastTwelveOfEachRow", 128, 0, 0, 20, 32, 4 * 12},
        PoisonCase{"FirstSixOfEachRow", 128, 0, 6, 32, 32, 4 * 6},
        PoisonCase{"FiveAreNotToldFromAPicture", 128, 0, 5, 32, 32, 0},
        PoisonCase{"PhaseOfAnOffsetStart", 100, 7, 0, 18, 25, 4 * 7},
        PoisonCase{"ShortBlockAllPoison", 4, 0, 0, 0, 4, 4},
        PoisonCase{"ShortBlockWritten", 4, 0, 0, 1, 4, 0}),
    CaseName());

} // namespace
} // namespace kestrik::test
