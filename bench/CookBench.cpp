// The cook as the host calls it: idle (capture running, nothing pending), and
// the cook that restarts capture.

#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>
#include <vector>

#include "Kestrik_TOP.h"
#include "PixelCopy.h"
#include "SimRuntime.h"

namespace {

using kestrik::sim::Runtime;

// Inputs with "Active" only; records nothing, so that it costs what a host's
// lookup costs at most.
class BenchInputs final : public OP_Inputs {
public:
    int32_t active = 1;
    int32_t getNumInputs() const override { return 0; }
    const OP_TOPInput* getInputTOP(int32_t) const override { return nullptr; }
    const OP_CHOPInput* getInputCHOP(int32_t) const override { return nullptr; }
    const OP_DATInput* getParDAT(const char*) const override { return nullptr; }
    const OP_TOPInput* getParTOP(const char*) const override { return nullptr; }
    const OP_CHOPInput* getParCHOP(const char*) const override { return nullptr; }
    const OP_ObjectInput* getParObject(const char*) const override { return nullptr; }
    double getParDouble(const char*, int32_t) const override { return active; }
    void getParDouble2(const char*, double&, double&) const override { }
    void getParDouble3(const char*, double&, double&, double&) const override { }
    void getParDouble4(const char*, double&, double&, double&, double&) const override { }
    int32_t getParInt(const char*, int32_t) const override { return active; }
};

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
        top = std::make_unique<Kestrik_TOP>(nullptr);
    }
    ~CookRig()
    {
        top.reset();
        Runtime::instance().reset();
    }
    void cook(int32_t active)
    {
        inputs.active = active;
        top->execute(output, &inputs, nullptr, nullptr);
    }

    QuietStatus quiet;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kestrik::kOutputPixels * 4);
    TOP_OutputFormatSpecs specs{1280, 1024, {}, {buffer.data(), nullptr, nullptr}, -1, {}};
    TOP_OutputFormatSpecs* output = &specs;
    BenchInputs inputs;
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
