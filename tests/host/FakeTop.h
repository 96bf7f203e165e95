// A texture operator made in-process for the host emulator's own tests: it
// does what its script says and logs every call the host makes on it.

#ifndef KESTRIK_TESTS_HOST_FAKETOP_H
#define KESTRIK_TESTS_HOST_FAKETOP_H

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/v10/TOP_CPlusPlusBase.h"
#include "tools/host/HostEmulator.h"

namespace kestrik::test {

struct FakeScript {
    // getGeneralInfo: with allFields, every field is written; otherwise only
    // cookEveryFrame and memPixelType.
    bool allFields = true;
    bool cookEveryFrame = true;
    bool cookEveryFrameIfAsked = false;
    // The announced type; pixelTypeOf, when set, chooses it call by call.
    OP_CPUMemPixelType pixelType = OP_CPUMemPixelType::RGBA8Fixed;
    std::function<OP_CPUMemPixelType()> pixelTypeOf;
    // getOutputFormat: returns asksForSize with this size.
    bool asksForSize = true;
    int32_t width = 8;
    int32_t height = 4;
    // execute; by default it fills block 0 with pixelPattern and names it.
    std::function<void(TOP_OutputFormatSpecs*, const OP_Inputs*)> execute;
    std::function<void(OP_ParameterManager*)> parameters;
    std::vector<std::pair<std::string, float>> channels;
    std::vector<std::vector<std::string>> table; // rows of equal length
    bool tableByColumn = false;
    std::string warning;
    std::string error;
    std::string popup;
    std::vector<std::string> pulses; // names pulsed, in order
};

class FakeTop final : public TOP_CPlusPlusBase {
public:
    explicit FakeTop(FakeScript& script)
        : script_(script)
    { }

    void getGeneralInfo(TOP_GeneralInfo* ginfo, const OP_Inputs* inputs, void* reserved1) override;
    bool getOutputFormat(
        TOP_OutputFormat* format, const OP_Inputs* inputs, void* reserved1) override;
    void execute(TOP_OutputFormatSpecs* output, const OP_Inputs* inputs, TOP_Context* context,
        void* reserved1) override;
    int32_t getNumInfoCHOPChans(void* reserved1) override;
    void getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void* reserved1) override;
    bool getInfoDATSize(OP_InfoDATSize* infoSize, void* reserved1) override;
    void getInfoDATEntries(
        int32_t index, int32_t nEntries, OP_InfoDATEntries* entries, void* reserved1) override;
    void getWarningString(OP_String* warning, void* reserved1) override;
    void getErrorString(OP_String* error, void* reserved1) override;
    void getInfoPopupString(OP_String* popup, void* reserved1) override;
    void setupParameters(OP_ParameterManager* manager, void* reserved1) override;
    void pulsePressed(const char* name, void* reserved1) override;

    // The calls made so far, e.g. "getInfoCHOPChan(1)"; forgets them.
    std::vector<std::string> takeCalls();
    // The type this thread's last getGeneralInfo announced.
    static OP_CPUMemPixelType announcedOnThisThread();

private:
    void log(std::string call);

    FakeScript& script_;
    std::mutex lock_;
    std::vector<std::string> calls_;
};

// Byte b of pixel (x, y) of a block, counting rows from the block's start.
uint8_t pixelPattern(int32_t x, int32_t y, std::size_t b);
// Fills every pixel of a block of width x height x bpp with pixelPattern.
void fillPattern(void* block, int32_t width, int32_t height, std::size_t bpp);

// A node whose instance is a FakeTop following script (borrowed).
std::unique_ptr<host::HostEmulator> fakeNode(
    FakeScript& script, host::HostOptions options = {}, FakeTop** made = nullptr);

} // namespace kestrik::test

#endif // KESTRIK_TESTS_HOST_FAKETOP_H
