// Host input the operator must survive, whatever a host hands it: a null or
// unknown pulse name, a null string, a menu index out of range, values that
// are not numbers, a null pixel block, a zero or negative size. Each is
// handed to a running operator with a frame held; afterwards capture runs
// as it did and the held frame reaches the host at the next ordinary cook.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/support/PluginTest.h"

namespace kestrik::test {
namespace {

using sim::StepResult;

// Parameter values as a host might hand them, including values a
// well-behaved host never would.
class ScriptedInputs final : public OP_Inputs {
public:
    std::map<std::string, double> numbers{{"Active", 1.0}, {"Exposuretime", 10000.0}};
    std::map<std::string, int32_t> menus; // index; absent: 0
    std::map<std::string, const char*> strings{{"Camera", ""}}; // null allowed

    int32_t getNumInputs() const override { return 0; }
    const OP_TOPInput* getInputTOP(int32_t) const override { return nullptr; }
    const OP_CHOPInput* getInputCHOP(int32_t) const override { return nullptr; }
    const OP_DATInput* getParDAT(const char*) const override { return nullptr; }
    const OP_TOPInput* getParTOP(const char*) const override { return nullptr; }
    const OP_CHOPInput* getParCHOP(const char*) const override { return nullptr; }
    const OP_ObjectInput* getParObject(const char*) const override { return nullptr; }
    double getParDouble(const char* name, int32_t) const override
    {
        const auto it = numbers.find(name);
        return it != numbers.end() ? it->second : 0.0;
    }
    void getParDouble2(const char*, double& v0, double& v1) const override { v0 = v1 = 0; }
    void getParDouble3(const char*, double& v0, double& v1, double& v2) const override
    {
        v0 = v1 = v2 = 0;
    }
    void getParDouble4(const char*, double& v0, double& v1, double& v2, double& v3) const override
    {
        v0 = v1 = v2 = v3 = 0;
    }
    int32_t getParInt(const char* name, int32_t index) const override
    {
        const auto menu = menus.find(name);
        if (menu != menus.end()) {
            return menu->second;
        }
        return static_cast<int32_t>(getParDouble(name, index));
    }
    void getParInt2(const char*, int32_t& v0, int32_t& v1) const override { v0 = v1 = 0; }
    void getParInt3(const char*, int32_t& v0, int32_t& v1, int32_t& v2) const override
    {
        v0 = v1 = v2 = 0;
    }
    void getParInt4(const char*, int32_t& v0, int32_t& v1, int32_t& v2, int32_t& v3) const override
    {
        v0 = v1 = v2 = v3 = 0;
    }
    const char* getParString(const char* name) const override
    {
        const auto it = strings.find(name);
        return it != strings.end() ? it->second : nullptr;
    }
};

// The host's output record, with the blocks and size a case gives it.
struct OutputRecord {
    alignas(8) unsigned char bytes[sizeof(TOP_OutputFormatSpecs)] = {};

    OutputRecord(int32_t width, int32_t height, void* block)
    {
        std::memcpy(bytes, &width, 4);
        std::memcpy(bytes + 4, &height, 4);
        void* blocks[3] = {block, nullptr, nullptr};
        std::memcpy(bytes + 56, blocks, sizeof blocks);
        const int32_t none = -1;
        std::memcpy(bytes + 80, &none, 4);
    }
    TOP_OutputFormatSpecs* specs() { return reinterpret_cast<TOP_OutputFormatSpecs*>(bytes); }
    int32_t location() const
    {
        int32_t value = 0;
        std::memcpy(&value, bytes + 80, 4);
        return value;
    }
};

struct InputCase {
    const char* name;
    std::function<void(ScriptedInputs&)> inputs; // the cook's parameter values
    int32_t width = 1280; // the size and first block the cook is handed
    int32_t height = 1024;
    bool nullBlock = false;
    const char* pulse = "Active"; // a pulse before the cook; "" for none, null for a null name
    bool pulseFirst = false;
    int32_t location = 0; // what the cook names
};

class HostInputTest : public PluginTest, public ::testing::WithParamInterface<InputCase> { };

TEST_P(HostInputTest, IsSurvivedAndChangesNothing)
{
    const InputCase& c = GetParam();
    simulator().addCamera(steppedCamera());
    create();
    lines();
    simulator().clearCalls();
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);

