/*
 * Runs a scripted operator inside the test process and provides the node that hosts it. fakeNode11
 * wraps creation and deletion in the emulator's function table; from then on the host calls the
 * instance, which logs each call and answers from the borrowed FakeScript11. Unless the script has
 * its own execute, a cook goes through uploadInfo and uploadPattern to one uploaded buffer. The
 * script is shared both ways: tests may change it between cooks and read pulses back from it, so
 * it must outlive the node.
 */
#include "tests/host/FakeTop11.h"

#include <utility>

#include "tests/host/FakeTop.h"

namespace kestrik::test {

// Whatever is not one of the two mono formats counts as 4 bytes, which fits RGBA8 and BGRA8; a
// wider format would need its own case here.
std::size_t bytesPerPixel(TD::OP_PixelFormat format)
{
    switch (format) {
    case TD::OP_PixelFormat::Mono8Fixed:
        return 1;
    case TD::OP_PixelFormat::Mono16Fixed:
        return 2;
    default:
        return 4;
    }
}

TD::TOP_UploadInfo uploadInfo(
    uint32_t width, uint32_t height, TD::OP_PixelFormat format, TD::TOP_FirstPixel firstPixel)
{
    // The record starts with texDim eInvalid, which the host refuses, so e2D has to be set;
    // bufferOffset and colorBufferIndex keep their initial 0.
    TD::TOP_UploadInfo info;
    info.textureDesc.width = width;
    info.textureDesc.height = height;
    info.textureDesc.depth = 1;
    info.textureDesc.texDim = TD::OP_TexDim::e2D;
    info.textureDesc.pixelFormat = format;
    info.firstPixel = firstPixel;
    return info;
}

void uploadPattern(TD::TOP_Output* output, TD::TOP_Context* context, const TD::TOP_UploadInfo& info)
{
    const std::size_t bpp = bytesPerPixel(info.textureDesc.pixelFormat);
    // The cast makes the product 64 bits wide. A 4 x 2 Mono8 picture at offset 24 needs 24 + 4 * 2
    // * 1 = 32 bytes.
    const uint64_t bytes = info.bufferOffset
        + static_cast<uint64_t>(info.textureDesc.width) * info.textureDesc.height * bpp;
    TD::OP_SmartRef<TD::TOP_Buffer> buffer
        = context->createOutputBuffer(bytes, TD::TOP_BufferFlags::None, nullptr);
    if (!buffer) {
        return;
    }
    auto* data = static_cast<uint8_t*>(buffer->data);
    for (uint64_t i = 0; i < info.bufferOffset; ++i) {
        data[i] = 0;
    }
    fillPattern(data + info.bufferOffset, static_cast<int32_t>(info.textureDesc.width),
        static_cast<int32_t>(info.textureDesc.height), bpp);
    // The host takes the reference over and leaves buffer empty, so data must not be used after
    // this.
    output->uploadBuffer(&buffer, info, nullptr);
}

FakeTop11::~FakeTop11()
{
    if (script_.destroy) {
        script_.destroy(context_);
    }
}

void FakeTop11::log(std::string call)
{
    std::lock_guard<std::mutex> lock(lock_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> FakeTop11::takeCalls()
{
    std::lock_guard<std::mutex> lock(lock_);
    // Copying out and clearing under one lock means no call is lost or returned twice.
    return std::exchange(calls_, {});
}

void FakeTop11::getGeneralInfo(TD::TOP_GeneralInfo* ginfo, const TD::OP_Inputs*, void*)
{
    log("getGeneralInfo");
    if (script_.setsGeneral) {
        ginfo->cookEveryFrame = script_.cookEveryFrame;
        ginfo->cookEveryFrameIfAsked = script_.cookEveryFrameIfAsked;
    }
}

void FakeTop11::execute(TD::TOP_Output* output, const TD::OP_Inputs* inputs, void*)
{
    log("execute");
    if (script_.execute) {
        script_.execute(output, inputs, context_);
        return;
    }
    uploadPattern(output, context_,
        uploadInfo(script_.width, script_.height, script_.format, script_.firstPixel));
}

int32_t FakeTop11::getNumInfoCHOPChans(void*)
{
    log("getNumInfoCHOPChans");
    return 0;
}

bool FakeTop11::getInfoDATSize(TD::OP_InfoDATSize*, void*)
{
    log("getInfoDATSize");
    return false;
}

void FakeTop11::getWarningString(TD::OP_String* warning, void*)
{
    log("getWarningString");
    if (script_.afterExecute) {
        script_.afterExecute(context_);
    }
    warning->setString("");
}

void FakeTop11::getErrorString(TD::OP_String* error, void*)
{
    log("getErrorString");
    error->setString(script_.error.c_str());
}

void FakeTop11::getInfoPopupString(TD::OP_String* popup, void*)
{
    log("getInfoPopupString");
    popup->setString("");
}

void FakeTop11::setupParameters(TD::OP_ParameterManager* manager, void*)
{
    log("setupParameters");
    if (script_.parameters) {
        script_.parameters(manager);
    }
}

void FakeTop11::pulsePressed(const char* name, void*)
{
    log(std::string("pulsePressed(") + name + ")");
    // Taken only after log() has returned: log() locks the same mutex, which is not recursive.
    std::lock_guard<std::mutex> lock(lock_);
    script_.pulses.emplace_back(name);
}

void FakeTop11::buildDynamicMenu(
    const TD::OP_Inputs* inputs, TD::OP_BuildDynamicMenuInfo* info, void*)
{
    log(std::string("buildDynamicMenu(") + info->name + ")");
    if (script_.menu) {
        script_.menu(inputs, info);
    }
}

std::unique_ptr<host::HostEmulator> fakeNode11(
    FakeScript11& script, host::HostOptions options, FakeTop11** made)
{
    host::OperatorFunctions11 functions;
    // made is filled when the host creates the instance, not when fakeNode11 returns, so the
    // pointer it names must still exist then.
    functions.create = [&script, made](const TD::OP_NodeInfo* info,
                           TD::TOP_Context* context) -> TD::TOP_CPlusPlusBase* {
        auto* top = new FakeTop11(script, info, context);
        if (made != nullptr) {
            *made = top;
        }
        return top;
    };
    functions.destroy = [](TD::TOP_CPlusPlusBase* instance, TD::TOP_Context*) { delete instance; };
    return std::make_unique<host::HostEmulator>(std::move(functions), std::move(options));
}

} // namespace kestrik::test
