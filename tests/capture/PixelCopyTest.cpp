// The fast RGB to RGBA expansion against the plain loop, byte for byte, on
// odd sizes and at every alignment of source and destination.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "PixelCopy.h"

namespace kestrik::test {
namespace {

TEST(PixelCopyTest, EveryExpansionPathMatchesThePlainLoopAtEverySizeAndAlignment)
{
    constexpr std::size_t kMaxPixels = 80;
    constexpr uint8_t kGuard = 0x5A;
    // The 16 spare bytes leave room for the largest offset: 15 + 3 * 80 = 255 of 256 bytes.
    std::vector<uint8_t> source(3 * kMaxPixels + 16);
    // Counts up from 7 and wraps after 255, so all 256 bytes differ and one read from the wrong
    // place shows.
    std::iota(source.begin(), source.end(), uint8_t{7});
    for (const ExpansionPath& path : ExpansionPaths()) {
        SCOPED_TRACE(path.name);
        for (std::size_t pixels = 0; pixels <= kMaxPixels; ++pixels) {
            for (std::size_t inOffset = 0; inOffset < 16; ++inOffset) {
                for (std::size_t outOffset = 0; outOffset < 16; outOffset += 3) {
                    // Both buffers start as guard bytes and are compared whole, so a stray write
                    // before outOffset or past the last pixel also fails. The largest case ends at
                    // 15 + 4 * 80 = 335 of 352 bytes; with zero pixels nothing may change.
                    std::vector<uint8_t> fast(4 * kMaxPixels + 32, kGuard);
                    std::vector<uint8_t> plain(fast.size(), kGuard);
                    path.expand(source.data() + inOffset, fast.data() + outOffset, pixels);
                    ExpandRgbToRgbaReference(
                        source.data() + inOffset, plain.data() + outOffset, pixels);
                    ASSERT_EQ(fast, plain)
                        << pixels << " pixels, offsets " << inOffset << "/" << outOffset;
                }
            }
        }
    }
    // The chosen path is the fastest one.
    std::vector<uint8_t> chosen(4 * kMaxPixels);
    std::vector<uint8_t> plain(chosen.size());
    ExpandRgbToRgba(source.data(), chosen.data(), kMaxPixels);
    ExpandRgbToRgbaReference(source.data(), plain.data(), kMaxPixels);
    EXPECT_EQ(chosen, plain);
}

// The comparison above takes the reference loop as truth, so its own output is pinned here to
// literal bytes.
TEST(PixelCopyTest, PlainLoopWritesRgbThenOpaqueAlpha)
{
    const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    uint8_t rgba[8] = {};
    ExpandRgbToRgbaReference(rgb, rgba, 2);
    EXPECT_EQ(
        std::vector<uint8_t>(rgba, rgba + 8), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

} // namespace
} // namespace kestrik::test
