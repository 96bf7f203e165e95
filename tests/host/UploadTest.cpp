// The host's upload after execute: the block named is read with its first
// row at the bottom of the picture shown and replaced by a fresh block that
// holds poison; -1 keeps the last picture; any other value is an error on
// the node.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/host/FakeTop.h"
#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

// Runs one step per cook: cook() stores the step, and the scripted execute first copies the record
// into seen_ and then runs it.
class UploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Width and height differ, so swapping them cannot go unnoticed.
        script_.width = 6;
        script_.height = 4;
        script_.execute = [this](TOP_OutputFormatSpecs* output, const OP_Inputs*) {
            // Copied before the step can change it, so the location is the one the host set. The
            // block pointers are copied as addresses only, and those of a replaced block are good
            // for comparing, not for reading.
            seen_.push_back(*output);
            if (step_) {
                step_(output);
            }
        };
        node_ = fakeNode(script_);
        ASSERT_TRUE(node_->create());
    }

    // The next cook does this in execute.
    host::CookReport cook(std::function<void(TOP_OutputFormatSpecs*)> step)
    {
        step_ = std::move(step);
        return node_->cook();
    }

    // The block written and the location named are separate, so a test can write one and name
    // something else. The 4 is the pixel size of RGBA8Fixed, the type the script announces by
    // default.
    static std::function<void(TOP_OutputFormatSpecs*)> writeAndName(int block, int name)
    {
        return [block, name](TOP_OutputFormatSpecs* output) {
            fillPattern(output->cpuPixelData[block], output->width, output->height, 4);
            output->newCPUPixelDataLocation = name;
        };
    }

    static std::function<void(TOP_OutputFormatSpecs*)> nameOnly(int name)
    {
        return [name](TOP_OutputFormatSpecs* output) { output->newCPUPixelDataLocation = name; };
    }

    // The shown picture is the pattern with the block's first row at the bottom.
    static void expectPatternUpright(const host::ShownPicture& shown)
    {
        ASSERT_EQ(shown.width, 6);
        ASSERT_EQ(shown.height, 4);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                for (std::size_t b = 0; b < 4; ++b) {
                    // Block row 0 is compared with picture row 3, the bottom one.
                    ASSERT_EQ(shown.pixel(x, 3 - y)[b], pixelPattern(x, y, b))
                        << "block pixel (" << x << ", " << y << ") byte " << b;
                }
            }
        }
    }

    // Declared before node_ so that it outlives the node, whose instance refers to it.
    FakeScript script_;
    std::unique_ptr<host::HostEmulator> node_;
    std::function<void(TOP_OutputFormatSpecs*)> step_;
    std::vector<TOP_OutputFormatSpecs> seen_; // the record as each execute began
};

TEST_F(UploadTest, NamedBlockIsShownWithItsFirstRowAtTheBottom)
{
    // Block 1 and not 0, so a host that always read the first block would show poison here.
    const host::CookReport report = cook(writeAndName(1, 1));
    EXPECT_TRUE(report.uploaded);
    EXPECT_EQ(report.location, 1);
    EXPECT_FALSE(node_->shown()->poisoned);
    expectPatternUpright(*node_->shown());
    EXPECT_EQ(node_->counters().uploads, 1U);
    EXPECT_EQ(node_->counters().lastLocation, 1);
}

TEST_F(UploadTest, LocationIsMinusOneAsEveryExecuteStarts)
{
    cook(writeAndName(2, 2));
    // The first cook left 2 in its record, so the second start shows that the host resets the
    // value and does not carry it over.
    cook(nameOnly(-1));
    ASSERT_EQ(seen_.size(), 2U);
    EXPECT_EQ(seen_[0].newCPUPixelDataLocation, -1);
    EXPECT_EQ(seen_[1].newCPUPixelDataLocation, -1);
}

TEST_F(UploadTest, NamingABlockWithoutWritingItShowsPoison)
{
    const host::CookReport report = cook(nameOnly(0));
    ASSERT_TRUE(report.picture);
    EXPECT_TRUE(report.picture->poisoned);
    EXPECT_TRUE(node_->shown()->poisoned);
    EXPECT_EQ(node_->counters().poisonedUploads, 1U);
}

