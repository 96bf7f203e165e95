// The CPU blocks the host hands execute: three, unpadded, of the output size
// the host chose times the bytes per pixel of the type announced in the same
// cook.

#include <gtest/gtest.h>

#include <set>

#include "tests/host/FakeTop.h"
#include "tests/support/PluginTest.h"
#include "tools/host/PixelTypes.h"

namespace kestrik::test {
namespace {

// Fills all three blocks to their last byte (AddressSanitizer catches a block
// that is smaller) and names block 0.
void fillEveryBlock(TOP_OutputFormatSpecs* output, const OP_Inputs*)
{
    // The stride comes from the announced type, not from an argument, so this one helper serves
    // every pixel type and also a script that changes its type between cooks.
    const std::size_t bpp = host::bytesPerPixel(FakeTop::announcedOnThisThread());
    // Only block 0 is named below, but the other two are written as well: a block that is too
    // small shows itself only when something writes up to its end.
    for (void* block : output->cpuPixelData) {
        fillPattern(block, output->width, output->height, bpp);
    }
    output->newCPUPixelDataLocation = 0;
}

// The byte counts are written out by hand instead of asked from host::bytesPerPixel, which
// fillEveryBlock uses, so a wrong size there shows up as a mismatch.
struct PixelTypeCase {
    const char* name;
    OP_CPUMemPixelType type;
    std::size_t bytes;
};

class PixelTypeTest : public ::testing::TestWithParam<PixelTypeCase> { };

TEST_P(PixelTypeTest, BlocksHoldTheChosenSizeTimesTheTypesBytes)
{
    FakeScript script;
    script.pixelType = GetParam().type;
    // A small odd width makes row padding visible. With R8Fixed the block must be 5 * 3 * 1 = 15
    // bytes, whereas rows rounded up to 4 bytes would take 24.
    script.width = 5;
    script.height = 3;
    script.execute = fillEveryBlock;
    auto node = fakeNode(script);
    ASSERT_TRUE(node->create());
    const host::CookReport report = node->cook();
    EXPECT_TRUE(report.error.empty()) << report.error;
    EXPECT_EQ(report.pixelType, GetParam().type);
    EXPECT_EQ(report.blockBytes, 5 * 3 * GetParam().bytes);
    ASSERT_TRUE(report.picture);
    EXPECT_EQ(report.picture->bytes.size(), 5 * 3 * GetParam().bytes);
    // Holds because fillEveryBlock wrote block 0 to its end; a shown byte that execute left alone
    // would count as poisoned.
    EXPECT_FALSE(report.picture->poisoned);
}

INSTANTIATE_TEST_SUITE_P(HostTypes, PixelTypeTest,
    ::testing::Values(PixelTypeCase{"BGRA8Fixed", OP_CPUMemPixelType::BGRA8Fixed, 4},
        PixelTypeCase{"RGBA8Fixed", OP_CPUMemPixelType::RGBA8Fixed, 4},
        PixelTypeCase{"RGBA32Float", OP_CPUMemPixelType::RGBA32Float, 16},
        PixelTypeCase{"R8Fixed", OP_CPUMemPixelType::R8Fixed, 1},
        PixelTypeCase{"RG8Fixed", OP_CPUMemPixelType::RG8Fixed, 2},
        PixelTypeCase{"R32Float", OP_CPUMemPixelType::R32Float, 4},
        PixelTypeCase{"RG32Float", OP_CPUMemPixelType::RG32Float, 8},
        PixelTypeCase{"R16Fixed", OP_CPUMemPixelType::R16Fixed, 2},
        PixelTypeCase{"RG16Fixed", OP_CPUMemPixelType::RG16Fixed, 4},
        PixelTypeCase{"RGBA16Fixed", OP_CPUMemPixelType::RGBA16Fixed, 8},
        PixelTypeCase{"R16Float", OP_CPUMemPixelType::R16Float, 2},
        PixelTypeCase{"RG16Float", OP_CPUMemPixelType::RG16Float, 4},
        PixelTypeCase{"RGBA16Float", OP_CPUMemPixelType::RGBA16Float, 8}),
    CaseName());

TEST(BlocksTest, UnknownPixelTypeIsAnErrorAndNothingExecutes)
{
    FakeScript script;
    // The cast yields a value the host has no pixel size for, so it cannot size the blocks and
    // must give up before execute.
    script.pixelType = static_cast<OP_CPUMemPixelType>(7);
    FakeTop* top = nullptr;
    auto node = fakeNode(script, {}, &top);
    ASSERT_TRUE(node->create());
    // Taking the calls also empties the record, so the list compared after the cook holds nothing
    // from create.
    top->takeCalls();
    const host::CookReport report = node->cook();
    EXPECT_FALSE(report.executed);
    EXPECT_NE(report.error.find("memPixelType 7"), std::string::npos) << report.error;
    // The cook ends after the format question: neither execute nor any of the info calls follows.
    EXPECT_EQ(top->takeCalls(), (std::vector<std::string>{"getGeneralInfo", "getOutputFormat"}));
    EXPECT_EQ(node->counters().errors, 1U);
}

TEST(BlocksTest, ThreeDistinctBlocksSizedByTheTypeAnnouncedInTheSameCook)
{
    FakeScript script;
    // Captured by reference, so flipping it between cooks changes the type the live node
    // announces. It is declared before the node and therefore outlives it.
    bool mono = true;
    script.pixelTypeOf
        = [&mono] { return mono ? OP_CPUMemPixelType::R8Fixed : OP_CPUMemPixelType::RGBA32Float; };
    // A set merges equal pointers, so a size of 3 proves that the blocks are distinct, and the
    // separate null check rules out a missing one.
    std::set<void*> blocks;
    script.execute = [&blocks](TOP_OutputFormatSpecs* output, const OP_Inputs* inputs) {
        blocks = {output->cpuPixelData[0], output->cpuPixelData[1], output->cpuPixelData[2]};
        fillEveryBlock(output, inputs);
    };
    auto node = fakeNode(script);
    ASSERT_TRUE(node->create());
    // The type alternates, so the expected size goes 32, 512, 32, 512 bytes for the script's
    // default 8 x 4 picture. Blocks sized by the previous cook's type would be wrong in both
    // directions, and too small when the type grows.
    for (int cook = 0; cook < 4; ++cook) {
        mono = cook % 2 == 0;
        const host::CookReport report = node->cook();
        EXPECT_EQ(report.blockBytes, mono ? 8U * 4 : 8U * 4 * 16) << "cook " << cook;
        EXPECT_EQ(blocks.size(), 3U);
        EXPECT_EQ(blocks.count(nullptr), 0U);
    }
}

enum class Ask { ForSize, ForNothing };
enum class Override { None, Smaller, Larger };

// Each case pairs what the operator asks for with what the user overrides; width and height are
// the expected outcome, not an input.
struct SizeCase {
    const char* name;
    Ask ask;
    Override override;
    int32_t width; // what the host chooses
    int32_t height;
};

class OutputSizeTest : public ::testing::TestWithParam<SizeCase> { };

TEST_P(OutputSizeTest, HostChoosesTheSizeAndTheSpecsSayWhich)
{
    const SizeCase& c = GetParam();
    FakeScript script;
    script.asksForSize = c.ask == Ask::ForSize;
    // Set even when the operator asks for nothing. The 256 x 256 expected in that case shows that
    // the host then ignores these numbers.
    script.width = 64;
    script.height = 48;
    // Recorded inside execute, so that the size the operator was handed can be compared with the
    // one the host reports afterwards.
    std::pair<int32_t, int32_t> specsSize;
    script.execute = [&specsSize](TOP_OutputFormatSpecs* output, const OP_Inputs* inputs) {
        specsSize = {output->width, output->height};
        fillEveryBlock(output, inputs);
    };
    // Without an override outputSize stays unset, which leaves the choice to the request or to the
    // host's default.
    host::HostOptions options;
    if (c.override == Override::Smaller) {
        options.outputSize = host::OutputSize{20, 10};
    } else if (c.override == Override::Larger) {
        options.outputSize = host::OutputSize{100, 90};
    }
    auto node = fakeNode(script, options);
    ASSERT_TRUE(node->create());
    const host::CookReport report = node->cook();
    EXPECT_EQ(report.askedForSize, c.ask == Ask::ForSize);
    // The request is reported as it was made, even when an override wins: with OverrideSmaller it
    // still reads 64 x 48 while the picture is 20 x 10.
    if (report.askedForSize) {
        EXPECT_EQ(report.requested.width, 64);
        EXPECT_EQ(report.requested.height, 48);
    }
    EXPECT_EQ(specsSize, std::make_pair(c.width, c.height));
    EXPECT_EQ(report.width, c.width);
    EXPECT_EQ(report.height, c.height);
    // The factor 4 is the bytes per pixel of the script's default type; OverrideSmaller gives 20 *
    // 10 * 4 = 800.
    EXPECT_EQ(report.blockBytes, static_cast<std::size_t>(c.width * c.height * 4));
    EXPECT_EQ(node->shown()->width, c.width);
    EXPECT_EQ(node->shown()->height, c.height);

    // A new override applies to the very next cook on the same node, whatever the case started
    // with: 7 * 3 * 4 = 84 bytes.
    node->setOutputSize(host::OutputSize{7, 3}); // the user changes the override
    EXPECT_EQ(node->cook().blockBytes, 7U * 3 * 4);
}

// An override wins whether or not the operator asked, a request counts only without an override,
// and the default applies only when both are absent.
INSTANTIATE_TEST_SUITE_P(Choices, OutputSizeTest,
    ::testing::Values(SizeCase{"AsRequested", Ask::ForSize, Override::None, 64, 48},
        SizeCase{"OverrideSmaller", Ask::ForSize, Override::Smaller, 20, 10},
        SizeCase{"OverrideLarger", Ask::ForSize, Override::Larger, 100, 90},
        SizeCase{"NoRequestGivesTheHostsDefault", Ask::ForNothing, Override::None, 256, 256},
        SizeCase{"NoRequestWithOverride", Ask::ForNothing, Override::Smaller, 20, 10}),
    CaseName());

} // namespace
} // namespace kestrik::test
