// The cook as the host makes it, through the host emulator: idle (capture
// running, nothing pending), and the cook that restarts capture. The time
// taken is the operator's execute alone, as the emulator measures it; the
// host's own work around it (parameter copy, blocks, upload) is left out.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "camera/sim/control/SimRuntime.h"
#include "Kestrik_TOP.h"
#include "Parameters.h"
#include "tests/support/TestSupport.h"
#include "tools/host/HostEmulator.h"
#include "tools/host/HostInputs.h"

namespace {

using kestrik::sim::Runtime;

struct CookRig {
    CookRig()
    {
        Runtime::instance().reset();
        Runtime::instance().setLogFrameCalls(false);
        Runtime::instance().addCamera(kestrik::sim::CameraSpec{}); // stepped: no frames come
        kestrik::host::OperatorFunctions functions;
        functions.create = []() -> TOP_CPlusPlusBase* { return new Kestrik_TOP(nullptr); };
        functions.destroy = [](TOP_CPlusPlusBase* instance) { delete instance; };
        // No frame is ever copied here, so the host's picture is kept small:
        // its blocks and uploads cost next to nothing between the timed
        // executes.
        kestrik::host::HostOptions options;
        options.outputSize = kestrik::host::OutputSize{16, 16};
        node = std::make_unique<kestrik::host::HostEmulator>(std::move(functions), options);
        node->create();
    }
    ~CookRig()
    {
        node.reset();
        Runtime::instance().reset();
    }
    // One cook; returns the execute's time in seconds.
    double cook(int32_t active)
    {
        node->setParameter(kParActive, active);
        return std::chrono::duration<double>(node->cook().executeTime).count();
    }

    kestrik::test::StatusCapture quiet; // status lines kept out of the report
    std::unique_ptr<kestrik::host::HostEmulator> node;
};

void BM_CookIdle(benchmark::State& state)
{
    CookRig rig;
    for (auto _ : state) {
        state.SetIterationTime(rig.cook(1));
    }
}
BENCHMARK(BM_CookIdle)->UseManualTime();

// One parameter read through the host emulator's inputs object, as a cook
// makes six of them ("Active" and the five camera settings): a search by name
// that records the read. Beside the idle cook, it tells the host's share of
// that figure from the operator's.
void BM_HostParameterRead(benchmark::State& state)
{
    CookRig rig;
    kestrik::host::HostInputs inputs;
    const std::vector<kestrik::host::Parameter> parameters = rig.node->parameters();
    inputs.load(parameters);
    int64_t reads = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(inputs.getParDouble(kParGain, 0)); // the last declared
        if (++reads % 4096 == 0) {
            state.PauseTiming();
            inputs.load(parameters); // forgets the recorded reads
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_HostParameterRead);

// Discovery, open, pixel format and acquisition start on the simulated
// runtime (which starts a camera thread).
void BM_CookRestartingCapture(benchmark::State& state)
{
    CookRig rig;
    for (auto _ : state) {
        rig.cook(0); // stops capture
        state.SetIterationTime(rig.cook(1));
    }
}
BENCHMARK(BM_CookRestartingCapture)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
