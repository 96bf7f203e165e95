// The delivery path: a held frame into the host buffer beside memcpy of the
// same bytes from a fresh frame, and the camera thread's notification.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <memory>

#include "FrameObserver.h"
#include "PixelCopy.h"
#include "SimRuntime.h"

namespace {

using namespace kestrik::vmb;
using kestrik::CameraSystem;
using kestrik::sim::Runtime;

constexpr std::size_t kPixels = kestrik::kOutputWidth * kestrik::kOutputHeight;

// Collects the frames of an acquisition so that a benchmark can hand them to
// the observer itself, without the camera thread.
class Collector : public IFrameObserver {
public:
    explicit Collector(CameraPtr camera)
        : IFrameObserver(camera)
    { }
    void FrameReceived(const FramePtr frame) override { frames.push_back(frame); }
    std::vector<FramePtr> frames;
};

// A stepped simulated camera, opened, set to a pixel format and acquiring into
// the given observer (which the camera API then owns).
class Acquisition {
public:
    Acquisition(bool colour, uint32_t width, uint32_t height)
    {
        Runtime& sim = Runtime::instance();
        sim.reset();
        sim.setLogFrameCalls(false);
        kestrik::sim::CameraSpec spec;
        spec.colour
            = colour ? kestrik::sim::ColourName::Rgb8Packed : kestrik::sim::ColourName::None;
        spec.width = width;
        spec.height = height;
        sim.addCamera(spec);
        CameraSystem::GetInstance().Startup();
        CameraPtrVector cameras;
        CameraSystem::GetInstance().GetCameras(cameras);
        camera = cameras.front();
        camera->Open(VmbAccessModeFull);
        FeaturePtr format;
        camera->GetFeatureByName("PixelFormat", format);
        format->SetValue(colour ? "RGB8Packed" : "Mono8");
    }

    template <class Observer> Observer* start(Observer* observer)
    {
        IFrameObserverPtr owner(observer);
        camera->StartContinuousImageAcquisition(3, owner);
        return observer;
    }

    ~Acquisition()
    {
        camera->StopContinuousImageAcquisition();
        camera->Close();
        SP_RESET(camera);
        CameraSystem::GetInstance().Shutdown();
        Runtime::instance().reset();
    }

    CameraPtr camera;
};

// DeliverFrame with a frame held: take it, copy it into the host buffer in
// the host's layout, give it back.
void BM_DeliverFrame(benchmark::State& state)
{
    const bool colour = state.range(0) == 1;
    Acquisition acquisition(colour, 1280, 1024);
    kestrik::FrameObserver* observer = acquisition.start(
        new kestrik::FrameObserver(acquisition.camera, std::make_shared<kestrik::FrameCounts>()));
    const int32_t pixelType = colour ? kestrik::kPixelTypeRGBA8 : kestrik::kPixelTypeR8;
    std::vector<uint8_t> host(kPixels * kestrik::HostBytesPerPixel(pixelType));
    const kestrik::HostImage destination{host.data(), static_cast<uint32_t>(kestrik::kOutputWidth),
        static_cast<uint32_t>(kestrik::kOutputHeight), pixelType};
    for (auto _ : state) {
        state.PauseTiming();
        Runtime::instance().step(0);
        state.ResumeTiming();
        observer->DeliverFrame(destination);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * host.size()));
}
BENCHMARK(BM_DeliverFrame)->Arg(0)->Arg(1)->ArgName("colour");

