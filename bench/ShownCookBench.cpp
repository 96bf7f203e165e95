// The host thread's cost of a cook that shows a new frame, on the operator
// of the interface this program is built for (kestrik_cook_bench_v10 and
// kestrik_cook_bench_v11 are this one source): a camera frame arrives
// (untimed; on interface 11 its copy into a host buffer runs then, on the
// node's own thread, and is waited for, untimed), then the host cooks, and
// the time of the operator's execute is what counts. Interface 10's execute
// copies the frame into the host's block; interface 11's uploads the buffer
// that is ready. The host's own work (its read of the picture, after
// execute on interface 10, inside uploadBuffer on interface 11) is left out
// on both.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "Parameters.h"
#include "camera/sim/control/SimRuntime.h"
#include "tests/support/TestSupport.h"
#include "tools/host/HostEmulator.h"

namespace {

using kestrik::sim::Runtime;

struct ShownCookRig {
    ShownCookRig(uint32_t width, uint32_t height, bool colour)
    {
        Runtime::instance().reset();
        Runtime::instance().setLogFrameCalls(false);
        kestrik::sim::CameraSpec spec = kestrik::test::steppedCamera(colour);
        spec.width = width;
        spec.height = height;
        Runtime::instance().addCamera(spec);
        kestrik::host::HostOptions options;
        // The host's picture at the camera's size on both interfaces, and no
        // page-by-page watch of the buffers' writes.
        options.outputSize = kestrik::host::OutputSize{
            static_cast<int32_t>(width), static_cast<int32_t>(height)};
        options.trackWrites = false;
        node = kestrik::test::testableNode(kestrik::ResetTiming::System(), options);
        node->create();
        node->cook();
    }
    ~ShownCookRig()
    {
        node.reset();
        Runtime::instance().reset();
    }

    // A frame, then a cook that shows it; the execute's time in seconds, or
    // a negative time when the cook showed nothing.
    double showNext()
    {
        Runtime::instance().step(0);
        kestrik::test::testable(*node)->settle();
        const kestrik::host::CookReport report = node->cook();
        if (!report.uploaded) {
            return -1.0;
        }
        // The operator's share: interface 11's execute calls the host's
        // uploadBuffer, whose reading of the picture here is the emulator's
        // work, not the operator's (the real host's is its own too).
        return std::chrono::duration<double>(report.executeTime - report.hostCallTime).count();
    }

    kestrik::test::StatusCapture quiet; // status lines kept out of the report
    std::unique_ptr<kestrik::host::HostEmulator> node;
};

void BM_ShownCook(benchmark::State& state)
{
    const auto side = static_cast<uint32_t>(state.range(0));
    const bool colour = state.range(1) != 0;
    ShownCookRig rig(side == 1280 ? 1280 : side, side == 1280 ? 1024 : side, colour);
    for (auto _ : state) {
        const double seconds = rig.showNext();
        if (seconds < 0) {
            state.SkipWithError("a cook showed no frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetLabel(std::string("interface ") + std::to_string(kestrik::test::kInterface));
}
// 1280 x 1024 and 5120 x 5120, "RGB8Packed" and "Mono8".
BENCHMARK(BM_ShownCook)
    ->ArgsProduct({{1280, 5120}, {1, 0}})
    ->ArgNames({"side", "colour"})
    ->UseManualTime()
    // A fixed count: each iteration's untimed part (the frame, its copy and
    // the host's read of the picture) is far longer than the timed one.
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

} // namespace
