// The cook as the host calls it: idle (capture running, nothing pending), and
// the cook that restarts capture.

#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>
#include <vector>

#include "HostObjects.h"
#include "Kestrik_TOP.h"
#include "PixelCopy.h"
#include "SimRuntime.h"

namespace {

using kestrik::sim::Runtime;

// Status lines are kept out of the benchmark's report.
class QuietStatus {
public:
    QuietStatus()
        : previous_(std::cout.rdbuf(sink_.rdbuf()))
    { }
    ~QuietStatus() { std::cout.rdbuf(previous_); }

private:
    std::stringstream sink_;
    std::streambuf* previous_;
};

struct CookRig {
    CookRig()
    {
        Runtime::instance().reset();
        Runtime::instance().setLogFrameCalls(false);
        Runtime::instance().addCamera(kestrik::sim::CameraSpec{}); // stepped: no frames come
        inputs.recordReads(false); // a host's parameter lookup, no more
        top = std::make_unique<Kestrik_TOP>(nullptr);
    }
    ~CookRig()
    {
        top.reset();
        Runtime::instance().reset();
    }
    void cook(int32_t active)
    {
        inputs.set("Active", active);
        top->execute(output, &inputs, nullptr, nullptr);
    }

    QuietStatus quiet;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kestrik::kOutputPixels * 4);
    TOP_OutputFormatSpecs specs{1280, 1024, {}, {buffer.data(), nullptr, nullptr}, -1, {}};
    TOP_OutputFormatSpecs* output = &specs;
    kestrik::host::HostInputs inputs;
    std::unique_ptr<Kestrik_TOP> top;
};

void BM_CookIdle(benchmark::State& state)
{
    CookRig rig;
    for (auto _ : state) {
        rig.cook(1);
    }
}
BENCHMARK(BM_CookIdle);

// Discovery, open, pixel format and acquisition start on the simulated
// runtime (which starts a camera thread).
void BM_CookRestartingCapture(benchmark::State& state)
{
    CookRig rig;
    for (auto _ : state) {
        state.PauseTiming();
        rig.cook(0); // stops capture
        state.ResumeTiming();
        rig.cook(1);
    }
}
BENCHMARK(BM_CookRestartingCapture)->Unit(benchmark::kMicrosecond);

} // namespace