    if (c.pulseFirst) {
        top_->pulsePressed(c.pulse, nullptr);
    }
    ScriptedInputs inputs;
    if (c.inputs) {
        c.inputs(inputs);
    }
    std::vector<uint8_t> block(std::size_t{1280} * 1024 * 4, 0xA5);
    OutputRecord record(c.width, c.height, c.nullBlock ? nullptr : block.data());
    TOP_GeneralInfo general{};
    top_->getGeneralInfo(&general, &inputs, nullptr);
    TOP_OutputFormat format{};
    top_->getOutputFormat(&format, &inputs, nullptr);
    top_->execute(record.specs(), &inputs, nullptr, nullptr);
    top_->execute(record.specs(), &inputs, nullptr, nullptr); // and again, unchanged

    EXPECT_EQ(record.location(), c.location);
    if (c.location == -1) {
        EXPECT_EQ(std::count(block.begin(), block.end(), 0xA5), static_cast<long>(block.size()))
            << "a block the cook did not name was written";
    }
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(top_->capturing());
    EXPECT_FALSE(top_->resetting());
    EXPECT_TRUE(callsNamed("StopContinuousImageAcquisition").empty()) << "capture restarted";
    EXPECT_TRUE(callsNamed("SetValue").empty()) << "a setting was written";

    // The host's own cook: a frame not delivered above is delivered now.
    ASSERT_EQ(simulator().step(0), StepResult::Delivered);
    cook();
    EXPECT_TRUE(cooked_.uploaded);
    EXPECT_EQ(showsFrame(simulator().counts(0).produced - (c.location == 0 ? 1 : 2)), "");
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Inputs, HostInputTest,
    ::testing::Values(InputCase{"Ordinary", nullptr},
        InputCase{"NullPulseName", nullptr, 1280, 1024, false, nullptr, true},
        InputCase{"UnknownPulseName", nullptr, 1280, 1024, false, "Resetdevice", true},
        InputCase{"NullCameraString", [](ScriptedInputs& in) { in.strings["Camera"] = nullptr; }},
        InputCase{"FormatIndexPastTheEnd", [](ScriptedInputs& in) { in.menus["Format"] = 7; }},
        InputCase{"FormatIndexNegative", [](ScriptedInputs& in) { in.menus["Format"] = -1; }},
        InputCase{"ExposureModeIndexPastTheEnd",
            [](ScriptedInputs& in) { in.menus["Exposuremode"] = 3; }},
        // Values that are not numbers, under the exposure mode that writes
        // nothing: they neither reach the camera nor count as a change on
        // every cook.
        InputCase{"ExposureNotANumber",
            [](ScriptedInputs& in) {
                in.numbers["Exposuretime"] = kNaN;
                in.numbers["Gain"] = kNaN;
            }},
        InputCase{"ExposureInfinite",
            [](ScriptedInputs& in) {
                in.numbers["Exposuretime"] = kInfinity;
                in.numbers["Gain"] = -kInfinity;
            }},
        InputCase{"NullPixelBlock", nullptr, 1280, 1024, true, "", false, -1},
        InputCase{"ZeroWidth", nullptr, 0, 1024, false, "", false, -1},
        InputCase{"ZeroHeight", nullptr, 1280, 0, false, "", false, -1},
        InputCase{"NegativeSize", nullptr, -1280, -1024, false, "", false, -1}),
    CaseName());

// Values that are not numbers under "Manual": the defaults are written once,
// clamped, and not again on every cook.
TEST_F(HostInputTest, NotANumberUnderManualWritesTheDefaultOnce)
{
    simulator().addCamera(steppedCamera());
    create();
    lines();
    host_->setParameter(kParExposuremode, std::string("Manual"));
    cook();
    simulator().clearCalls();
    ScriptedInputs inputs;
    inputs.menus["Exposuremode"] = 1;
    inputs.numbers["Exposuretime"] = kNaN;
    inputs.numbers["Gain"] = kNaN;
    std::vector<uint8_t> block(std::size_t{1280} * 1024 * 4);
    OutputRecord record(1280, 1024, block.data());
    for (int i = 0; i < 5; ++i) {
        top_->execute(record.specs(), &inputs, nullptr, nullptr);
    }
    EXPECT_TRUE(callsNamed("SetValue").empty()) << "NaN is the default, already written";
    EXPECT_DOUBLE_EQ(simulator().exposureTime(0), 10000.0);
    EXPECT_DOUBLE_EQ(simulator().gain(0), 0.0);
}

} // namespace
} // namespace kestrik::test