// The reference for BM_DeliverFrame, in its conditions: memcpy of the output's
// bytes from a frame the camera thread has just written (on another core).
// The camera is a "Mono8" one whose frames have exactly the output's size.
void BM_MemcpyFreshFrame(benchmark::State& state)
{
    const auto bytesPerPixel = static_cast<uint32_t>(state.range(0));
    Acquisition acquisition(false, 1280, 1024 * bytesPerPixel);
    Collector* collector = acquisition.start(new Collector(acquisition.camera));
    const std::size_t bytes = kPixels * bytesPerPixel;
    std::vector<uint8_t> host(bytes);
    for (auto _ : state) {
        state.PauseTiming();
        for (const FramePtr& frame : collector->frames) {
            acquisition.camera->QueueFrame(frame);
        }
        collector->frames.clear();
        Runtime::instance().step(0);
        VmbUchar_t* image = nullptr;
        collector->frames.front()->GetImage(image);
        state.ResumeTiming();
        std::memcpy(host.data(), image, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    collector->frames.clear();
}
BENCHMARK(BM_MemcpyFreshFrame)->Arg(1)->Arg(4)->ArgName("bytesPerPixel");

// A 4 x 4 camera whose frames a collector holds, for the notification
// benchmarks, which hand them to our observer without the camera thread.
struct CollectedFrames {
    CollectedFrames()
        : acquisition(true, 4, 4)
        , collector(acquisition.start(new Collector(acquisition.camera)))
        , camera(acquisition.camera)
    {
        Runtime::instance().step(0);
        Runtime::instance().step(0);
    }
    ~CollectedFrames() { collector->frames.clear(); }

    // Gives the collected frames back and has the camera fill one anew, with
    // a new frame ID.
    const FramePtr& next()
    {
        for (const FramePtr& frame : collector->frames) {
            camera->QueueFrame(frame);
        }
        collector->frames.clear();
        Runtime::instance().step(0);
        return collector->frames.front();
    }

    Acquisition acquisition;
    Collector* collector;
    CameraPtr camera;
};

// The camera thread's notification for a frame it refuses: one is pending,
// so the arriving frame is screened and given straight back.
void BM_NotifyRefused(benchmark::State& state)
{
    CollectedFrames collected;
    IFrameObserverPtr owner(
        new kestrik::FrameObserver(collected.camera, std::make_shared<kestrik::FrameCounts>()));
    owner->FrameReceived(collected.collector->frames[0]); // now pending
    const FramePtr arriving = collected.collector->frames[1];
    for (auto _ : state) {
        owner->FrameReceived(arriving);
    }
}
BENCHMARK(BM_NotifyRefused);

// With "Newest Frame" on, the notification for a newer frame while one is
// held: screened, kept in the held one's place, and the held one given back
// to the camera. Against the refused notification above, this adds the
// swap and a requeue. The camera fills a new frame (with a newer ID) before
// each, untimed.
void BM_NotifySwap(benchmark::State& state)
{
    CollectedFrames collected;
    auto* observer
        = new kestrik::FrameObserver(collected.camera, std::make_shared<kestrik::FrameCounts>());
    IFrameObserverPtr owner(observer);
    observer->SetNewest(true);
    owner->FrameReceived(collected.collector->frames[0]); // held
    collected.camera->QueueFrame(collected.collector->frames[1]);
    collected.collector->frames.clear();
    for (auto _ : state) {
        state.PauseTiming();
        Runtime::instance().step(0);
        const FramePtr arriving = collected.collector->frames.back();
        collected.collector->frames.clear();
        state.ResumeTiming();
        owner->FrameReceived(arriving);
    }
}
BENCHMARK(BM_NotifySwap);

// The camera API's requeue of a frame alone, for the swap's reference: the
// frame goes back to the camera's queue.
void BM_Requeue(benchmark::State& state)
{
    CollectedFrames collected;
    const FramePtr frame = collected.collector->frames[0];
    for (auto _ : state) {
        collected.camera->QueueFrame(frame);
        state.PauseTiming();
        // Out of the queue again: the camera fills it and hands it over.
        Runtime::instance().step(0);
        collected.collector->frames.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Requeue);

// The notification for a frame it keeps (a new frame each time), together
// with the cook's DeliverFrame of that 16-pixel frame into a 4 x 4 host
// picture, which makes room for the next: the fixed costs of a delivery.
void BM_NotifyAcceptedAndDeliver(benchmark::State& state)
{
    CollectedFrames collected;
    auto* observer
        = new kestrik::FrameObserver(collected.camera, std::make_shared<kestrik::FrameCounts>());
    IFrameObserverPtr owner(observer);
    std::vector<uint8_t> host(4 * 4 * 4);
    const kestrik::HostImage destination{host.data(), 4, 4, kestrik::kPixelTypeRGBA8};
    for (auto _ : state) {
        state.PauseTiming();
        const FramePtr arriving = collected.next();
        state.ResumeTiming();
        owner->FrameReceived(arriving);
        observer->DeliverFrame(destination);
    }
}
BENCHMARK(BM_NotifyAcceptedAndDeliver);

// DeliverFrame with nothing pending, as on a cook between two frames: it
// writes nothing.
void BM_DeliverNothingPending(benchmark::State& state)
{
    CollectedFrames collected;
    auto* observer
        = new kestrik::FrameObserver(collected.camera, std::make_shared<kestrik::FrameCounts>());
    IFrameObserverPtr owner(observer);
    std::vector<uint8_t> host(kPixels * 4);
    const kestrik::HostImage destination{host.data(), static_cast<uint32_t>(kestrik::kOutputWidth),
        static_cast<uint32_t>(kestrik::kOutputHeight), kestrik::kPixelTypeRGBA8};
    for (auto _ : state) {
        observer->DeliverFrame(destination);
    }
}
BENCHMARK(BM_DeliverNothingPending);

} // namespace