TEST_F(UploadTest, LeavingOneRowUnwrittenShowsPoison)
{
    const host::CookReport report = cook([](TOP_OutputFormatSpecs* output) {
        // Fills 3 of the 4 rows and leaves the last 24 bytes as they came, so the host has to look
        // at the whole block and not just at its start.
        fillPattern(output->cpuPixelData[0], output->width, output->height - 1, 4);
        output->newCPUPixelDataLocation = 0;
    });
    EXPECT_TRUE(report.picture->poisoned);
}

TEST_F(UploadTest, NamedBlockIsReplacedByAFreshPoisonedOne)
{
    cook(writeAndName(1, 1));
    // Names block 1 again without writing. Had the host handed back the old block, the first
    // cook's pattern would still be in it and would be shown as a good picture.
    const host::CookReport report = cook(nameOnly(1));
    ASSERT_EQ(seen_.size(), 2U);
    EXPECT_NE(seen_[1].cpuPixelData[1], seen_[0].cpuPixelData[1]);
    EXPECT_TRUE(report.picture->poisoned);
}

TEST_F(UploadTest, BlocksNotNamedKeepTheirBytesUntilTheNextExecute)
{
    // Block 2 is written but block 0 is named, so only block 0 is replaced. The next cook names
    // block 2 without touching it and must show the pattern left here.
    cook([](TOP_OutputFormatSpecs* output) {
        fillPattern(output->cpuPixelData[2], output->width, output->height, 4);
        fillPattern(output->cpuPixelData[0], output->width, output->height, 4);
        output->newCPUPixelDataLocation = 0;
    });
    const host::CookReport report = cook(nameOnly(2));
    EXPECT_EQ(seen_[1].cpuPixelData[2], seen_[0].cpuPixelData[2]);
    EXPECT_FALSE(report.picture->poisoned);
    expectPatternUpright(*node_->shown());
}

TEST_F(UploadTest, MinusOneKeepsTheLastPicture)
{
    cook(writeAndName(0, 0));
    // Holding the pointer keeps the first picture alive, so the comparison below means the same
    // picture and not a new one at a reused address.
    const std::shared_ptr<const host::ShownPicture> first = node_->shown();
    const host::CookReport report = cook([](TOP_OutputFormatSpecs* output) {
        std::memset(output->cpuPixelData[0], 0, 6 * 4 * 4); // written, but not named
    });
    EXPECT_FALSE(report.uploaded);
    EXPECT_FALSE(report.picture);
    EXPECT_EQ(node_->shown(), first);
    // The picture still carries the number of the cook that made it, the first.
    EXPECT_EQ(node_->shown()->cook, 1U);
    EXPECT_EQ(node_->counters().uploads, 1U);
    EXPECT_EQ(node_->counters().errors, 0U);
}

// UploadTest is already a test fixture, so only the parameter interface is added to it;
// TestWithParam would bring in a second ::testing::Test base.
class BadLocationTest : public UploadTest, public ::testing::WithParamInterface<int32_t> { };

TEST_P(BadLocationTest, IsAnErrorOnTheNodeAndKeepsTheLastPicture)
{
    cook(writeAndName(0, 0));
    // Block 0 is written in full, so the location is the only thing wrong with this cook.
    const host::CookReport report = cook(writeAndName(0, GetParam()));
    EXPECT_FALSE(report.uploaded);
    EXPECT_NE(report.error.find("newCPUPixelDataLocation is " + std::to_string(GetParam())),
        std::string::npos)
        << report.error;
    EXPECT_EQ(node_->counters().errors, 1U);
    EXPECT_EQ(node_->shown()->cook, 1U);
    // A third, correct cook comes back without an error, so the bad value does not stick to the
    // node.
    EXPECT_TRUE(cook(writeAndName(0, 0)).error.empty()) << "the error lasts one cook";
}

// The blocks used in these tests are 0 to 2 and -1 means no upload, so 3 and -2 are the nearest
// values outside, and 100 lies far beyond.
INSTANTIATE_TEST_SUITE_P(Values, BadLocationTest, ::testing::Values(3, -2, 100));

} // namespace
} // namespace kestrik::test
