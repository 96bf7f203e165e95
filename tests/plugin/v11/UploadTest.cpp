// Interface 11's own: what each cook uploads (the texture's size and format,
// rows top first), the host buffers the node creates and what becomes of
// each, and where the copy runs. Every behaviour the two interfaces share is
// tested on both by the other suites.

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "tests/support/PluginTest.h"
#include "tools/host/Values11.h"

namespace kestrik::test {
namespace {

using sim::FeatureFamily;
using sim::PixelFormat;
using sim::StepResult;
namespace values = host::values11;

// Every buffer the node created is uploaded, returned or released, and none
// is alive unless the host holds it.
void expectEveryBufferAccountedFor(const host::HostCounters& counters)
{
    EXPECT_EQ(counters.buffersCreated,
        counters.buffersUploaded + counters.buffersReturned + counters.buffersReleased
            + counters.buffersAlive);
    EXPECT_EQ(counters.writesAfterUpload, 0U);
    EXPECT_EQ(counters.uploadsOutsideExecute, 0U);
    EXPECT_EQ(counters.returnsOffCookThread, 0U);
    EXPECT_EQ(counters.uploadsWrittenOnCookThread, 0U) << "execute copied a frame";
}

struct FormatCase {
    const char* name;
    sim::CameraSpec (*camera)();
    const char* format; // "Format"
    PixelFormat shown; // the camera's format of the frames shown
    int32_t uploaded; // the format's number, as the host knows it
    uint32_t width;
    uint32_t height;
};

sim::CameraSpec gigeColour()
{
    sim::CameraSpec spec = sim::CameraSpec::gige(sim::Sensor::Colour);
    spec.width = 1936;
    spec.height = 1216;
    spec.frameRate = 0.0;
    return spec;
}

sim::CameraSpec usbGrey()
{
    sim::CameraSpec spec = sim::CameraSpec::usb(sim::Sensor::Mono);
    spec.width = 1280;
    spec.height = 1024;
    spec.frameRate = 0.0;
    return spec;
}

sim::CameraSpec basicColour()
{
    sim::CameraSpec spec = steppedCamera();
    spec.width = 640;
    spec.height = 480;
    return spec;
}

class UploadFormatTest : public PluginTest, public ::testing::WithParamInterface<FormatCase> { };

TEST_P(UploadFormatTest, TextureIsTheFrameInItsFormatTopRowFirst)
{
    const FormatCase& c = GetParam();
    simulator().addCamera(c.camera());
    create();
    host_->setParameter(kParFormat, std::string(c.format));
    cook(); // stops capture for the format asked for
    cook(); // and starts it
    ASSERT_TRUE(top_->capturing());
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    ASSERT_TRUE(cooked_.upload.has_value());
    const host::UploadInfoReport& upload = *cooked_.upload;
    EXPECT_EQ(upload.pixelFormat, c.uploaded);
    EXPECT_EQ(upload.width, c.width);
    EXPECT_EQ(upload.height, c.height);
    EXPECT_EQ(upload.depth, 1U);
    EXPECT_EQ(upload.texDim, values::texDim::k2D);
    EXPECT_EQ(upload.firstPixel, values::firstPixel::kTopLeft);
    EXPECT_EQ(upload.bufferOffset, 0U);
    EXPECT_EQ(upload.colorBufferIndex, 0);
    const uint64_t frame = simulator().counts(0).produced - 1;
    if (isBayer(c.shown)) {
        EXPECT_EQ(bayerSitesDifference(shown(), frame, c.width, c.height, c.shown), "");
    } else if (c.uploaded == values::pixelFormat::kMono16Fixed) {
        // Two-byte grey pictures: GreyDepthTest, on both interfaces.
        EXPECT_EQ(shown().pixelType, OP_CPUMemPixelType::R16Fixed);
    } else {
        EXPECT_EQ(showsFrame(frame, c.shown, c.width, c.height), "");
    }
    expectEveryBufferAccountedFor(host_->counters());
}

INSTANTIATE_TEST_SUITE_P(Formats, UploadFormatTest,
    ::testing::Values(FormatCase{"GigeColour", gigeColour, "Auto", PixelFormat::Rgb8Packed,
                          values::pixelFormat::kBGRA8Fixed, 1936, 1216},
        FormatCase{"GigeBayer", gigeColour, "Bayer", PixelFormat::BayerRG8,
            values::pixelFormat::kBGRA8Fixed, 1936, 1216},
        FormatCase{"UsbMono8", usbGrey, "Mono", PixelFormat::Mono8,
            values::pixelFormat::kMono8Fixed, 1280, 1024},
        FormatCase{"UsbMono16", usbGrey, "Mono16", PixelFormat::Mono16,
            values::pixelFormat::kMono16Fixed, 1280, 1024},
        // A camera without "Width" and "Height": the frame's own size.
        FormatCase{"BasicColour", basicColour, "Auto", PixelFormat::Rgb8Packed,
            values::pixelFormat::kBGRA8Fixed, 640, 480}),
    CaseName());

class UploadTest : public PluginTest {
protected:
    void startStepped()
    {
        simulator().addCamera(steppedCamera());
        create();
        cook();
        lines();
    }
};

TEST_F(UploadTest, CustomRegionIsUploadedAtItsSize)
{
    simulator().addCamera(gigeColour());
    create();
    host_->setParameter(kParRegion, std::string("Custom"));
    host_->setParameter(kParWidth, 800);
    host_->setParameter(kParHeight, 600);
    host_->setParameter(kParOffsetx, 16);
    host_->setParameter(kParOffsety, 8);
    cook(); // stops capture for the region
    cook(); // and starts it
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.upload.has_value());
    EXPECT_EQ(cooked_.upload->width, 800U);
    EXPECT_EQ(cooked_.upload->height, 600U);
    EXPECT_EQ(cooked_.width, 800);
    EXPECT_EQ(cooked_.height, 600);
}

TEST_F(UploadTest, NoUploadWithoutANewFrame)
{
    startStepped();
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    const uint64_t uploads = host_->counters().uploads;
    for (int i = 0; i < 3; ++i) {
        cook();
        EXPECT_FALSE(cooked_.uploaded);
        EXPECT_FALSE(cooked_.upload.has_value());
    }
    EXPECT_EQ(host_->counters().uploads, uploads);
    EXPECT_EQ(showsFrame(0), "") << "the host keeps the last texture";
}

// Across everything that ends a capture, each buffer meets one end, and none
// outlives the node.
TEST_F(UploadTest, EveryBufferIsUploadedReturnedOrReleasedOnce)
{
    startStepped();
    const auto frameAndCook = [this] {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
        EXPECT_TRUE(cooked_.uploaded);
    };
    frameAndCook();
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    top_->settle(); // a frame copied, waiting
    cook(0); // stop: the waiting buffer is not shown
    EXPECT_FALSE(cooked_.uploaded);
    cook(1);
    frameAndCook();
    resetAndWait();
    cook();
    frameAndCook();
    simulator().unplug(0);
    simulator().waitForListNotifications();
    cook(); // lets the camera go
    cook();
    simulator().plug(0);
    simulator().waitForListNotifications();
    cook(); // takes it again
    frameAndCook();
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    top_->settle();
    destroy();
    const host::HostCounters counters = host_->counters();
    EXPECT_EQ(counters.buffersAlive, 0U);
    EXPECT_EQ(counters.buffersHeldAfterDestroy, 0U) << host_->error();
    expectEveryBufferAccountedFor(counters);
}

// Frames keep coming without a cook. "Newestframe" off: one buffer waits,
// holding the first frame after the last upload, and the frames that arrived
// before that upload are not shown by a later cook. On: at most two filled
// buffers wait, and the cook shows the newest.
struct WaitingCase {
    const char* name;
    bool newest;
    uint64_t shown; // of frames 0 to 4
    uint64_t buffers; // at most made for them
};

class WaitingBuffersTest : public UploadTest, public ::testing::WithParamInterface<WaitingCase> { };

TEST_P(WaitingBuffersTest, TheFrameShownAndTheBuffersFilled)
{
    const WaitingCase& c = GetParam();
    startStepped();
    host_->setParameter(kParNewestframe, c.newest ? 1.0 : 0.0);
    cook();
    const uint64_t created = host_->counters().buffersCreated;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        ASSERT_TRUE(top_->settle());
    }
    EXPECT_LE(host_->counters().buffersCreated - created, c.buffers);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(c.shown), "");
    // Nothing arrived since: nothing new to show, in either mode.
    cook();
    EXPECT_FALSE(cooked_.uploaded) << "a frame from before the upload was shown";
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(5), "");
    expectEveryBufferAccountedFor(host_->counters());
    EXPECT_EQ(simulator().framesOutside(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, WaitingBuffersTest,
    ::testing::Values(
        WaitingCase{"FirstAfterTheLastShown", false, 0, 1}, WaitingCase{"Newest", true, 4, 3}),
    CaseName());

// "Newestframe" on: a newer frame of another size (a region changed while
// streaming) arrives while the copy thread asks the host for the buffer of
// the frame it measured. That buffer holds the frame measured; the newer one
// is copied into one of its own size, and the cook shows it whole.
TEST_F(UploadTest, FrameArrivingWhileItsPredecessorsBufferIsMadeIsNotCutIntoIt)
{
    std::atomic<bool> stepped{false};
    hostOptions_.grantBuffer = [&stepped](uint64_t) {
        if (!stepped.exchange(true)) {
            EXPECT_EQ(simulator().step(0), StepResult::Delivered);
        }
        return host::BufferGrant::Give;
    };
    startStepped();
    host_->setParameter(kParNewestframe, 1.0);
    cook();
    sim::FrameFault smaller;
    smaller.width = 640;
    smaller.height = 480;
    ASSERT_EQ(simulator().step(0, smaller), StepResult::Delivered);
    cook();
    ASSERT_TRUE(stepped.load());
    ASSERT_TRUE(cooked_.upload.has_value());
    EXPECT_EQ(cooked_.upload->width, 1280U);
    EXPECT_EQ(cooked_.upload->height, 1024U);
    EXPECT_EQ(showsFrame(1), "");
    EXPECT_EQ(simulator().framesOutside(0), 0);
    expectEveryBufferAccountedFor(host_->counters());
}

// Buffers of one size are made once and reused.
TEST_F(UploadTest, BuffersAreReused)
{
    startStepped();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(simulator().step(0), StepResult::Delivered);
        cook();
        ASSERT_TRUE(cooked_.uploaded);
    }
    // Each upload hands its buffer to the host; the host's returned buffers
    // make the next ones.
    const host::HostCounters counters = host_->counters();
    EXPECT_EQ(counters.buffersUploaded, 20U);
    expectEveryBufferAccountedFor(counters);
}

