// A texture operator of interface 11 made in-process for the host
// emulator's own tests: it does what its script says and logs every call the
// host makes on it.

#ifndef KESTRIK_TESTS_HOST_FAKETOP11_H
#define KESTRIK_TESTS_HOST_FAKETOP11_H

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/v11/TOP_CPlusPlusBase.h"
#include "tools/host/HostEmulator.h"

namespace kestrik::test {

struct FakeScript11 {
    // getGeneralInfo: with setsGeneral, these flags; without, the record is
    // left as the host gave it.
    bool setsGeneral = true;
    bool cookEveryFrame = true;
    bool cookEveryFrameIfAsked = false;
    // What the default execute uploads: a buffer of width * height pixels of
    // format, filled with pixelPattern row by row in memory order.
    TD::OP_PixelFormat format = TD::OP_PixelFormat::RGBA8Fixed;
    TD::TOP_FirstPixel firstPixel = TD::TOP_FirstPixel::TopLeft;
    uint32_t width = 8;
    uint32_t height = 4;
    // execute, instead of the default; given the instance's context.
    std::function<void(TD::TOP_Output*, const TD::OP_Inputs*, TD::TOP_Context*)> execute;
    std::function<void(TD::OP_ParameterManager*)> parameters;
    std::function<void(const TD::OP_Inputs*, TD::OP_BuildDynamicMenuInfo*)> menu;
    // Runs in getWarningString, after execute (where an operator might touch
    // what it should not any more).
    std::function<void(TD::TOP_Context*)> afterExecute;
    // Runs as the instance is destroyed.
    std::function<void(TD::TOP_Context*)> destroy;
    std::string error;
    std::vector<std::string> pulses; // names pulsed, in order
};

class FakeTop11 final : public TD::TOP_CPlusPlusBase {
public:
    FakeTop11(FakeScript11& script, const TD::OP_NodeInfo* info, TD::TOP_Context* context)
        : script_(script)
        , infoContext_(info != nullptr ? info->context : nullptr)
        , context_(context)
    { }
    ~FakeTop11() override;

    void getGeneralInfo(
        TD::TOP_GeneralInfo* ginfo, const TD::OP_Inputs* inputs, void* reserved1) override;
    void execute(TD::TOP_Output* output, const TD::OP_Inputs* inputs, void* reserved1) override;
    int32_t getNumInfoCHOPChans(void* reserved1) override;
    bool getInfoDATSize(TD::OP_InfoDATSize* infoSize, void* reserved1) override;
    void getWarningString(TD::OP_String* warning, void* reserved1) override;
    void getErrorString(TD::OP_String* error, void* reserved1) override;
    void getInfoPopupString(TD::OP_String* popup, void* reserved1) override;
    void setupParameters(TD::OP_ParameterManager* manager, void* reserved1) override;
    void pulsePressed(const char* name, void* reserved1) override;
    void buildDynamicMenu(
        const TD::OP_Inputs* inputs, TD::OP_BuildDynamicMenuInfo* info, void* reserved1) override;

    // The calls made so far; forgets them.
    std::vector<std::string> takeCalls();
    TD::TOP_Context* context() const { return context_; }
    const TD::OP_Context* infoContext() const { return infoContext_; }

private:
    void log(std::string call);

    FakeScript11& script_;
    const TD::OP_Context* const infoContext_;
    TD::TOP_Context* const context_;
    std::mutex lock_;
    std::vector<std::string> calls_;
};

std::size_t bytesPerPixel(TD::OP_PixelFormat format);

// The upload info of a width x height picture of that format, rows as
// firstPixel says.
TD::TOP_UploadInfo uploadInfo(uint32_t width, uint32_t height, TD::OP_PixelFormat format,
    TD::TOP_FirstPixel firstPixel = TD::TOP_FirstPixel::TopLeft);

// A buffer filled with pixelPattern (memory row r as pattern row r) and
// uploaded as info says, with bufferOffset bytes before the picture.
void uploadPattern(
    TD::TOP_Output* output, TD::TOP_Context* context, const TD::TOP_UploadInfo& info);

// A node whose instance is a FakeTop11 following script (borrowed).
std::unique_ptr<host::HostEmulator> fakeNode11(
    FakeScript11& script, host::HostOptions options = {}, FakeTop11** made = nullptr);

} // namespace kestrik::test

#endif // KESTRIK_TESTS_HOST_FAKETOP11_H