struct GrantCase {
    const char* name;
    host::BufferGrant grant;
};

class RefusedBufferTest : public UploadTest, public ::testing::WithParamInterface<GrantCase> { };

TEST_P(RefusedBufferTest, NoUploadThenTheNextFrameTriesAgain)
{
    bool give = false;
    const host::BufferGrant refusal = GetParam().grant;
    hostOptions_.grantBuffer
        = [&give, refusal](uint64_t) { return give ? host::BufferGrant::Give : refusal; };
    startStepped();
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_FALSE(cooked_.uploaded);
    EXPECT_TRUE(top_->capturing());
    EXPECT_EQ(simulator().framesOutside(0), 0) << "the refused frame was not given back";
    give = true;
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    ASSERT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(1), "");
    destroy();
    expectEveryBufferAccountedFor(host_->counters());
    EXPECT_EQ(host_->counters().buffersAlive, 0U);
}

INSTANTIATE_TEST_SUITE_P(Grants, RefusedBufferTest,
    ::testing::Values(GrantCase{"Empty", host::BufferGrant::Empty},
        GrantCase{"Smaller", host::BufferGrant::Smaller}),
    CaseName());

// "Camera" lists the cameras there, from the list the node keeps: each ID
// with its serial number, model and state.
TEST_F(UploadTest, CameraMenuFollowsTheCamerasThere)
{
    sim::CameraSpec first = steppedCamera();
    first.id = "DEV_A";
    first.serialNumber = "A1";
    first.model = "Model A";
    sim::CameraSpec second = steppedCamera();
    second.id = "DEV_B";
    second.serialNumber = "B2";
    second.model = "Model B";
    simulator().addCamera(first);
    const std::size_t b = simulator().addCamera(second);
    create();
    cook();
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(host_->menuEntries(kParCamera),
        (Entries{{"DEV_A", "A1, Model A, this node"}, {"DEV_B", "B2, Model B, free"}}));
    simulator().unplug(b);
    simulator().waitForListNotifications();
    cook();
    EXPECT_EQ(host_->menuEntries(kParCamera), (Entries{{"DEV_A", "A1, Model A, this node"}}));
    simulator().plug(b);
    simulator().waitForListNotifications();
    cook();
    EXPECT_EQ(host_->menuEntries(kParCamera),
        (Entries{{"DEV_A", "A1, Model A, this node"}, {"DEV_B", "B2, Model B, free"}}));
    // Typing an ID still names a camera.
    host_->setParameter(kParCamera, std::string("DEV_B"));
    cook();
    cook();
    EXPECT_EQ(host_->menuEntries(kParCamera),
        (Entries{{"DEV_A", "A1, Model A, free"}, {"DEV_B", "B2, Model B, this node"}}));
    const uint64_t calls = simulator().calls().size();
    for (int i = 0; i < 100; ++i) {
        host_->menuEntries(kParCamera);
    }
    EXPECT_EQ(simulator().calls().size(), calls) << "the menu called the camera API";
}

} // namespace
} // namespace kestrik::test
